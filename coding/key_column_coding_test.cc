// Integer keys are coded as their decimal strings would be.
#include "coding/key_column_coding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "coding/table_coding.h"

namespace {

// One column of strings, every key written out, missing ones empty.
class DecimalColumn final : public CategoryTable {
 public:
  DecimalColumn(const std::vector<int64_t>& keys, const std::vector<uint8_t>& missing) {
    for (size_t i = 0; i < keys.size(); ++i) {
      // An empty `missing` vector means that no entry is missing, so it is tested before being
      // indexed.
      cells_.push_back(!missing.empty() && missing[i] ? "" : std::to_string(keys[i]));
    }
  }
  size_t CategoryRows() const override { return cells_.size(); }
  std::string_view CategoryCell(size_t row, size_t) const override { return cells_[row]; }

 private:
  std::vector<std::string> cells_;
};

TEST(KeyColumnCoding, GivesTheCodesOfTheKeysWrittenAsStrings) {
  struct Case {
    const char* name;
    int64_t low;
    uint64_t range;  // keys low to low + range - 1
    bool missing;
  };
  // With 3000 rows CodeKeyColumn uses an array up to a span of 2 * 3000 + 1024 = 7024. The first
  // two cases span at most 4 and take it; the last two draw from ranges far wider, for the hash
  // map.
  const Case cases[] = {
      {"few small keys", 0, 5, false},
      {"few small keys, some missing", -2, 5, true},
      {"keys far apart", -4000000000000, 8000000000000, true},
      {"the whole int64 range", INT64_MIN, UINT64_MAX, false},
  };
  std::mt19937_64 random(5);
  for (const Case& c : cases) {
    const size_t rows = 3000;
    std::vector<int64_t> keys(rows);
    std::vector<uint8_t> missing(c.missing ? rows : 0);
    for (size_t i = 0; i < rows; ++i) {
      // A few distinct keys, drawn from the whole range.
      const uint64_t pick = random() % 40;
      // Unsigned sums wrap, so a negative low needs no special case: low -2 with offset 3 gives
      // key 1.
      keys[i] = static_cast<int64_t>(static_cast<uint64_t>(c.low) +
                                     (pick * 0x9E3779B97F4A7C15ull) % c.range);
      // A missing entry keeps its drawn key, which must neither take a code nor enter the order.
      if (c.missing) missing[i] = random() % 7 == 0;
    }
    // No code is -1, so an entry left unwritten would show up in the comparison.
    std::vector<double> codes(rows, -1);
    const std::vector<int64_t> order =
        CodeKeyColumn(keys.data(), c.missing ? missing.data() : nullptr, rows, codes.data());
    const CategoryCoding expected = CodeColumns(DecimalColumn(keys, missing), {0});
    EXPECT_EQ(codes, expected.codes.values) << c.name;
    ASSERT_EQ(order.size(), expected.categories[0].size()) << c.name;
    for (size_t k = 0; k < order.size(); ++k) {
      EXPECT_EQ(std::to_string(order[k]), expected.categories[0][k]) << c.name;
    }
  }
}

TEST(KeyColumnCoding, AColumnWithEveryEntryMissingHasNoKeys) {
  const std::vector<int64_t> keys = {4, 5};
  const std::vector<uint8_t> missing = {1, 1};
  std::vector<double> codes(2, -1);
  // With no key present low stays above high; the span is then taken as 0, the array is empty and
  // no key is looked up.
  EXPECT_TRUE(CodeKeyColumn(keys.data(), missing.data(), 2, codes.data()).empty());
  EXPECT_EQ(codes, (std::vector<double>{0, 0}));
}

}  // namespace
