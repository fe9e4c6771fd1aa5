// The module's methods against their plain reference versions
// (reference_methods.h) on seeded random tables of many shapes: the same
// flags, the same score bits, the same entropy bits after every exchange,
// the same run-log bytes, and, for whole calls, the same outputs and
// console text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "entropy/avf.h"
#include "entropy/greedy.h"
#include "entropy/exchange_watch.h"
#include "entropy/local_search.h"
#include "reference/reference_methods.h"
#include "mex/selbrin_gateway.h"
#include "entropy/test_tables.h"
#include "host/standalone/standalone_host.h"

namespace {

using selbrintest::ScratchFolder;
using selbrintest::Table;

using Method = bool (*)(CategoricalDataSet&, uint32_t, const ExchangeWatch&);

// Avf makes no exchanges: both forms under the watched signature.
bool AvfWatched(CategoricalDataSet& dataSet, uint32_t k, const ExchangeWatch&) {
  return Avf(dataSet, k);
}
bool ReferenceAvfWatched(CategoricalDataSet& dataSet, uint32_t k, const ExchangeWatch&) {
  return reference::Avf(dataSet, k);
}

// Compares doubles as bits: two NaNs with the same bits then count as equal, and 0.0 differs from
// -0.0, the reverse of what == says.
uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Kinds of table, each aimed at a different layout or rule.
enum class Shape {
  kSmallCodes,  // a few small codes per attribute: dense layouts
  kWideCodes,   // a few codes spread over the whole 32-bit range: hashed
  kMixedWide,   // small codes and, in some attributes, a rare huge one
  kMessy,       // fractional, negative, NaN and extreme entries
  kDuplicates,  // copies of a few rows
};
// Has to equal the number of enumerators in Shape, since the tests cast a number modulo kShapes to
// Shape.
constexpr int kShapes = 5;

const char* ShapeName(Shape shape) {
  switch (shape) {
    case Shape::kSmallCodes:
      return "small codes";
    case Shape::kWideCodes:
      return "wide codes";
    case Shape::kMixedWide:
      return "mixed wide";
    case Shape::kMessy:
      return "messy entries";
    case Shape::kDuplicates:
      return "duplicate rows";
  }
  return "";
}

// Draws a small pool of values for each attribute, fills the rows from the pools and then alters
// single entries as the shape asks. The table depends on the state of the generator, which the
// caller goes on using, so one draw more or less here changes the later tables of a test too.
Table RandomTable(std::mt19937& random, Shape shape, uint32_t n, uint32_t m) {
  // The codes run from -2147483647: INT32_MIN is NaN's.
  std::uniform_int_distribution<int32_t> wide(INT32_MIN + 1, INT32_MAX);
  std::vector<double> rows(static_cast<size_t>(n) * m);
  std::vector<std::vector<double>> pools(m);
  for (uint32_t j = 0; j < m; ++j) {
    const uint32_t size = 1 + random() % 5;
    for (uint32_t v = 0; v < size; ++v) {
      switch (shape) {
        case Shape::kWideCodes:
          // The first value in every even attribute is the largest code, so the upper end of the
          // range is met whatever the generator gives.
          pools[j].push_back(v == 0 && j % 2 == 0 ? INT32_MAX : wide(random));
          break;
        case Shape::kMixedWide:
          pools[j].push_back(v);
          break;
        default:
          // Every third attribute is shifted by 100: attribute 2 draws from 100 to 104 at most, so
          // its lowest code lies well away from 0.
          pools[j].push_back(static_cast<double>(v) + (j % 3 == 2 ? 100 : 0));
          break;
      }
    }
  }
  // Drawn for every shape but used by kDuplicates alone, where rows from this index on take their
  // entries from the rows before it, attribute by attribute.
  const uint32_t bases = 1 + random() % 4;
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < m; ++j) {
      const std::vector<double>& pool = pools[j];
      double entry = pool[random() % pool.size()];
      // Only odd attributes get a huge value, in about one entry of eight, so narrow and wide
      // attributes stand side by side in one table.
      if (shape == Shape::kMixedWide && j % 2 == 1 && random() % 8 == 0) {
        entry = random() % 2 == 0 ? 1e9 : -1.5e9;
      }
      if (shape == Shape::kMessy) {
        // Six of the twelve outcomes change the entry; the others leave it as drawn, so about half
        // of a messy table stays ordinary.
        switch (random() % 12) {
          case 0:
            entry += 0.5;
            break;
          case 1:
            entry = -(entry + 0.25);
            break;
          case 2:
            entry = std::nan("");
            break;
          case 3:
            // +-Inf is refused (a test of its own): NaN in its place here.
            entry = random() % 2 == 0 ? std::nan("") : -std::nan("");
            break;
          case 4:
            // Half a step beyond 2147483647 in size, on either side of zero; a double holds both
            // values exactly.
            entry = random() % 2 == 0 ? 2147483647.5 : -2147483647.5;
            break;
          case 5:
            // Equal to 0.0 under == but different in its sign bit.
            entry = -0.0;
            break;
          default:
            break;
        }
      }
      if (shape == Shape::kDuplicates && i >= bases) {
        entry = rows[static_cast<size_t>(random() % bases) * m + j];
      }
      rows[static_cast<size_t>(i) * m + j] = entry;
    }
  }
  return Table(n, m, rows);
}

// Everything a method run leaves that anyone can see.
struct Run {
  bool ran = false;
  std::vector<int32_t> flags;
  std::vector<uint64_t> scores;     // bits
  std::vector<uint64_t> exchanges;  // entropy bits after each exchange, then its total
  std::vector<std::string> logs;    // file contents
};

// The watch's callback. The context is the Run being filled, and each exchange appends two
// numbers, which ExpectSameRuns relies on when it halves the size.
void RecordExchange(void* context, const CategoricalDataSet&, double entropy, uint32_t total) {
  Run& run = *static_cast<Run*>(context);
  run.exchanges.push_back(Bits(entropy));
  run.exchanges.push_back(total);
}

// Runs one method on a freshly bound data set and gathers its results. The folder is emptied
// first, so the log files found afterwards are this run's own.
Run RunMethod(Method method, const Table& table, uint32_t k, bool logging,
              const ScratchFolder& folder) {
  folder.Clear();
  // Declared outside the inner block because the watch points at it and the logs are added after
  // the data set is gone.
  Run run;
  {
    CategoricalDataSet dataSet;
    table.BindTo(dataSet);
    dataSet.logEnabled = logging;
    run.ran = method(dataSet, k, ExchangeWatch{RecordExchange, &run});
    run.flags = selbrintest::FlagsOf(dataSet);
    // A method that leaves no scores gives an empty list, so both versions must also agree on
    // whether there are scores at all.
    if (!dataSet.scores.empty()) {
      for (uint32_t i = 0; i < dataSet.recordCount; ++i)
        run.scores.push_back(Bits(dataSet.scores[i]));
    }
  }  // the release closes the log
  // Only the contents of the files are kept, so a difference in file names alone would not show.
  for (const std::string& name : folder.Files()) run.logs.push_back(selbrintest::Slurp(name));
  return run;
}

struct MethodPair {
  const char* name;
  Method optimised;
  Method plain;
};
// The order matters: the random-table test adds up exchanges by index and expects many at 1 and 2,
// but none at 0, as Avf reports no exchanges.
const MethodPair kMethods[] = {
    {"Avf", AvfWatched, ReferenceAvfWatched},
    {"Greedy", GreedyWatched, reference::GreedyWatched},
    {"LocalSearch", LocalSearchWatched, reference::LocalSearchWatched},
};

// Runs both versions and compares; returns the exchanges seen.
size_t ExpectSameRuns(const MethodPair& method, const Table& table, uint32_t k, bool logging,
                      const ScratchFolder& folder, const std::string& what) {
  // Both runs bind the same table anew, so nothing the first one leaves in its data set can reach
  // the second.
  const Run optimised = RunMethod(method.optimised, table, k, logging, folder);
  const Run plain = RunMethod(method.plain, table, k, logging, folder);
  EXPECT_EQ(optimised.ran, plain.ran) << what;
  EXPECT_EQ(optimised.flags, plain.flags) << what;
  EXPECT_EQ(optimised.scores, plain.scores) << what;
  EXPECT_EQ(optimised.exchanges, plain.exchanges) << what;
  EXPECT_EQ(optimised.logs, plain.logs) << what;
  // Each exchange stored its entropy and its total, hence the division by two.
  return plain.exchanges.size() / 2;
}

// Tries each method on 700 small tables, including ones without records or attributes, and with
// values of k that are out of range. There the return value and whatever the method left behind
// must agree as well.
TEST(ReferenceEquivalence, EveryMethodOnRandomTablesOfManyShapes) {
  ScratchFolder folder;
  std::mt19937 random(20261222);
  const uint32_t sizes[] = {0, 1, 2, 3, 4, 5, 7, 9, 13, 20, 33, 64};
  const uint32_t widths[] = {0, 1, 2, 3, 4, 5, 6, 8, 9};
  size_t exchanges[3] = {0, 0, 0};
  for (int trial = 0; trial < 700; ++trial) {
    const Shape shape = static_cast<Shape>(trial % kShapes);
    const uint32_t n = sizes[random() % (sizeof sizes / sizeof sizes[0])];
    const uint32_t m = widths[random() % (sizeof widths / sizeof widths[0])];
    const Table table = RandomTable(random, shape, n, m);
    // 0, N, one past N, -1, and something in between.
    std::vector<uint32_t> ks = {0, n, n + 1, 0xFFFFFFFFu};
    // Needs two records or more: with n = 1 the modulus would be 0.
    if (n > 1) ks.push_back(1 + random() % (n - 1));
    // Three trials in four write logs. As 4 and 5 share no factor, every shape is met both with
    // and without logging.
    const bool logging = trial % 4 != 3;
    for (size_t method = 0; method < 3; ++method) {
      for (const uint32_t k : ks) {
        const std::string what = std::string(kMethods[method].name) + ", trial " +
                                 std::to_string(trial) + " (" + ShapeName(shape) + ", " +
                                 std::to_string(n) + " x " + std::to_string(m) + "), k " +
                                 std::to_string(k);
        exchanges[method] += ExpectSameRuns(kMethods[method], table, k, logging, folder, what);
        // Stops at the first difference, so the report names one failing case and is not buried
        // under later ones.
        if (HasFailure()) return;
      }
    }
  }
  // The fixtures do exercise the exchanges.
  EXPECT_GT(exchanges[1], 500u);
  // Without such a floor, two versions that never exchange anything would agree on everything and
  // the comparison would show little.
  EXPECT_GT(exchanges[2], 500u);
}

TEST(ReferenceEquivalence, LargerTables) {
  // Sizes where the counting lanes, the attribute groups and the term
  // tables meet realistic counts.
  ScratchFolder folder;
  std::mt19937 random(77);
  struct Size {
    uint32_t n, m, k;
  };
  // The last size has k = N, so every record ends as an outlier; the one before it has k at 120 of
  // 800 records.
  const Size sizes[] = {{3000, 9, 15}, {1500, 12, 40}, {800, 5, 120}, {1000, 3, 1000}};
  for (int shape = 0; shape < kShapes; ++shape) {
    for (const Size& size : sizes) {
      const Table table = RandomTable(random, static_cast<Shape>(shape), size.n, size.m);
      for (const MethodPair& method : kMethods) {
        // The local search would take long at k = N with this plain version.
        if (method.optimised == LocalSearchWatched && size.k == size.n) continue;
        const std::string what = std::string(method.name) + " (" +
                                 ShapeName(static_cast<Shape>(shape)) + ", " +
                                 std::to_string(size.n) + " x " + std::to_string(size.m) + "), k " +
                                 std::to_string(size.k);
        // Greedy's log grows with k N lines.
        const bool logging =
            method.optimised == AvfWatched || (method.optimised == GreedyWatched && size.k <= 40);
        ExpectSameRuns(method, table, size.k, logging, folder, what);
        if (HasFailure()) return;
      }
    }
  }
}

// Whole calls through the gateway with the reference methods in place.
void ReferenceEntry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The detectors are given by position: local search, greedy, AVF. With the same signature as
  // SelbrinGateway, this function can take its place in CallWith, and the gateway's own handling
  // of arguments and outputs is common to both.
  SelbrinGatewayWith(
      SelbrinDetectors{reference::DetectLocalSearch, reference::DetectGreedy, reference::DetectAvf},
      nlhs, plhs, nrhs, prhs);
}

struct CallSeen {
  standalone::CallResult result;
  std::vector<std::string> logs;
};

// Empties the folder, makes the call and only then reads the logs, so they belong to this call
// alone.
CallSeen CallWith(standalone::Entry entry, int nlhs, const std::vector<const mxArray*>& inputs,
                  const ScratchFolder& folder) {
  folder.Clear();
  CallSeen seen{standalone::Call(entry, nlhs, inputs), {}};
  for (const std::string& name : folder.Files()) seen.logs.push_back(selbrintest::Slurp(name));
  return seen;
}

// Gives an empty list for an output that is out of range or not set, just as for an output with no
// elements. The test therefore compares separately whether each output is set.
std::vector<uint64_t> OutputBits(const standalone::CallResult& result, size_t index) {
  std::vector<uint64_t> bits;
  if (index < result.outputs.size() && result.outputs[index]) {
    for (const double value : result.outputs[index].Values()) bits.push_back(Bits(value));
  }
  return bits;
}

TEST(ReferenceEquivalence, WholeCallsGiveTheSameOutputsConsoleAndLogs) {
  ScratchFolder folder;
  std::mt19937 random(5);
  for (int trial = 0; trial < 120; ++trial) {
    const Shape shape = static_cast<Shape>(trial % kShapes);
    const uint32_t n = random() % 40;
    const uint32_t m = random() % 7;
    const Table table = RandomTable(random, shape, n, m);
    // Table keeps its entries by column, while Matrix is handed them by row. With n = 3 and m = 2,
    // attribute 1 of record 1 moves from entry 1 + 1 * 3 = 4 to entry 1 * 2 + 1 = 3.
    std::vector<double> rowMajor(static_cast<size_t>(n) * m);
    for (uint32_t i = 0; i < n; ++i) {
      for (uint32_t j = 0; j < m; ++j) {
        rowMajor[static_cast<size_t>(i) * m + j] = table.entries[i + static_cast<size_t>(j) * n];
      }
    }
    const standalone::Array data = standalone::Matrix(n, m, rowMajor);
    // The modulus n + 1 is at least 1, so an empty table is no special case, and the drawn k can
    // be anything from 0 to n.
    const double ks[] = {0, static_cast<double>(n), static_cast<double>(random() % (n + 1)),
                         static_cast<double>(n) + 1, -1};
    // Four method numbers are sent although the gateway is given three detectors. A call that
    // fails is a valid case here, because the failure and its message are compared too.
    for (const double algorithm : {0.0, 1.0, 2.0, 3.0}) {
      for (const double kValue : ks) {
        const standalone::Array k = standalone::Scalar(kValue);
        const standalone::Array method = standalone::Scalar(algorithm);
        // Logging is off in every third trial; with five shapes, each shape meets both settings
        // within 15 trials.
        const standalone::Array logSwitch = standalone::Scalar(trial % 3 == 0 ? 0 : 1);
        const int nlhs = 1 + static_cast<int>(random() % 3);
        const std::vector<const mxArray*> inputs = {data.get(), k.get(), method.get(),
                                                    logSwitch.get()};
        const CallSeen optimised = CallWith(SelbrinGateway, nlhs, inputs, folder);
        const CallSeen plain = CallWith(ReferenceEntry, nlhs, inputs, folder);
        const std::string what = "trial " + std::to_string(trial) + " (" + ShapeName(shape) +
                                 "), algorithm " + std::to_string(algorithm) + ", k " +
                                 std::to_string(kValue) + ", nlhs " + std::to_string(nlhs);
        // Checked for each call by itself, since two calls that leak the same number of blocks
        // would pass a mere comparison.
        for (const CallSeen* seen : {&optimised, &plain}) {
          EXPECT_EQ(seen->result.leakedBlocks, 0) << what;
          EXPECT_FALSE(seen->result.outputOverrun) << what;
        }
        EXPECT_EQ(optimised.result.failed, plain.result.failed) << what;
        EXPECT_EQ(optimised.result.errorMessage, plain.result.errorMessage) << what;
        EXPECT_EQ(optimised.result.printed, plain.result.printed) << what;
        // Has to stop the test, as the loop below uses the indexes of one list on both.
        ASSERT_EQ(optimised.result.outputs.size(), plain.result.outputs.size()) << what;
        for (size_t output = 0; output < plain.result.outputs.size(); ++output) {
          EXPECT_EQ(static_cast<bool>(optimised.result.outputs[output]),
                    static_cast<bool>(plain.result.outputs[output]))
              << what << ", output " << output;
        }
        // Outputs 0 and 2 are compared by their bits; for output 1 only its presence is compared,
        // in the loop above.
        EXPECT_EQ(OutputBits(optimised.result, 0), OutputBits(plain.result, 0)) << what;
        EXPECT_EQ(OutputBits(optimised.result, 2), OutputBits(plain.result, 2)) << what;
        EXPECT_EQ(optimised.logs, plain.logs) << what;
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
