/*
 * Checks the class size worked out from a share and the properties of a drawn sample: its order,
 * repeats, counts and dependence on the seed.
 */
#include "cli/minority_sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(MinoritySample, TheClassSizeAShareAsks) {
  struct Case {
    size_t others;
    double share;
    size_t count;
  } cases[] = {
      {267, 0.05, 14},          // 14.05
      {458, 0.05, 24},          // 24.1
      {661, 0.05, 35},          // 34.8
      {4208, 50.0 / 4258, 50},  // the share of 50 among 4258
      {3, 0.05, 1},             // 0.16: at least one
      {10, 0.5, 10},
  };
  // For 267 others at 0.05 the formula gives 0.05 * 267 / 0.95 = 14.05, rounded to 14.
  for (const Case& c : cases) {
    EXPECT_EQ(SampledClassSize(c.others, c.share), c.count) << c.others << " at " << c.share;
  }
}

TEST(MinoritySample, KeepsEveryOtherRecordAndCountOfTheClass) {
  std::vector<bool> inClass(100, false);
  for (size_t r = 0; r < 100; r += 3) inClass[r] = true;  // 34 of them
  const std::vector<size_t> kept = SampleRecords(inClass, 5, 7);
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
  // In a sorted list repeats are neighbours, so finding no equal pair shows that no record was
  // taken twice.
  EXPECT_EQ(std::adjacent_find(kept.begin(), kept.end()), kept.end());
  size_t members = 0;
  for (size_t r : kept) members += inClass[r];
  EXPECT_EQ(members, 5u);
  EXPECT_EQ(kept.size(), 66u + 5u);
  EXPECT_EQ(SampleRecords(inClass, 5, 7), kept) << "a seed gives the same sample";
  EXPECT_NE(SampleRecords(inClass, 5, 8), kept);
  // The class has 34 members, so asking for 50 takes them all: 66 + 34.
  EXPECT_EQ(SampleRecords(inClass, 50, 7).size(), 100u) << "all of a smaller class";
}

}  // namespace
