// Avf's counting layouts (avf_columns.h: byte columns, moved bases, wide
// and hashed tables) and its thread counts, each held to the plain
// reference method: the same refusals, flags, score bits and counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "entropy/avf.h"
#include "entropy/learned_value_counts.h"
#include "entropy/selbrin_detectors.h"
#include "reference/reference_methods.h"

namespace {

// Enough entries that four workers each get a share (avf.cc).
constexpr uint32_t kRows = 100000;

// One kind of column: entry is called for rows in ascending order and may draw from a generator
// shared with the other columns.
struct Column {
  const char* name;
  std::function<double(uint32_t row, std::mt19937& random)> entry;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const std::vector<Column>& Columns() {
  // Each generator aims at one layout at kRows records. The falling codes divide the row by 100000
  // / 256 + 1 = 391, so they run from 500 down to 500 - 255 = 245, exactly 256 values. The
  // truncated fractions lie between -0.9 and 0.9 and all become code 0. The far-apart codes reach
  // 49 x 10000019 = 490000931, still within int32_t.
  static const std::vector<Column> columns = {
      {"codes 1 to 10", [](uint32_t, std::mt19937& r) { return 1.0 + r() % 10; }},
      {"a span of exactly 256",
       [](uint32_t row, std::mt19937& r) {
         // Rows 7 and 9000 pin both ends, so the span is 155 + 100 + 1 = 256 whatever the other
         // rows draw.
         return row == 7 ? -100.0 : row == 9000 ? 155.0 : -100.0 + r() % 256;
       }},
      {"a span of 257 (dense table)",
       [](uint32_t row, std::mt19937& r) { return row == 50000 ? 256.0 : 0.0 + r() % 256; }},
      {"falling codes (the base moves down again and again)",
       [](uint32_t row, std::mt19937&) { return 500.0 - row / (kRows / 256 + 1); }},
      {"rising codes",
       [](uint32_t row, std::mt19937& r) { return -1000.0 + row / (kRows / 200) + r() % 3; }},
      {"fractions truncated", [](uint32_t, std::mt19937& r) { return (r() % 7) * 0.3 - 0.9; }},
      {"the highest codes",
       [](uint32_t row, std::mt19937& r) {
         // 2147483647.5 truncates to 2147483647, the highest int32_t, so it shares a code with the
         // whole number.
         return row % 5 == 0 ? 2147483647.5 : 2147483647.0 - r() % 200;
       }},
      {"the lowest codes",
       [](uint32_t row, std::mt19937& r) {
         // Truncation is toward zero: -2147483647.9 becomes -2147483647. The next whole number
         // down, -2147483648, is refused as no code in the test of bad entries below.
         return row % 3 == 0 ? -2147483647.9 : -2147483647.0 + r() % 100;
       }},
      {"NaN among codes",
       [](uint32_t row, std::mt19937& r) { return row % 7 == 3 ? kNaN : 1.0 + r() % 5; }},
      {"NaN first", [](uint32_t row, std::mt19937& r) { return row == 0 ? kNaN : 2.0 + r() % 4; }},
      {"NaN only", [](uint32_t, std::mt19937&) { return kNaN; }},
      {"codes far apart (hashed table)",
       [](uint32_t, std::mt19937& r) { return static_cast<double>(r() % 50) * 10000019.0; }},
      {"one rare code far from the rest",
       [](uint32_t row, std::mt19937& r) { return row == 77777 ? 100000.0 : 1.0 + r() % 3; }},
  };
  return columns;
}

// Lays the columns one after another. The seed is fixed, so every run gets the same table, but one
// generator runs through all columns: a column's entries depend on those before it, and the same
// Column given four times yields four different columns.
std::vector<double> ColumnMajor(const std::vector<Column>& columns, uint32_t rows) {
  std::vector<double> entries;
  std::mt19937 random(2024);
  for (const Column& column : columns) {
    for (uint32_t i = 0; i < rows; ++i) entries.push_back(column.entry(i, random));
  }
  return entries;
}

// Compares bytes rather than values, so that a NaN score matches the same NaN and a difference in
// the last bit fails. The empty case is split off because data() may then be null, which memcmp
// must not be given.
bool SameBits(const std::vector<double>& left, const std::vector<double>& right) {
  return left.size() == right.size() &&
         (left.empty() || std::memcmp(left.data(), right.data(), left.size() * sizeof(double)) == 0);
}

// The counts are a by-product of a reference run: with k = 0 it flags nothing but leaves the data
// set's tables filled, and LearnValueCounts reads them from there.
LearnedValueCounts ReferenceCounts(const TableView& table) {
  CategoricalDataSet dataSet;
  dataSet.Bind(table);
  EXPECT_TRUE(reference::Avf(dataSet, 0));
  return LearnValueCounts(dataSet);
}

// Holds DetectAvf on 1 to 4 threads to one reference run. The table must be one the reference
// accepts. A failed ASSERT leaves only this function, so the calling test goes on with its next
// table.
void ExpectAsReference(const TableView& table, int64_t k, const std::string& name) {
  DetectorOptions options;
  options.k = k;
  const DetectionResult expected = reference::DetectAvf(table, options);
  const LearnedValueCounts expectedCounts = ReferenceCounts(table);
  for (int threads = 1; threads <= 4; ++threads) {
    options.threads = threads;
    LearnedValueCounts counts;
    const DetectionResult result = DetectAvf(table, options, &counts);
    ASSERT_FALSE(result.Refused()) << name << ", " << threads << " threads: "
                                   << result.refusal.message;
    EXPECT_EQ(result.flags, expected.flags) << name << ", " << threads << " threads";
    EXPECT_TRUE(SameBits(result.scores, expected.scores)) << name << ", " << threads << " threads";
    EXPECT_EQ(counts.offsets, expectedCounts.offsets) << name << ", " << threads << " threads";
    EXPECT_EQ(counts.codes, expectedCounts.codes) << name << ", " << threads << " threads";
    EXPECT_EQ(counts.counts, expectedCounts.counts) << name << ", " << threads << " threads";
  }
}

// Alone, each column shows its own layout; together, byte columns and wide ones add to the same
// sums. With 3000 records or fewer, the special rows 9000, 50000 and 77777 are never reached, so
// those columns keep a narrower span. k is 1 there because it must not exceed a single record.
TEST(AvfLayouts, EveryKindOfColumnOnItsOwnAndAllTogether) {
  const std::vector<Column>& columns = Columns();
  for (const Column& column : columns) {
    const std::vector<double> entries = ColumnMajor({column}, kRows);
    ExpectAsReference(TableView{entries.data(), kRows, 1}, 25, column.name);
  }
  const std::vector<double> entries = ColumnMajor(columns, kRows);
  ExpectAsReference(TableView{entries.data(), kRows, static_cast<uint32_t>(columns.size())}, 25,
                    "all columns");
  // Fewer records than one block, and fewer than four.
  for (const uint32_t rows : {3000u, 3u, 1u}) {
    const std::vector<double> few = ColumnMajor(columns, rows);
    ExpectAsReference(TableView{few.data(), rows, static_cast<uint32_t>(columns.size())}, 1,
                      std::to_string(rows) + " records");
  }
}

TEST(AvfLayouts, TheFirstBadEntryOfTheLowestBadColumnIsRefusedOnEveryThreadCount) {
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    // Indices count down the columns: 2 * kRows + 5000 is record 5000 of column 2. In the second
    // case column 1 must be the one reported, though its bad entry is at record 90000 and column 3
    // has one at record 10.
    std::vector<std::pair<uint32_t, double>> bad;  // (entry index, value)
  };
  // Four columns of codes 1 to 10.
  const Case cases[] = {
      {"infinity in a byte column", {{2 * kRows + 5000, infinity}}},
      {"two columns, the later one earlier in its rows",
       {{3 * kRows + 10, 3e9}, {1 * kRows + 90000, -infinity}}},
      {"among NaN", {{0 * kRows + 4, kNaN}, {0 * kRows + 60000, -2147483648.0}}},
      {"just beyond the highest code", {{kRows - 1, 2147483648.0}}},
  };
  for (const Case& c : cases) {
    std::vector<double> entries =
        ColumnMajor(std::vector<Column>(4, Columns()[0]), kRows);
    for (const auto& [index, value] : c.bad) entries[index] = value;
    const TableView table{entries.data(), kRows, 4};
    DetectorOptions options;
    options.k = 3;
    const DetectionResult expected = reference::DetectAvf(table, options);
    // Without this check, two empty messages would compare equal below and the case would prove
    // nothing.
    ASSERT_TRUE(expected.Refused()) << c.name;
    for (int threads = 1; threads <= 4; ++threads) {
      options.threads = threads;
      const DetectionResult result = DetectAvf(table, options);
      EXPECT_EQ(result.refusal.kind, RefusalKind::kInput) << c.name << ", " << threads;
      EXPECT_EQ(result.refusal.message, expected.refusal.message) << c.name << ", " << threads;
      EXPECT_TRUE(result.scores.empty() && result.flags.empty()) << c.name << ", " << threads;
    }
  }
}

// Scores of few distinct values spread over every block, so that ties sit
// at the k-th place for every k: the selection kept by the scoring workers
// (k <= N / 256), the one after scoring (larger k) and k = 0 and k = N give
// the reference's flags and score bits on 1 to 6 threads.
TEST(AvfLayouts, TiesAtTheKthPlaceGiveTheReferenceFlagsOnEveryThreadCount) {
  constexpr uint32_t kTiedRows = 60000;  // with 20 columns, enough for six workers
  constexpr uint32_t kTiedColumns = 20;
  std::mt19937 random(7);
  // Columns 2 to 19 keep the single code 1.0, so they add the same count to every record: they
  // enlarge the work without changing the order of the scores.
  std::vector<double> entries(static_cast<size_t>(kTiedRows) * kTiedColumns, 1.0);
  for (uint32_t i = 0; i < kTiedRows; ++i) {
    // Codes 0 to 3 at 1/16, 3/16, 4/16 and 8/16: four scores in all.
    const uint32_t draw = random() % 16;
    entries[i] = draw == 0 ? 0.0 : draw < 4 ? 1.0 : draw < 8 ? 2.0 : 3.0;
    entries[kTiedRows + i] = static_cast<double>(random() % 2);
  }
  const TableView table{entries.data(), kTiedRows, kTiedColumns};
  DetectorOptions options;
  // k decides only the flags, so this one run supplies the expected scores for every k below.
  options.k = 0;
  const DetectionResult unflagged = reference::DetectAvf(table, options);
  uint32_t lowest = 0;  // records of the lowest score: k = lowest ties at its place
  // Code 0 in both columns has a chance of 1/16 x 1/2, so about 60000 / 32 = 1875 records are
  // counted here. The subtraction lowest - 1 below is unsigned and needs at least one.
  for (uint32_t i = 0; i < kTiedRows; ++i) lowest += entries[i] == 0.0 && entries[kTiedRows + i] == 0.0;
  // The values sit on both sides of each boundary: 60000 / 256 = 234 is the last k selected while
  // scoring and 235 the first selected afterwards, while lowest - 1, lowest and lowest + 1 cut
  // just before, at and just after the end of the tied group.
  for (const int64_t k : {int64_t{0}, int64_t{1}, int64_t{lowest - 1}, int64_t{lowest},
                          int64_t{lowest + 1}, int64_t{kTiedRows / 256}, int64_t{kTiedRows / 256 + 1},
                          int64_t{kTiedRows}}) {
    options.k = k;
    options.threads = 1;
    const DetectionResult expected =
        k == kTiedRows ? unflagged : reference::DetectAvf(table, options);
    for (int threads = 1; threads <= 6; ++threads) {
      options.threads = threads;
      const DetectionResult result = DetectAvf(table, options);
      ASSERT_FALSE(result.Refused()) << result.refusal.message;
      EXPECT_TRUE(SameBits(result.scores, unflagged.scores)) << "k " << k << ", " << threads;
      // With k = N every record must be flagged, so the flags are checked against all ones instead
      // of a reference run.
      if (k == kTiedRows) {
        EXPECT_EQ(result.flags, std::vector<int32_t>(kTiedRows, 1)) << threads << " threads";
      } else {
        EXPECT_EQ(result.flags, expected.flags) << "k " << k << ", " << threads << " threads";
      }
    }
  }
}

}  // namespace
