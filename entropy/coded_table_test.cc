// The table as codes (coded_table.h), made by CodeTable and by AVF's
// counting pass: decoding gives every entry back (but -0 as +0 and NaN as
// the quiet NaN), on every thread count, and only columns of whole numbers
// spanning at most 256 values become bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "entropy/coded_table.h"
#include "entropy/selbrin_detectors.h"

namespace {

// Enough entries that four workers each get a share, and a last block that
// is not full.
constexpr uint32_t kRows = 100000;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Kind {
  const char* name;
  bool bytes;  // whether CodeTable keeps it as bytes
  double (*entry)(uint32_t row, std::mt19937& random);
};

const Kind kKinds[] = {
    {"codes 1 to 10", true, [](uint32_t, std::mt19937& r) { return 1.0 + r() % 10; }},
    {"a span of exactly 256", true,
     [](uint32_t row, std::mt19937& r) { return row == 5 ? -100.0 : row == 7 ? 155.0 : -100.0 + r() % 256; }},
    {"a span of 257", false,
     [](uint32_t row, std::mt19937& r) { return row == 9 ? 256.0 : 0.0 + r() % 256; }},
    {"255 values and NaN", true,
     [](uint32_t row, std::mt19937& r) { return row % 11 == 0 ? kNaN : 1.0 + r() % 255; }},
    {"256 values and NaN", false,
     [](uint32_t row, std::mt19937& r) { return row == 3 ? 256.0 : row % 11 == 0 ? kNaN : 1.0 + r() % 255; }},
    {"NaN only", true, [](uint32_t, std::mt19937&) { return kNaN; }},
    {"signed zeros", true, [](uint32_t row, std::mt19937&) { return row % 2 == 0 ? -0.0 : 1.0; }},
    {"one fraction", false,
     [](uint32_t row, std::mt19937& r) { return row == 99999 ? 2.5 : 1.0 + r() % 4; }},
    {"the highest codes", true,
     [](uint32_t, std::mt19937& r) { return 2147483647.0 - r() % 200; }},
    {"beyond the codes", false,
     [](uint32_t row, std::mt19937& r) { return row == 1 ? 3e9 : 1.0 + r() % 4; }},
    {"falling codes", true, [](uint32_t row, std::mt19937&) { return 500.0 - row / 400; }},
};

// The table of the given kinds, column-major.
std::vector<double> TableOf(const std::vector<Kind>& kinds, uint32_t rows) {
  std::vector<double> entries;
  std::mt19937 random(17);
  for (const Kind& kind : kinds) {
    for (uint32_t i = 0; i < rows; ++i) entries.push_back(kind.entry(i, random));
  }
  return entries;
}

// The entries as decoding gives them back.
std::vector<double> AsDecoded(std::vector<double> entries) {
  for (double& entry : entries) {
    if (std::isnan(entry)) entry = kNaN;
    if (entry == 0.0) entry = 0.0;
  }
  return entries;
}

std::vector<double> Decoded(const CodedTable& coded) {
  std::vector<double> out(static_cast<size_t>(coded.Rows()) * coded.Columns());
  std::string why;
  EXPECT_TRUE(DecodeTable(coded.View(), out.data(), why)) << why;
  return out;
}

bool SameBits(const std::vector<double>& left, const std::vector<double>& right) {
  return left.size() == right.size() &&
         (left.empty() || std::memcmp(left.data(), right.data(), left.size() * sizeof(double)) == 0);
}

std::vector<Kind> AllKinds() { return std::vector<Kind>(std::begin(kKinds), std::end(kKinds)); }

TEST(CodedTable, CodeTableGivesEveryEntryBackAndBytesWhereTheyFit) {
  const std::vector<Kind> kinds = AllKinds();
  for (const uint32_t rows : {kRows, 4097u, 3u}) {
    const std::vector<double> entries = TableOf(kinds, rows);
    const TableView table{entries.data(), rows, static_cast<uint32_t>(kinds.size())};
    for (int threads = 1; threads <= 4; ++threads) {
      const CodedTable coded = CodeTable(table, threads);
      EXPECT_TRUE(SameBits(Decoded(coded), AsDecoded(entries))) << rows << " rows, " << threads;
      if (rows != kRows) continue;  // the kinds are made for that many
      const CodedTableView view = coded.View();
      for (size_t j = 0; j < kinds.size(); ++j) {
        EXPECT_EQ(view.entries[j] == nullptr, kinds[j].bytes) << kinds[j].name << ", " << threads;
      }
    }
  }
  const CodedTable empty = CodeTable(TableView{nullptr, 0, 3}, 4);
  EXPECT_TRUE(Decoded(empty).empty());
}

TEST(CodedTable, AvfsCountingPassLeavesTheSameTableAndTheSameResults) {
  // The columns AVF's counting pass does not keep as bytes (NaN among the
  // codes, fractions, however they truncate, wide spans) are coded after
  // as CodeTable codes them. AVF refuses entries beyond the codes.
  std::vector<Kind> kinds = AllKinds();
  kinds.erase(kinds.begin() + 9);
  const std::vector<double> entries = TableOf(kinds, kRows);
  const TableView table{entries.data(), kRows, static_cast<uint32_t>(kinds.size())};
  DetectorOptions options;
  options.k = 20;
  const DetectionResult plain = DetectAvf(table, options);
  for (int threads = 1; threads <= 4; ++threads) {
    options.threads = threads;
    LearnedValueCounts counts;
    CodedTable coded;
    const DetectionResult result = DetectAvf(table, options, &counts, &coded);
    ASSERT_FALSE(result.Refused()) << result.refusal.message;
    EXPECT_EQ(result.flags, plain.flags) << threads;
    EXPECT_TRUE(SameBits(result.scores, plain.scores)) << threads;
    EXPECT_TRUE(SameBits(Decoded(coded), AsDecoded(entries))) << threads;
    const CodedTableView view = coded.View();
    for (size_t j = 0; j < kinds.size(); ++j) {
      EXPECT_EQ(view.entries[j] == nullptr, kinds[j].bytes) << kinds[j].name << ", " << threads;
    }
  }
  // A refused run leaves the codes as they were.
  std::vector<double> bad = entries;
  bad[3 * kRows + 8] = std::numeric_limits<double>::infinity();
  LearnedValueCounts counts;
  CodedTable coded;
  EXPECT_TRUE(DetectAvf(TableView{bad.data(), kRows, table.columns}, options, &counts, &coded)
                  .Refused());
  EXPECT_EQ(coded.Columns(), 0u);
}

TEST(CodedTable, DecodingRefusesPartsThatDoNotFit) {
  const std::vector<double> entries = TableOf({kKinds[0], kKinds[0]}, 10);
  const CodedTable coded = CodeTable(TableView{entries.data(), 10, 2}, 1);
  std::vector<double> out(20);
  std::string why;
  CodedTableView view = coded.View();
  view.entries.pop_back();
  EXPECT_FALSE(DecodeTable(view, out.data(), why));
  EXPECT_EQ(why, "the coded table has 1 kept columns for 2 columns\n");
  view = coded.View();
  const int16_t nanBytes[] = {-1, 256};
  view.nanBytes = nanBytes;
  EXPECT_FALSE(DecodeTable(view, out.data(), why));
  EXPECT_EQ(why, "the coded table's column 1 has NaN byte 256; a byte or -1 (none) was expected\n");
}

}  // namespace
