/*
 * Checks the slot numbering against a hand-worked table and against ranks taken from an ordered
 * map, for columns numbered through a direct array and through hashing. Build reads a column-major
 * table and must run before any lookup; slots then rise with the code inside an attribute and run
 * on from one attribute to the next. Allocation counts and the refusal of entries that are no code
 * are checked as well.
 */
#include "entropy/code_slots.h"

#include "entropy/value_code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "entropy/categorical_data_set.h"
#include "entropy/test_tables.h"
#include "host/standalone/standalone_host.h"

namespace {

using selbrintest::Table;

TEST(CodeSlots, NumbersEachAttributesCodesInAscendingOrder) {
  const double nan = std::nan("");
  // Attribute 0: codes 3 1 3 2. Attribute 1: 0.4 NaN -0.7 NaN, codes 0
  // INT32_MIN 0 INT32_MIN (NaN's own code). Attribute 2 spans a wide range
  // (numbered through hashing): codes 2e9 -2e9 5 2e9.
  const Table table(4, 3, {3, 0.4, 2e9, 1, nan, -2e9, 3, -0.7, 5, 2, nan, 2e9});
  // With 4 records the direct array covers a range of at most 2 * 4 + 1024 = 1032 codes, so
  // attribute 1, reaching from INT32_MIN to 0, is hashed too.
  CodeSlots slots;
  slots.Build(table.entries.data(), 4, 3);
  ASSERT_EQ(slots.SlotCount(), 8u);
  const uint32_t bounds[] = {0, 3, 5, 8};
  for (uint32_t j = 0; j < 3; ++j) {
    EXPECT_EQ(slots.AttributeBegin(j), bounds[j]) << j;
    EXPECT_EQ(slots.AttributeEnd(j), bounds[j + 1]) << j;
  }
  const std::vector<int32_t> codes = {1, 2, 3, INT32_MIN, 0, -2000000000, 5, 2000000000};
  for (uint32_t slot = 0; slot < 8; ++slot) EXPECT_EQ(slots.CodeOf(slot), codes[slot]) << slot;
  // Record 0 has codes 3, 0 and 2e9: rank 2 from slot 0, rank 1 from slot 3 and rank 2 from slot 5
  // give 2, 4 and 7.
  const uint32_t expected[4][3] = {{2, 4, 7}, {0, 3, 5}, {2, 4, 6}, {1, 3, 7}};
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t j = 0; j < 3; ++j) {
      EXPECT_EQ(slots.Slot(i, j), expected[i][j]) << i << ", " << j;
      EXPECT_EQ(slots.Column(j)[i], expected[i][j]) << i << ", " << j;
    }
  }
  EXPECT_FALSE(slots.SameCodes(0, 2));
  EXPECT_TRUE(slots.SameCodes(0, 0));

  CodeSlots empty;
  // With no rows Build reads no entry, so the table may be null; the bounds are still filled, all
  // with 0.
  empty.Build(nullptr, 0, 3);
  EXPECT_EQ(empty.SlotCount(), 0u);
  EXPECT_EQ(empty.AttributeEnd(2), 0u);
}

TEST(CodeSlots, AgreeWithTheOrderedCodesOnRandomTables) {
  std::mt19937 random(4242);
  // INT32_MIN is left out because it is NaN's code, and a number that truncates to it is refused.
  std::uniform_int_distribution<int32_t> wide(INT32_MIN + 1, INT32_MAX);
  for (int trial = 0; trial < 200; ++trial) {
    const uint32_t n = 1 + random() % 300;
    const uint32_t m = 1 + random() % 5;
    std::vector<double> entries(static_cast<size_t>(n) * m);
    for (size_t e = 0; e < entries.size(); ++e) {
      const uint32_t column = static_cast<uint32_t>(e / n);
      // Narrow, wide (hashed) and mixed columns.
      switch ((trial + column) % 3) {
        case 0:
          entries[e] = static_cast<int>(random() % 7) - 3;
          break;
        case 1:
          // The remainder runs from -3 to 3, so codes stay within 2.1e9 of zero. Two different
          // ones lie at least 7e8 apart, far beyond the direct array's limit of 1624 for 300
          // records.
          entries[e] = wide(random) % 4 * 700000000.0;
          break;
        default:
          entries[e] = random() % 10 == 0 ? static_cast<double>(wide(random))
                                          : static_cast<double>(random() % 4);
          break;
      }
    }
    CodeSlots slots;
    slots.Build(entries.data(), n, m);
    uint32_t next = 0;
    for (uint32_t j = 0; j < m; ++j) {
      std::map<int32_t, uint32_t> rank;
      for (uint32_t i = 0; i < n; ++i) {
        rank[CategoricalDataSet::ValueCode(entries[i + static_cast<size_t>(j) * n])] = 0;
      }
      ASSERT_EQ(slots.AttributeBegin(j), next) << "trial " << trial;
      // The map walks its codes in ascending order, and next carries over from the attribute
      // before, as the slots do.
      for (auto& entry : rank) entry.second = next++;
      ASSERT_EQ(slots.AttributeEnd(j), next) << "trial " << trial;
      for (uint32_t i = 0; i < n; ++i) {
        const int32_t code = CategoricalDataSet::ValueCode(entries[i + static_cast<size_t>(j) * n]);
        ASSERT_EQ(slots.Slot(i, j), rank[code]) << "trial " << trial;
        ASSERT_EQ(slots.CodeOf(rank[code]), code) << "trial " << trial;
      }
    }
  }
}

TEST(CodeSlots, AllocatesAFewBlocksWhateverTheAttributeCount) {
  std::vector<double> entries(100 * 300);
  for (size_t e = 0; e < entries.size(); ++e) entries[e] = static_cast<double>(e % 7);
  const uint64_t before = standalone::AllocationRequests();
  const long live = standalone::LiveBlocks();
  {
    CodeSlots slots;
    slots.Build(entries.data(), 100, 300);
    EXPECT_EQ(slots.SlotCount(), 300u * 7);
  }
  // The first attribute reserves 7 + 7 * 299 = 2100 codes, enough for all 300, and the scratch is
  // reused, so requests do not grow with the columns.
  EXPECT_LE(standalone::AllocationRequests() - before, 8u);
  EXPECT_EQ(standalone::LiveBlocks(), live);
}

TEST(CodeSlots, NaNIsACategoryOfItsOwnAndEntriesThatAreNoCodeAreRefused) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // NaN and the lowest code stay apart.
  const Table apart(3, 1, {nan, -2147483647.0, nan});
  CodeSlots slots;
  slots.Build(apart.entries.data(), 3, 1);
  EXPECT_EQ(slots.SlotCount(), 2u);
  EXPECT_EQ(slots.Slot(0, 0), slots.Slot(2, 0));
  EXPECT_NE(slots.Slot(0, 0), slots.Slot(1, 0));
  struct Case {
    double entry;
    const char* message;
  };
  // -2147483648 fits an int32 but is refused like the rest, since it would fall together with NaN.
  const Case cases[] = {
      {inf, "the input matrix holds inf at row 2, column 1; entries must truncate to integers "
            "from -2147483647 to 2147483647 (NaN is a category of its own)\n"},
      {-inf, "the input matrix holds -inf at row 2, column 1"},
      {3e9, "the input matrix holds 3000000000 at row 2, column 1"},
      {-2147483648.0, "the input matrix holds -2147483648 at row 2, column 1"},
      {2147483648.0, "the input matrix holds 2147483648 at row 2, column 1"},
  };
  for (const Case& c : cases) {
    // The NaN in row 3 shares the lowest code, yet the message must name row 2; rows and columns
    // count from 1 there.
    const Table table(3, 1, {1, c.entry, nan});
    CodeSlots refused;
    try {
      refused.Build(table.entries.data(), 3, 1);
      ADD_FAILURE() << c.entry << " was taken";
    } catch (const EntryNotACode& error) {
      // Finding the text at position 0 makes this a prefix test, so the later cases can leave out
      // the shared ending.
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
  }
}

}  // namespace
