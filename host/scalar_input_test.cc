#include "host/scalar_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/call_boundary.h"
#include "host/standalone/standalone_host.h"

namespace {

using standalone::Array;

// Runs a reader through the call boundary, as a gateway does.
struct Read {
  bool refused;
  double value;
  std::string printed;
};

template <class Reader>
Read Through(Reader reader) {
  Read read{false, 0.0, {}};
  static Reader* current;
  static Read* out;
  current = &reader;
  out = &read;
  auto entry = [](int, mxArray**, int, const mxArray**) {
    const CallOutcome outcome = RunGuarded("Test", [] { out->value = (*current)(); });
    RaiseHostError(outcome);
  };
  standalone::CallResult result = standalone::Call(entry, 1, {});
  read.refused = result.failed;
  // A refusal's reason is the error's text; nothing is printed.
  read.printed = result.printed + (result.failed ? result.errorMessage + "\n" : "");
  if (result.failed) {
    EXPECT_EQ(result.errorIdentifier, "Test:badInput");
  }
  return read;
}

TEST(ScalarInput, ReadsTheFirstElementOfEveryRealNumericAndLogicalClass) {
  struct Case {
    const char* name;
    Array array;
    double expected;
  };
  Array wide = standalone::Matrix(1, 3, {2.5, 7, 9});
  Case cases[] = {
      {"double row", std::move(wide), 2.5},
      {"logical true", standalone::Logical(true), 1.0},
      {"logical false", standalone::Logical(false), 0.0},
      {"int32", standalone::Int32(-7), -7.0},
      {"uint8", standalone::OfClass(mxUINT8_CLASS, {1, 1}), 0.0},
      {"single", standalone::OfClass(mxSINGLE_CLASS, {2, 2}), 0.0},
  };
  for (Case& c : cases) {
    const mxArray* input = c.array.get();
    Read read = Through([input] { return ReadScalar(input, "k"); });
    EXPECT_FALSE(read.refused) << c.name;
    EXPECT_EQ(read.value, c.expected) << c.name;
    EXPECT_EQ(read.printed, "") << c.name;
  }
}

TEST(ScalarInput, RefusesWhatItCannotReadWithAMessageNamingTheInput) {
  struct Case {
    const char* name;
    Array array;
    const char* message;
  };
  Case cases[] = {
      {"empty", standalone::OfClass(mxDOUBLE_CLASS, {0, 0}), "k cannot be empty\n"},
      {"complex", standalone::OfClass(mxDOUBLE_CLASS, {1, 1}, mxCOMPLEX),
       "k cannot be complex\n"},
      {"sparse", standalone::SparseDouble(1, 1), "k cannot be sparse\n"},
      {"char", standalone::Text("3"), "k must be a real numeric or logical scalar\n"},
      {"cell", standalone::OfClass(mxCELL_CLASS, {1, 1}),
       "k must be a real numeric or logical scalar\n"},
      {"struct", standalone::OfClass(mxSTRUCT_CLASS, {1, 1}),
       "k must be a real numeric or logical scalar\n"},
      {"missing", Array(), "k must be a real numeric or logical scalar\n"},
  };
  for (Case& c : cases) {
    const mxArray* input = c.array.get();
    Read read = Through([input] { return ReadScalar(input, "k"); });
    EXPECT_TRUE(read.refused) << c.name;
    EXPECT_EQ(read.printed, c.message) << c.name;
  }
}

TEST(ScalarInput, TruncatesTowardZeroAndRefusesWhatDoesNotFitInt32) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    bool refused;
    int32_t expected;
  };
  const Case cases[] = {
      {2.9, false, 2},          {-2.9, false, -2},
      {-0.0, false, 0},         {2147483647.9, false, 2147483647},
      {-2147483648.9, false, INT32_MIN},
      {2147483648.0, true, 0},  {-2147483649.0, true, 0},
      {inf, true, 0},           {-inf, true, 0},
      {std::nan(""), true, 0},
  };
  for (const Case& c : cases) {
    Array input = standalone::Scalar(c.value);
    const mxArray* raw = input.get();
    Read read = Through([raw] { return double(ReadTruncatedInt(raw, "the algorithm number")); });
    EXPECT_EQ(read.refused, c.refused) << c.value;
    if (!c.refused) {
      EXPECT_EQ(read.value, c.expected) << c.value;
    }
    if (c.refused) {
      EXPECT_EQ(read.printed.rfind("the algorithm number must be a number that truncates", 0), 0u)
          << read.printed;
    }
  }
}

}  // namespace
