// FPOF and Otey against the straightforward way, on seeded random tables:
// the reference miner's itemset list, every itemset tested against every
// record in list order, the literal k passes, and the run log written
// piece by piece. The module must give the same score bits and flags with
// the log on (its literal path) and off (the walk over the contained
// itemsets only), and the same log bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/standalone/standalone_host.h"
#include "itemsets/gateway/korvath_test_support.h"
#include "reference/reference_apriori.h"
#include "reference/reference_selection.h"
#include "itemsets/scoring/fpof_scoring.h"
#include "itemsets/scoring/otey_scoring.h"

namespace {

using korvath_test::RunScorer;
using korvath_test::Scored;

// The provider over the matrix that also keeps what the reference miner
// hands back, one vector per itemset.
class RecordingProvider : public TessarAprioriDataProvider {
 public:
  using TessarAprioriDataProvider::TessarAprioriDataProvider;
  void AddFrequentItemset(ItemSet& itemset, int32_t support) override {
    itemsets.emplace_back(std::vector<uint32_t>(itemset.begin(), itemset.end()), support);
  }
  std::vector<std::pair<std::vector<uint32_t>, int32_t>> itemsets;
};

struct Expected {
  std::vector<double> scores;
  std::vector<int32_t> flags;
  std::string log;
};

void Append(std::string& log, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& log, const char* format, ...) {
  char piece[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(piece, sizeof piece, format, arguments);
  va_end(arguments);
  log += piece;
}

// Mines with the reference miner and scores every record the literal way.
Expected Reference(const mxArray* matrix, double f, int32_t k, int algorithm) {
  const mxArray* inputs[] = {matrix};
  const GatewayArgs args{0, nullptr, 1, inputs};
  RecordingProvider provider(standalone::ViewOf(args.prhs[0]));
  reference::Miner miner(nullptr);
  miner.Run(f, 0.0, provider);
  provider.Rewind();
  const auto& itemsets = provider.itemsets;
  auto value = [&](uint32_t code) { return miner.valueByCode[code]; };
  const int32_t n = static_cast<int32_t>(mxGetM(matrix));
  const int32_t m = static_cast<int32_t>(mxGetN(matrix));

  Expected expected;
  std::string& log = expected.log;
  log += "Frequent Itemsets:\n";
  for (const auto& [items, support] : itemsets) {
    for (uint32_t code : items) Append(log, "%d,", static_cast<int>(value(code)));
    log += "\n";
  }
  log += "\n";
  std::vector<int64_t> initial;  // C(m, 1..m)
  if (algorithm == 2) {
    std::vector<int64_t> row(size_t(m) + 1, 0);
    row[0] = 1;
    for (int32_t i = 1; i <= m; ++i) {
      for (int32_t j = i; j >= 1; --j) row[j] += row[j - 1];
    }
    initial.assign(row.begin() + 1, row.end());
    log += "Initial Number of Combinations:\n";
    for (size_t t = 0; t < initial.size(); ++t) {
      Append(log, "%d-Subsets: %lld\n", static_cast<int>(t + 1),
             static_cast<long long>(initial[t]));
    }
    log += "\n";
  }
  ItemSet transaction;
  while (provider.NextTransaction(transaction) != 0) {
    log += "Current Transaction: ";
    for (uint32_t v : transaction) Append(log, "%d,", static_cast<int>(v));
    log += "\n\n";
    double score = 0.0;
    std::vector<int64_t> counts = initial;
    for (const auto& [items, support] : itemsets) {
      bool contained = true;
      for (uint32_t code : items) {
        if (algorithm == 2) Append(log, "Current Literal: %d,", static_cast<int>(value(code)));
        if (!transaction.Contains(value(code))) {
          contained = false;
          break;
        }
      }
      if (algorithm == 1) {
        if (contained) score += static_cast<double>(support) / static_cast<double>(n);
        if (contained) {
          Append(log, "Frequent Itemset Found. FPOF: %f\n", score);
        } else {
          log += "Frequent Itemset Not Found.\n";
        }
      } else if (contained) {
        --counts[items.size() - 1];
        log += "\nFrequent Itemset Found.\nNumber of Combinations: \n";
        for (size_t t = 0; t < counts.size(); ++t) {
          Append(log, "%d-Subsets: %lld\n", static_cast<int>(t + 1),
                 static_cast<long long>(counts[t]));
        }
        log += "\n";
      } else {
        log += "\nFrequent Itemset Not Found.\n\n";
      }
    }
    if (algorithm == 1) {
      score = score / static_cast<double>(itemsets.size());
      Append(log, "Final FPOF: %f\n\n", score);
    } else {
      for (size_t t = 0; t < counts.size(); ++t) {
        if (counts[t] != 0) score += static_cast<double>(counts[t]) / static_cast<double>(t + 1);
      }
      log += "\n";
    }
    expected.scores.push_back(score);
  }
  expected.flags.assign(size_t(n), 0);
  reference::FlagByPasses(expected.scores.data(), size_t(n), k,
                          algorithm == 1 ? ScoreDirection::kLowerIsOutlying
                                         : ScoreDirection::kHigherIsOutlying,
                          expected.flags.data());
  log += "Outlier Scores and Flags:";
  for (int32_t i = 0; i < n; ++i) {
    Append(log, "\n%f\t\t%d", expected.scores[size_t(i)], expected.flags[size_t(i)]);
  }
  return expected;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Records of M attributes with a few categories each (values distinct per
// column, or shared), and the cells that are no item: 0, negative, NaN;
// fractional values truncate; some rows repeat.
standalone::Array RandomMatrix(uint32_t seed, size_t rows, size_t columns, uint32_t categories,
                               double offset) {
  std::mt19937 random(seed);
  std::vector<double> cells;
  std::vector<std::vector<double>> made;
  for (size_t r = 0; r < rows; ++r) {
    std::vector<double> row;
    if (r > 0 && random() % 8 == 0) {
      row = made[random() % made.size()];
    } else {
      for (size_t j = 0; j < columns; ++j) {
        const uint32_t pick = random() % 20;
        double v = offset + static_cast<double>(j * categories + 1 +
                                                (random() % categories) * (random() % 2));
        if (pick == 0) v = 0.0;
        if (pick == 1) v = -3.0;
        if (pick == 2) v = std::nan("");
        if (pick == 3) v += 0.75;
        if (seed % 3 == 0) v = 1 + random() % (categories + 1);  // shared between columns
        row.push_back(v);
      }
    }
    made.push_back(row);
    cells.insert(cells.end(), row.begin(), row.end());
  }
  return standalone::Matrix(rows, columns, cells);
}

TEST(ScoringEquivalenceTest, BothScoresMatchTheLiteralComputationWithTheLogOnAndOff) {
  struct Shape {
    size_t rows, columns;
    uint32_t categories;
    double offset;  // 2 * 10^9 puts the values in the compact tables
  } shapes[] = {{40, 3, 3, 0}, {120, 6, 4, 0}, {80, 10, 2, 0}, {60, 5, 5, 2e9}, {30, 1, 3, 0}};
  uint32_t seed = 0;
  for (const Shape& shape : shapes) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      // The reference's tables follow the largest value: it mines the
      // same table with small values in the same order (same codes).
      const standalone::Array matrix =
          RandomMatrix(++seed, shape.rows, shape.columns, shape.categories, shape.offset);
      const standalone::Array small =
          RandomMatrix(seed, shape.rows, shape.columns, shape.categories, 0.0);
      for (double f : {0.05, 0.2, 0.5, 2.0}) {
        for (int algorithm : {1, 2}) {
          const int32_t k = static_cast<int32_t>(seed % 4 == 0 ? shape.rows - 1 : seed % 7);
          const std::string name = "seed " + std::to_string(seed) + " f " + std::to_string(f) +
                                   " algorithm " + std::to_string(algorithm);
          const Expected expected = Reference(small.get(), f, k, algorithm);
          const korvath_test::Scorer scorer = algorithm == 1 ? ScoreFPOF : ScoreOtey;
          const char* word = algorithm == 1 ? "fimFPOF " : "fimOtey ";
          const Scored logged = RunScorer(scorer, matrix.get(), f, k, true, word);
          const Scored quiet = RunScorer(scorer, matrix.get(), f, k, false, word);
          ASSERT_TRUE(logged.ran && quiet.ran) << name;
          EXPECT_TRUE(SameBits(logged.scores, expected.scores)) << name;
          EXPECT_TRUE(SameBits(quiet.scores, expected.scores)) << name;
          EXPECT_EQ(logged.flags, expected.flags) << name;
          EXPECT_EQ(quiet.flags, expected.flags) << name;
          // The log prints the values themselves.
          if (shape.offset == 0) {
            EXPECT_EQ(logged.log, expected.log) << name;
          }
          EXPECT_EQ(logged.leakedBlocks, 0) << name;
          EXPECT_EQ(quiet.leakedBlocks, 0) << name;
        }
      }
    }
  }
}

}  // namespace
