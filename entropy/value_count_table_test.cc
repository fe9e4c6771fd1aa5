#include "entropy/value_count_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "entropy/entropy_term.h"
#include "host/standalone/standalone_host.h"

namespace {

using Counts = std::vector<std::pair<int32_t, int32_t>>;

Counts Visited(const ValueCountTable& table) {
  Counts visited;
  table.ForEachAscending(
      [&visited](int32_t code, int32_t count) { visited.emplace_back(code, count); });
  return visited;
}

uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(ValueCountTable, ALookupInsertsZeroAndCountsStayPerCode) {
  // A table prepared for a small range is dense; one prepared for a wide
  // range, or never prepared, uses open addressing. All behave the same.
  struct Layout {
    const char* name;
    bool prepare;
    int32_t low, high;
    bool dense;
  };
  const Layout layouts[] = {
      {"dense", true, -3, 9, true},
      {"hashed (wide range)", true, INT32_MIN, INT32_MAX, false},
      {"never prepared", false, 0, 0, false},
  };
  for (const Layout& layout : layouts) {
    ValueCountTable table;
    if (layout.prepare) table.Prepare(layout.low, layout.high, 10);
    EXPECT_EQ(table.IsDense(), layout.dense) << layout.name;
    EXPECT_EQ(table.Count(4), 0) << layout.name;
    ++table.Count(4);
    ++table.Count(4);
    ++table.Count(-3);
    ++table.Count(9);
    --table.Count(9);
    EXPECT_EQ(table.Count(4), 2) << layout.name;
    EXPECT_EQ(table.Count(-3), 1) << layout.name;
    EXPECT_EQ(table.Count(9), 0) << layout.name;
    EXPECT_EQ(table.Count(7), 0) << layout.name;
    // Zero counts (9 fell back to 0, 7 was only looked up) are not visited.
    EXPECT_EQ(Visited(table), (Counts{{-3, 1}, {4, 2}})) << layout.name;
  }
}

TEST(ValueCountTable, ExtremeCodesAndCodesOutsideThePreparedRange) {
  // INT32_MIN is the code of NaN entries; INT32_MAX marks empty slots
  // inside the hashed layout and is kept apart.
  ValueCountTable table;
  table.Prepare(0, 5, 6);
  ASSERT_TRUE(table.IsDense());
  ++table.Count(2);
  ++table.Count(5);
  ++table.Count(5);
  ++table.Count(INT32_MAX);  // outside the range: the table moves to hashing
  EXPECT_FALSE(table.IsDense());
  ++table.Count(INT32_MIN);
  ++table.Count(INT32_MIN);
  ++table.Count(-1);
  EXPECT_EQ(table.Count(5), 2);
  EXPECT_EQ(table.Count(2), 1);
  EXPECT_EQ(Visited(table), (Counts{{INT32_MIN, 2}, {-1, 1}, {2, 1}, {5, 2}, {INT32_MAX, 1}}));
}

TEST(ValueCountTable, ManyCodesMatchAnOrderedMapAndSumInAscendingOrder) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int32_t> wide(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> pick(0, 1999);
  std::vector<int32_t> codes(2000);
  for (int32_t& code : codes) code = wide(random);
  codes[7] = INT32_MAX;
  codes[8] = INT32_MIN;

  ValueCountTable table;
  table.Prepare(INT32_MIN, INT32_MAX, 2000);
  std::map<int32_t, int32_t> expected;
  for (int step = 0; step < 20000; ++step) {
    const int32_t code = codes[static_cast<size_t>(pick(random))];
    ++table.Count(code);
    ++expected[code];
  }
  const Counts visited = Visited(table);
  EXPECT_EQ(visited, Counts(expected.begin(), expected.end()));

  // The sum visits the codes in ascending order, as one running sum.
  double sum = 0.25;
  for (const auto& entry : expected) sum += EntropyTerm(entry.second, 20000);
  EXPECT_EQ(Bits(table.AddEntropyTerms(0.25, 20000)), Bits(sum));
  // Still so after further inserts and removals.
  ++table.Count(123);
  --table.Count(codes[0]);
  ++expected[123];
  --expected[codes[0]];
  if (expected[codes[0]] == 0) expected.erase(codes[0]);
  EXPECT_EQ(Visited(table), Counts(expected.begin(), expected.end()));
}

TEST(ValueCountTable, TheSumDoesNotDependOnTheLayout) {
  // Same counts, entered in different orders, into a dense and a hashed
  // table: the same bits.
  const std::vector<int32_t> codes = {5, 1, 3, 5, 5, 2, 1, 9, 3, 5, 7, 1, 2};
  ValueCountTable dense;
  dense.Prepare(0, 9, 13);
  ValueCountTable hashed;
  for (const int32_t code : codes) ++dense.Count(code);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) ++hashed.Count(*code);
  ASSERT_TRUE(dense.IsDense());
  ASSERT_FALSE(hashed.IsDense());
  // A code that was held and fell to zero leaves no trace either.
  ++hashed.Count(-40);
  --hashed.Count(-40);
  EXPECT_EQ(Bits(dense.AddEntropyTerms(0.0, 13)), Bits(hashed.AddEntropyTerms(0.0, 13)));
  EXPECT_EQ(Visited(dense), Visited(hashed));
}

TEST(ValueCountTable, CountCodesAndAddCountsAgreeWithOneLookupPerCode) {
  // Small dense ranges count in lanes, wider ones directly; a code outside
  // the prepared range, met anywhere, moves the table to hashing midway.
  std::mt19937 random(8);
  for (int trial = 0; trial < 300; ++trial) {
    // One in three: a range too wide for lanes, still dense.
    const bool wide = trial % 3 == 0;
    const uint32_t n = wide ? 600 + random() % 50 : random() % 50;
    const int32_t low = static_cast<int32_t>(random() % 7) - 3;
    const int32_t high = low + (wide ? 1500 : static_cast<int32_t>(random() % 12));
    std::vector<int32_t> codes(n);
    for (int32_t& code : codes) code = low + static_cast<int32_t>(random() % (high - low + 1));
    if (n > 0 && trial % 4 == 1)
      codes[random() % n] = high + 1 + static_cast<int32_t>(random() % 3);
    ValueCountTable bulk;
    bulk.Prepare(low, high, n);
    ASSERT_TRUE(bulk.IsDense()) << "trial " << trial;
    bulk.CountCodes(codes.data(), n);
    ValueCountTable single;
    single.Prepare(low, high, n);
    std::map<int32_t, int32_t> expected;
    for (const int32_t code : codes) {
      ++single.Count(code);
      ++expected[code];
    }
    EXPECT_EQ(Visited(bulk), Counts(expected.begin(), expected.end())) << "trial " << trial;
    EXPECT_EQ(Visited(single), Visited(bulk)) << "trial " << trial;
    std::vector<double> sums(n, 0.5);
    bulk.AddCounts(codes.data(), n, sums.data());
    for (uint32_t i = 0; i < n; ++i) {
      EXPECT_EQ(sums[i], 0.5 + expected[codes[i]]) << "trial " << trial << ", code " << i;
    }
  }
}

TEST(ValueCountTable, ReserveMakesRoomForAllCodesAtOnce) {
  ValueCountTable table;
  table.Prepare(INT32_MIN, INT32_MAX, 1000);  // hashed
  ++table.Count(-5);
  table.Reserve(1000);
  const uint64_t before = standalone::AllocationRequests();
  for (int32_t code = 0; code < 999; ++code) table.Count(code * 1000003) += 2;
  EXPECT_EQ(standalone::AllocationRequests(), before);
  EXPECT_EQ(table.Count(-5), 1);
  EXPECT_EQ(table.Count(998 * 1000003), 2);
  EXPECT_EQ(Visited(table).size(), 1000u);
}

TEST(ValueCountTable, CountingADenseAttributeAllocatesOnce) {
  const uint64_t before = standalone::AllocationRequests();
  {
    ValueCountTable table;
    table.Prepare(1, 10, 100000);
    for (int32_t i = 0; i < 100000; ++i) ++table.Count(1 + i % 10);
    EXPECT_EQ(table.Count(3), 10000);
    table.AddEntropyTerms(0.0, 100000);
  }
  EXPECT_EQ(standalone::AllocationRequests() - before, 1u);
}

}  // namespace
