// FPOF and Otey against the straightforward way, on seeded random tables
// and the dense FIMI files: the reference miner's itemset list, every
// itemset tested against every record in list order, the literal k passes,
// and the run log written piece by piece. The module must give the same
// score bits and flags with the log on (its literal path) and off (bit sets
// over rows on dense tables, the walk over the contained itemsets on sparse
// ones) on 1 to 4 threads, and the same log bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/standalone/standalone_host.h"
#include "itemsets/gateway/korvath_test_support.h"
#include "reference/reference_apriori.h"
#include "reference/reference_selection.h"
#include "itemsets/gateway/frequent_itemset_list.h"
#include "itemsets/scoring/fpof_scoring.h"
#include "itemsets/scoring/itemset_bitset_walk.h"
#include "itemsets/scoring/otey_scoring.h"

namespace {

using korvath_test::RunScorer;
using korvath_test::Scored;

using Itemsets = std::vector<std::pair<std::vector<uint32_t>, int32_t>>;

// The provider over the matrix that also keeps what the reference miner
// hands back, one vector per itemset.
class RecordingProvider : public TessarAprioriDataProvider {
 public:
  using TessarAprioriDataProvider::TessarAprioriDataProvider;
  void AddFrequentItemset(ItemSet& itemset, int32_t support) override {
    itemsets.emplace_back(std::vector<uint32_t>(itemset.begin(), itemset.end()), support);
  }
  Itemsets itemsets;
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

// Mines with the reference miner and scores every record the literal way;
// writes the log unless `withLog` is false.
Expected Reference(const mxArray* matrix, double f, int32_t k, int algorithm,
                   bool withLog = true, Itemsets* itemsetsOut = nullptr) {
  const mxArray* inputs[] = {matrix};
  const GatewayArgs args{0, nullptr, 1, inputs};
  RecordingProvider provider(standalone::ViewOf(args.prhs[0]));
  reference::Miner miner(nullptr);
  miner.Run(f, 0.0, provider);
  provider.Rewind();
  const auto& itemsets = provider.itemsets;
  auto value = [&](uint32_t code) { return miner.valueByCode[code]; };
  if (itemsetsOut != nullptr) *itemsetsOut = itemsets;
  const int32_t n = static_cast<int32_t>(mxGetM(matrix));
  const int32_t m = static_cast<int32_t>(mxGetN(matrix));

  Expected expected;
  // The log's pieces, unless it is not wanted (the FIMI files).
  auto Write = [withLog](std::string& text, const char* format, auto... arguments) {
    if (withLog) Append(text, format, arguments...);
  };
  std::string& log = expected.log;
  Write(log, "Frequent Itemsets:\n");
  for (const auto& [items, support] : itemsets) {
    for (uint32_t code : items) Write(log, "%d,", static_cast<int>(value(code)));
    Write(log, "\n");
  }
  Write(log, "\n");
  std::vector<int64_t> initial;  // C(m, 1..m)
  if (algorithm == 2) {
    std::vector<int64_t> row(size_t(m) + 1, 0);
    row[0] = 1;
    for (int32_t i = 1; i <= m; ++i) {
      for (int32_t j = i; j >= 1; --j) row[j] += row[j - 1];
    }
    initial.assign(row.begin() + 1, row.end());
    Write(log, "Initial Number of Combinations:\n");
    for (size_t t = 0; t < initial.size(); ++t) {
      Write(log, "%d-Subsets: %lld\n", static_cast<int>(t + 1),
             static_cast<long long>(initial[t]));
    }
    Write(log, "\n");
  }
  ItemSet transaction;
  while (provider.NextTransaction(transaction) != 0) {
    Write(log, "Current Transaction: ");
    for (uint32_t v : transaction) Write(log, "%d,", static_cast<int>(v));
    Write(log, "\n\n");
    double score = 0.0;
    std::vector<int64_t> counts = initial;
    for (const auto& [items, support] : itemsets) {
      bool contained = true;
      for (uint32_t code : items) {
        if (algorithm == 2) Write(log, "Current Literal: %d,", static_cast<int>(value(code)));
        if (!transaction.Contains(value(code))) {
          contained = false;
          break;
        }
      }
      if (algorithm == 1) {
        if (contained) score += static_cast<double>(support) / static_cast<double>(n);
        if (contained) {
          Write(log, "Frequent Itemset Found. FPOF: %f\n", score);
        } else {
          Write(log, "Frequent Itemset Not Found.\n");
        }
      } else if (contained) {
        --counts[items.size() - 1];
        Write(log, "\nFrequent Itemset Found.\nNumber of Combinations: \n");
        for (size_t t = 0; t < counts.size(); ++t) {
          Write(log, "%d-Subsets: %lld\n", static_cast<int>(t + 1),
                 static_cast<long long>(counts[t]));
        }
        Write(log, "\n");
      } else {
        Write(log, "\nFrequent Itemset Not Found.\n\n");
      }
    }
    if (algorithm == 1) {
      score = score / static_cast<double>(itemsets.size());
      Write(log, "Final FPOF: %f\n\n", score);
    } else {
      for (size_t t = 0; t < counts.size(); ++t) {
        if (counts[t] != 0) score += static_cast<double>(counts[t]) / static_cast<double>(t + 1);
      }
      Write(log, "\n");
    }
    expected.scores.push_back(score);
  }
  expected.flags.assign(size_t(n), 0);
  reference::FlagByPasses(expected.scores.data(), size_t(n), k,
                          algorithm == 1 ? ScoreDirection::kLowerIsOutlying
                                         : ScoreDirection::kHigherIsOutlying,
                          expected.flags.data());
  Write(log, "Outlier Scores and Flags:");
  for (int32_t i = 0; i < n; ++i) {
    Write(log, "\n%f\t\t%d", expected.scores[size_t(i)], expected.flags[size_t(i)]);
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

// Without a log, on 1 to 4 threads: the scores and flags of `expected`,
// and no live block left.
void ExpectQuietRunsMatch(korvath_test::Scorer scorer, const mxArray* matrix, double f, int32_t k,
                          const char* word, const Expected& expected, const std::string& name) {
  for (int threads = 1; threads <= 4; ++threads) {
    const std::string which = name + " threads " + std::to_string(threads);
    const Scored quiet = RunScorer(scorer, matrix, f, k, false, word, threads);
    ASSERT_TRUE(quiet.ran) << which;
    EXPECT_TRUE(SameBits(quiet.scores, expected.scores)) << which;
    EXPECT_EQ(quiet.flags, expected.flags) << which;
    EXPECT_EQ(quiet.leakedBlocks, 0) << which;
    EXPECT_TRUE(quiet.logNames.empty()) << which;
  }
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
          ASSERT_TRUE(logged.ran) << name;
          EXPECT_TRUE(SameBits(logged.scores, expected.scores)) << name;
          EXPECT_EQ(logged.flags, expected.flags) << name;
          // The log prints the values themselves.
          if (shape.offset == 0) {
            EXPECT_EQ(logged.log, expected.log) << name;
          }
          EXPECT_EQ(logged.leakedBlocks, 0) << name;
          ExpectQuietRunsMatch(scorer, matrix.get(), f, k, word, expected, name);
        }
      }
    }
  }
}

}  // namespace

namespace {

// A sparse table: many values per column, each in few records, so that the
// walk through the trie beats bit sets over the rows.
standalone::Array SparseMatrix(uint32_t seed, size_t rows, size_t columns, uint32_t categories) {
  std::mt19937 random(seed);
  std::vector<double> cells;
  for (size_t j = 0; j < columns; ++j) {
    for (size_t r = 0; r < rows; ++r) {
      // Two columns of few values make longer itemsets among the rare ones.
      const uint32_t spread = j < 2 ? 3 : categories;
      cells.push_back(static_cast<double>(j * categories + 1 + random() % spread));
    }
  }
  return standalone::Matrix(rows, columns, cells);
}

TEST(ScoringEquivalenceTest, SparseTablesTakeTheTrieWalkAndMatchToo) {
  const standalone::Array matrix = SparseMatrix(5, 6000, 8, 400);
  const double f = 0.0015;  // support 9
  for (int algorithm : {1, 2}) {
    const std::string name = "algorithm " + std::to_string(algorithm);
    Itemsets itemsets;
    const Expected expected = Reference(matrix.get(), f, 10, algorithm, false, &itemsets);
    FrequentItemsetList list;
    for (const auto& [items, support] : itemsets) list.Add(items.data(), items.size(), support);
    ASSERT_GT(list.LargestSize(), 1u);
    ASSERT_FALSE(ItemsetBitsetWalk::Pays(list, mxGetM(matrix.get()))) << name;
    ExpectQuietRunsMatch(algorithm == 1 ? ScoreFPOF : ScoreOtey, matrix.get(), f, 10,
                         algorithm == 1 ? "fimFPOF " : "fimOtey ", expected, name);
  }
}

// More distinct rows than a block of bit sets holds and more groups than a
// stretch: Otey's units of work (a block of rows by a stretch of groups)
// taken by several threads, blocks switched between. 16 binary columns
// and one value in every record (a perfect extension of every itemset).
TEST(ScoringEquivalenceTest, OteyOverSeveralBlocksAndStretchesMatches) {
  const size_t rows = 20000;
  const size_t columns = 17;
  std::mt19937 random(9);
  std::vector<std::vector<double>> records(rows);
  std::vector<double> cells;  // row by row
  for (std::vector<double>& record : records) {
    for (size_t j = 0; j + 1 < columns; ++j) {
      record.push_back(static_cast<double>(2 * j + 1 + random() % 2));
    }
    record.push_back(99.0);
    cells.insert(cells.end(), record.begin(), record.end());
  }
  std::sort(records.begin(), records.end());
  const size_t distinct = size_t(std::unique(records.begin(), records.end()) - records.begin());
  ASSERT_GT(distinct, ItemsetBitsetWalk::BlockRows(2 * columns - 1, 5));
  const standalone::Array matrix = standalone::Matrix(rows, columns, cells);
  const double f = 0.1;
  Itemsets itemsets;
  const Expected expected = Reference(matrix.get(), f, 10, 2, false, &itemsets);
  ASSERT_GT(itemsets.size(), 4000u);  // several stretches of groups
  ExpectQuietRunsMatch(ScoreOtey, matrix.get(), f, 10, "fimOtey ", expected, "blocks");
}

// A FIMI file as the modules take it: a row per transaction, its items
// from column 1 on, zeros after.
standalone::Array FimiMatrix(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<double>> transactions;
  size_t longest = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream items(line);
    std::vector<double> transaction;
    for (double item; items >> item;) transaction.push_back(item);
    longest = std::max(longest, transaction.size());
    transactions.push_back(std::move(transaction));
  }
  std::vector<double> cells(transactions.size() * longest, 0.0);
  for (size_t r = 0; r < transactions.size(); ++r) {
    for (size_t j = 0; j < transactions[r].size(); ++j) {
      cells[r + j * transactions.size()] = transactions[r][j];
    }
  }
  return standalone::Matrix(transactions.size(), longest, cells);
}

TEST(ScoringEquivalenceTest, TheDenseFimiFilesMatch) {
  const struct {
    const char* file;
    double f;  // a few thousand itemsets, so that the literal test is quick
  } cases[] = {{"mushroom.dat", 0.3}, {"chess.dat", 0.8}};
  for (const auto& c : cases) {
    const standalone::Array matrix = FimiMatrix(std::string(KORVATH_TEST_DATA_DIR) + "/" + c.file);
    ASSERT_GT(mxGetM(matrix.get()), 1000u) << c.file;
    for (int algorithm : {1, 2}) {
      const std::string name = std::string(c.file) + " algorithm " + std::to_string(algorithm);
      const Expected expected = Reference(matrix.get(), c.f, 10, algorithm, false);
      ExpectQuietRunsMatch(algorithm == 1 ? ScoreFPOF : ScoreOtey, matrix.get(), c.f, 10,
                           algorithm == 1 ? "fimFPOF " : "fimOtey ", expected, name);
    }
  }
}

}  // namespace
