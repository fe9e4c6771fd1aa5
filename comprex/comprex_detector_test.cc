#include "comprex/comprex_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/interruption.h"

namespace {

// A table given row by row, held column-major as the detectors read it.
struct Table {
  Table(uint32_t rows, uint32_t columns, const std::vector<double>& rowMajor)
      : rows(rows), columns(columns), values(rowMajor.size()) {
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < columns; ++c) values[r + c * rows] = rowMajor[r * columns + c];
    }
  }
  TableView View() const { return TableView{values.data(), rows, columns}; }
  uint32_t rows;
  uint32_t columns;
  std::vector<double> values;
};

DetectionResult Detect(const Table& table, int64_t k) {
  DetectorOptions options;
  options.k = k;
  return DetectComprex(table.View(), options);
}

// Rows over a few values with dependent columns, so that merges happen.
Table RandomTable(std::mt19937& random, uint32_t rows, uint32_t columns) {
  std::vector<double> entries(static_cast<size_t>(rows) * columns);
  for (uint32_t r = 0; r < rows; ++r) {
    const uint32_t kind = random() % 3;
    for (uint32_t c = 0; c < columns; ++c) {
      entries[r * columns + c] = random() % 5 == 0 ? random() % 4 : (kind + c) % 3;
    }
  }
  return Table(rows, columns, entries);
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(Comprex, TheWorkedExamples) {
  const double log3 = std::log2(3.0);
  struct Case {
    const char* name;
    Table table;
    std::vector<double> scores;
    std::vector<int32_t> flags;  // k = 1
  } cases[] = {
      // One group, codes log2(4/3) and log2(4/1).
      {"one column", Table(4, 1, {7, 7, 7, 9}), {2 - log3, 2 - log3, 2 - log3, 2}, {0, 0, 0, 1}},
      // Apart, each column takes 8.0752 bits. Merged, the pattern ac (used
      // 3 times) pays, but b and d stay apart: 17.0657 bits, more than the
      // 16.1504 of the two groups apart. So the scores are the columns'
      // codes summed.
      {"two columns that pay apart",
       Table(4, 2, {1, 3, 1, 3, 1, 3, 2, 4}),
       {4 - 2 * log3, 4 - 2 * log3, 4 - 2 * log3, 4},
       {0, 0, 0, 1}},
      // Twice as many records: merged, ac (6) and bd (2) both pay and the
      // group takes 13.7353 bits against 22.6406 apart; each record is one
      // code of the merged table: log2(8/6) and log2(8/2).
      {"two columns merged into one group",
       Table(8, 2, {1, 3, 1, 3, 2, 4, 1, 3, 1, 3, 1, 3, 2, 4, 1, 3}),
       {3 - std::log2(6.0), 3 - std::log2(6.0), 2, 3 - std::log2(6.0), 3 - std::log2(6.0),
        3 - std::log2(6.0), 2, 3 - std::log2(6.0)},
       {0, 0, 1, 0, 0, 0, 0, 0}},
      {"identical records cost nothing", Table(3, 2, {5, 6, 5, 6, 5, 6}), {0, 0, 0}, {1, 0, 0}},
      {"no columns", Table(3, 0, {}), {0, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    const DetectionResult result = Detect(c.table, 1);
    ASSERT_FALSE(result.Refused()) << c.name;
    EXPECT_EQ(result.direction, ScoreDirection::kHigherIsOutlying) << c.name;
    ASSERT_EQ(result.scores.size(), c.scores.size()) << c.name;
    for (size_t r = 0; r < c.scores.size(); ++r) {
      EXPECT_NEAR(result.scores[r], c.scores[r], 1e-12) << c.name << ", record " << r;
    }
    EXPECT_EQ(result.flags, c.flags) << c.name;
  }
}

TEST(Comprex, FlagsTheKHighestAndRefusesAKOutsideZeroToN) {
  const Table table(5, 1, {1, 2, 1, 3, 1});  // 2 and 3 cost log2 5, 1 costs log2(5/3)
  struct Case {
    int64_t k;
    std::vector<int32_t> flags;
  } cases[] = {{0, {0, 0, 0, 0, 0}}, {1, {0, 1, 0, 0, 0}}, {2, {0, 1, 0, 1, 0}},
               {5, {1, 1, 1, 1, 1}}};
  for (const Case& c : cases) EXPECT_EQ(Detect(table, c.k).flags, c.flags) << "k = " << c.k;
  for (int64_t k : {-1, 6}) {
    const DetectionResult refused = Detect(table, k);
    EXPECT_EQ(refused.refusal.kind, RefusalKind::kOutlierCount);
    EXPECT_EQ(refused.refusal.message,
              "k must be between 0 and N (N = 5), got " + std::to_string(k) +
                  "; nothing was computed\n");
    EXPECT_TRUE(refused.flags.empty());
    EXPECT_TRUE(refused.scores.empty());
  }
}

// Ties go by values, never by rows: reordering the records reorders the
// scores bit for bit; recoding a column in the same order changes nothing;
// equal records score alike; and a second run gives the same bits.
TEST(Comprex, InvariantsOnRandomTables) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 60; ++trial) {
    const uint32_t rows = 5 + random() % 60;
    const uint32_t columns = 1 + random() % 7;
    const Table table = RandomTable(random, rows, columns);
    const DetectionResult result = Detect(table, 2);
    ASSERT_FALSE(result.Refused());
    EXPECT_TRUE(SameBits(Detect(table, 2).scores, result.scores)) << "trial " << trial;

    std::vector<uint32_t> order(rows);
    for (uint32_t r = 0; r < rows; ++r) order[r] = r;
    std::shuffle(order.begin(), order.end(), random);
    Table shuffled = table;
    Table recoded = table;
    for (uint32_t c = 0; c < columns; ++c) {
      for (uint32_t r = 0; r < rows; ++r) {
        shuffled.values[r + c * rows] = table.values[order[r] + c * rows];
        recoded.values[r + c * rows] = 10 * table.values[r + c * rows] - 3;
      }
    }
    const DetectionResult moved = Detect(shuffled, 2);
    for (uint32_t r = 0; r < rows; ++r) {
      EXPECT_EQ(std::memcmp(&moved.scores[r], &result.scores[order[r]], sizeof(double)), 0)
          << "trial " << trial << ", record " << r;
    }
    EXPECT_TRUE(SameBits(Detect(recoded, 2).scores, result.scores)) << "trial " << trial;

    for (uint32_t a = 0; a < rows; ++a) {
      for (uint32_t b = a + 1; b < rows; ++b) {
        bool same = true;
        for (uint32_t c = 0; c < columns; ++c) {
          same = same && table.values[a + c * rows] == table.values[b + c * rows];
        }
        if (same) {
          EXPECT_EQ(result.scores[a], result.scores[b]) << "trial " << trial;
        }
      }
    }
    for (double score : result.scores) EXPECT_GE(score, 0) << "trial " << trial;
  }
}

// The record odd in how its values go together, though each value is
// common, is the one flagged: what column-by-column methods cannot see.
TEST(Comprex, FindsTheRecordWhoseValuesDoNotGoTogether) {
  std::vector<double> entries;
  for (int r = 0; r < 40; ++r) {
    const double v = r % 2;
    entries.insert(entries.end(), {v, v, v, 1 - v});
  }
  entries.insert(entries.end(), {0, 1, 0, 1});  // each value as common as any
  const DetectionResult result = Detect(Table(41, 4, entries), 1);
  EXPECT_EQ(result.flags[40], 1);
}

class AlwaysRequested final : public Interruption {
 public:
  bool Requested() override { return true; }
};

TEST(Comprex, AnInterruptionStopsTheSearch) {
  std::mt19937 random(3);
  const Table table = RandomTable(random, 30, 4);
  AlwaysRequested stop;
  DetectorOptions options;
  options.k = 1;
  options.interruption = &stop;
  const DetectionResult result = DetectComprex(table.View(), options);
  EXPECT_EQ(result.refusal.kind, RefusalKind::kInterrupted);
  EXPECT_TRUE(result.flags.empty());
  EXPECT_TRUE(result.scores.empty());
}

}  // namespace
