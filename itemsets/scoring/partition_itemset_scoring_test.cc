// Scoring a table's partitions against the whole table's learned itemsets:
// the blocks' scores, laid end to end, are the whole fit's bits however the
// table is cut, by bit sets where one machine takes them (dense tables) and
// by the learned trie elsewhere; the refusals are the learned scoring's.
#include "itemsets/scoring/partition_itemset_scoring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "itemsets/scoring/korvath_detectors.h"
#include "itemsets/scoring/learned_itemset_scoring.h"
#include "itemsets/scoring/random_item_table.h"

namespace {

struct Table {
  Table(uint32_t rows, uint32_t columns, std::vector<double> entries) : values(std::move(entries)) {
    view.values = values.data();
    view.rows = rows;
    view.columns = columns;
  }
  // Rows [first, first + count) of `whole`, column-major as well.
  Table(const TableView& whole, uint32_t first, uint32_t count)
      : Table(count, whole.columns, std::vector<double>(size_t(count) * whole.columns)) {
    for (uint32_t j = 0; j < whole.columns; ++j) {
      for (uint32_t i = 0; i < count; ++i) values[i + size_t(j) * count] = whole.At(first + i, j);
    }
  }
  std::vector<double> values;
  TableView view;
};

Table RandomTable(uint32_t rows, uint32_t columns, uint32_t categories, unsigned seed) {
  return Table(rows, columns, scoringtest::RandomItemTable(rows, columns, categories, seed, 17));
}

// Many values per column, each in few records: the learned trie's walk pays.
Table SparseTable(uint32_t rows, uint32_t columns, uint32_t categories, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<double> cells;
  for (uint32_t j = 0; j < columns; ++j) {
    const uint32_t spread = j < 2 ? 3 : categories;
    for (uint32_t r = 0; r < rows; ++r) cells.push_back(j * categories + 1.0 + random() % spread);
  }
  return Table(rows, columns, std::move(cells));
}

// A few distinct records repeated: bit sets over rows merged 40 to 1.
Table RepeatedTable() {
  const Table base = RandomTable(30, 5, 3, 9);
  std::vector<double> cells;
  for (uint32_t j = 0; j < 5; ++j) {
    for (int copy = 0; copy < 40; ++copy) {
      for (uint32_t i = 0; i < 30; ++i) cells.push_back(base.view.At(i, j));
    }
  }
  return Table(1200, 5, std::move(cells));
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

using Fit = DetectionResult (*)(const TableView&, const DetectorOptions&, LearnedItemsets*);
using ScorePartitionOf = PartitionScores (*)(const LearnedItemsets&, const TableView&);
using ScoreRecordsOf = RecordScores (*)(const LearnedItemsets&, const TableView&);

struct Method {
  const char* name;
  Fit fit;
  ScorePartitionOf partition;
  ScoreRecordsOf records;
};
const Method kMethods[] = {{"fpof", DetectFpof, ScoreFpofPartition, ScoreFpofRecords},
                           {"otey", DetectOtey, ScoreOteyPartition, ScoreOteyRecords}};

TEST(PartitionItemsetScoring, BlocksGetTheWholeFitsBitsOnTheWholeTablesPath) {
  struct Case {
    const char* name;
    Table table;
    double support;
    bool bitsets;  // the path one machine takes on the whole table
  };
  const Case cases[] = {
      {"random 500 x 10, support 0.02", RandomTable(500, 10, 3, 3), 0.02, true},
      {"random 200 x 6, support 0.05", RandomTable(200, 6, 4, 1), 0.05, true},
      {"30 records repeated 40 times", RepeatedTable(), 0.1, true},
      {"no itemset frequent (FPOF: NaN)", RandomTable(50, 3, 4, 4), 1.0, true},
      {"sparse 6000 x 8, support 9", SparseTable(6000, 8, 400, 5), 0.0015, false},
  };
  // The blocks' rows, in order: below 1 a fraction of the table, else a
  // row count; the last block takes the rest. One block; three uneven;
  // seven with an empty one; single rows (some without every item).
  const std::vector<std::vector<double>> cuts = {
      {1.0}, {0.5, 0.2, 0.3}, {0.3, 0.0, 0.1, 0.25, 0.05, 0.2, 0.1}, {1, 1, 1, 1, 1, 0}};
  for (const Method& method : kMethods) {
    for (const Case& c : cases) {
      DetectorOptions options;
      options.k = 3;
      options.minimumSupport = c.support;
      LearnedItemsets learned;
      const DetectionResult fitted = method.fit(c.table.view, options, &learned);
      ASSERT_FALSE(fitted.Refused()) << method.name << ", " << c.name;
      for (const std::vector<double>& cut : cuts) {
        const std::string name = std::string(method.name) + ", " + c.name + ", " +
                                 std::to_string(cut.size()) + " blocks";
        std::vector<double> scores;
        uint32_t first = 0;
        for (size_t b = 0; b < cut.size(); ++b) {
          const uint32_t rows =
              b + 1 == cut.size()
                  ? c.table.view.rows - first
                  : static_cast<uint32_t>(cut[b] < 1 ? cut[b] * c.table.view.rows : cut[b]);
          const Table block(c.table.view, first, rows);
          first += rows;
          const PartitionScores scored = method.partition(learned, block.view);
          ASSERT_FALSE(scored.scores.Refused()) << name << ": " << scored.scores.refusal.message;
          EXPECT_EQ(scored.byBitsets, c.bitsets) << name;
          EXPECT_EQ(scored.scores.direction, fitted.direction) << name;
          scores.insert(scores.end(), scored.scores.scores.begin(), scored.scores.scores.end());
        }
        EXPECT_TRUE(SameBits(scores, fitted.scores)) << name;
      }
    }
  }
}

TEST(PartitionItemsetScoring, RefusesAsTheLearnedScoringDoes) {
  // Four records, {1, 2}, {1, 2}, {1}, {}: at support 0.5 the items 2 and
  // 1 and the pair (sizes {1, 1, 2}, items {2, 1, 2, 1}).
  const Table fitTable(4, 2, {1, 1, 1, 0, 2, 2, 0, 0});
  DetectorOptions options;
  options.k = 1;
  options.minimumSupport = 0.5;
  LearnedItemsets fitted;
  ASSERT_FALSE(DetectFpof(fitTable.view, options, &fitted).Refused());
  struct Case {
    const char* name;
    void (*spoil)(LearnedItemsets&);
    Table table;
    bool fpofRefuses = true;
  };
  const Case cases[] = {
      {"a support of 0", [](LearnedItemsets& l) { l.supports[1] = 0; }, fitTable},
      {"a support missing", [](LearnedItemsets& l) { l.supports.pop_back(); }, fitTable},
      {"an item missing", [](LearnedItemsets& l) { l.items.pop_back(); }, fitTable},
      {"an item that is not frequent",
       [](LearnedItemsets& l) {
         l.items = {2, 1, 2, 5};
       },
       fitTable},
      {"a pair against the codes",
       [](LearnedItemsets& l) {
         l.items = {2, 1, 1, 2};
       },
       fitTable},
      {"an entry of 2^31", [](LearnedItemsets&) {}, Table(1, 2, {1, 2147483648.0})},
      {"three columns (Otey)", [](LearnedItemsets&) {}, Table(2, 3, {1, 2, 1, 2, 1, 2}), false},
  };
  for (const Method& method : kMethods) {
    for (const Case& c : cases) {
      LearnedItemsets spoilt = fitted;
      c.spoil(spoilt);
      const RecordScores expected = method.records(spoilt, c.table.view);
      EXPECT_EQ(expected.Refused(), c.fpofRefuses || method.partition == ScoreOteyPartition)
          << method.name << ", " << c.name;
      const PartitionScores scored = method.partition(spoilt, c.table.view);
      EXPECT_EQ(scored.scores.refusal.kind, expected.refusal.kind) << method.name << ", " << c.name;
      EXPECT_EQ(scored.scores.refusal.message, expected.refusal.message)
          << method.name << ", " << c.name;
      EXPECT_TRUE(SameBits(scored.scores.scores, expected.scores)) << method.name << ", " << c.name;
    }
  }
}

}  // namespace
