/*
 * Checks ReadScalar and ReadTruncatedInt against arrays built by the standalone host, comparing
 * either the value read or the whole refusal line. Through carries each read: it puts the reader
 * inside an entry function, runs that through RunGuarded and RaiseHostError, and lets
 * standalone::Call catch the host error. The lambdas hold borrowed pointers, so the arrays they
 * point into must stay alive until Through returns.
 */
#include "host/scalar_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "host/call_boundary.h"
#include "host/standalone/standalone_host.h"

namespace {

using standalone::Array;

// Runs a reader through the call boundary, as a gateway does.
struct Read {
  // The value means something only when this is false.
  bool refused;
  double value;
  std::string printed;
};

template <class Reader>
Read Through(Reader reader) {
  Read read{false, 0.0, {}};
  // An Entry is a plain function pointer, so its lambda cannot capture. The reader and the result
  // reach it through these statics, which are set again on every call and must not be used by two
  // calls at once.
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
  // Only a refusal carries this identifier, built from the name given to RunGuarded. Running out
  // of memory also fails the call, but with an empty identifier, and would be caught here.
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
  // A row of three is accepted and yields 2.5: further elements are no ground for refusal.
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

TEST(ScalarInput, RefusesWhatItCannotReadNamingTheInputAndWhatWasGiven) {
  struct Case {
    const char* name;
    Array array;
    const char* message;
  };
  const char* expected = "input 3 (k) must be a real numeric or logical scalar; got ";
  // Except for the complex case, these arrays have a data block of one byte or none, so a double
  // must not be read before the refusal. The 8x2 case fixes the article "an", and the last one
  // passes a null pointer.
  Case cases[] = {
      {"empty", standalone::OfClass(mxDOUBLE_CLASS, {0, 0}), "an empty 0x0 double matrix"},
      {"empty logical 1x0x3", standalone::OfClass(mxLOGICAL_CLASS, {1, 0, 3}),
       "an empty 1x0x3 logical array"},
      {"complex", standalone::OfClass(mxDOUBLE_CLASS, {1, 1}, mxCOMPLEX),
       "a 1x1 complex double matrix. Keep the real part with real(X)."},
      {"sparse", standalone::SparseDouble(1, 1),
       "a 1x1 sparse double matrix. Convert it with full(X)."},
      {"char", standalone::Text("3"), "a 1x1 char array. Convert text with str2double(X)."},
      {"cell", standalone::OfClass(mxCELL_CLASS, {8, 2}), "an 8x2 cell array"},
      {"struct", standalone::OfClass(mxSTRUCT_CLASS, {1, 1}), "a 1x1 struct array"},
      {"function handle", standalone::OfClass(mxFUNCTION_CLASS, {1, 1}), "a function handle"},
      {"missing", Array(), "nothing"},
  };
  for (Case& c : cases) {
    const mxArray* input = c.array.get();
    Read read = Through([input] { return ReadScalar(input, "input 3 (k)"); });
    EXPECT_TRUE(read.refused) << c.name;
    EXPECT_EQ(read.printed, std::string(expected) + c.message + "\n") << c.name;
  }
}

TEST(ScalarInput, TruncatesTowardZeroAndRefusesWhatDoesNotFitInt32NamingTheValue) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    bool refused;
    int32_t expected;
    const char* shown;  // the value as the refusal gives it
  };
  // The limits apply after truncation: 2147483647.9 becomes 2147483647 and fits, while
  // 2147483648.0 does not. The refusal must show all ten digits, which a plain %g would round to
  // 2.14748e+09.
  const Case cases[] = {
      {2.9, false, 2, ""},
      {-2.9, false, -2, ""},
      {-0.0, false, 0, ""},
      {2147483647.9, false, 2147483647, ""},
      {-2147483648.9, false, INT32_MIN, ""},
      {2147483648.0, true, 0, "2147483648"},
      {-2147483649.0, true, 0, "-2147483649"},
      {1e300, true, 0, "1e+300"},
      {inf, true, 0, "Inf"},
      {-inf, true, 0, "-Inf"},
      {std::nan(""), true, 0, "NaN"},
  };
  for (const Case& c : cases) {
    Array input = standalone::Scalar(c.value);
    const mxArray* raw = input.get();
    // A double holds every 32-bit integer exactly, so the detour through Read loses nothing.
    Read read =
        Through([raw] { return double(ReadTruncatedInt(raw, "input 4 (the algorithm number)")); });
    EXPECT_EQ(read.refused, c.refused) << c.value;
    if (!c.refused) {
      EXPECT_EQ(read.value, c.expected) << c.value;
    }
    if (c.refused) {
      EXPECT_EQ(read.printed,
                std::string("input 4 (the algorithm number) must be a number that truncates to a "
                            "signed 32-bit integer (-2147483648 to 2147483647); got ") +
                    c.shown + "\n");
    }
  }
}

}  // namespace
