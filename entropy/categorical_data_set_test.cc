/*
 * Checks how entries become int32 codes, how those codes are counted per attribute and summed into
 * an entropy, and how the tables are allocated and given back. Tables are column-major and passed
 * by pointer. Bind comes first, then a reference counting pass from a chosen record on; the
 * argument of Entropy is the number of records counted.
 */
#include "entropy/categorical_data_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "entropy/entropy_term.h"
#include "host/standalone/standalone_host.h"
#include "reference/plain_counting.h"

namespace {

TEST(CategoricalDataSet, ValueCodesTruncateAndMapTheUnrepresentableToInt32Min) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double entry;
    int32_t code;
  };
  // The fraction goes before the range is judged: 2147483647.9 still becomes INT32_MAX, while
  // 2147483648.0 has no int32 and joins NaN and the infinities at INT32_MIN.
  const Case cases[] = {
      {3.0, 3},
      {0.4, 0},
      {0.6, 0},
      {-0.7, 0},
      {0.7, 0},
      {-0.0, 0},
      {-2.9, -2},
      {2147483647.0, INT32_MAX},
      {2147483647.9, INT32_MAX},
      {-2147483648.0, INT32_MIN},
      {-2147483648.9, INT32_MIN},
      {2147483648.0, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {1e300, INT32_MIN},
      {inf, INT32_MIN},
      {-inf, INT32_MIN},
      {std::nan(""), INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CategoricalDataSet::ValueCode(c.entry), c.code) << c.entry;
  }
}

TEST(CategoricalDataSet, CountsCodesPerAttributeAndSumsTheEntropy) {
  // Column-major, 4 records x 3 attributes:
  //   attribute 0: 1 1 1 1      (one code: contributes 0)
  //   attribute 1: 1 2 3 4      (all different: log2 4 = 2)
  //   attribute 2: 0.4 0.6 NaN 7 (codes 0 0 INT32_MIN 7: 0.5 + 0.5 + 0.5)
  const std::vector<double> entries = {1, 1, 1, 1, 1, 2, 3, 4, 0.4, 0.6, std::nan(""), 7};
  CategoricalDataSet dataSet;
  dataSet.Bind(entries.data(), 4, 3);
  ASSERT_EQ(dataSet.valueCounts.size(), 3u);
  reference::CountingPass(dataSet, 0);
  EXPECT_EQ(dataSet.valueCounts[0].Count(1), 4);
  EXPECT_EQ(dataSet.valueCounts[1].Count(3), 1);
  EXPECT_EQ(dataSet.valueCounts[2].Count(0), 2);
  EXPECT_EQ(dataSet.valueCounts[2].Count(INT32_MIN), 1);
  // The shares are 1, 1/2 and 1/4, so the terms are exact in a double and the sum can be compared
  // for equality.
  EXPECT_EQ(dataSet.Entropy(4), 3.5);

  // Records leave and rejoin the counted set attribute by attribute.
  dataSet.UncountRecord(1);
  // Record 1 holds codes 1, 2 and 0: attribute 2 keeps one of its two zeros, attribute 1 loses its
  // only 2.
  EXPECT_EQ(dataSet.valueCounts[2].Count(0), 1);
  EXPECT_EQ(dataSet.valueCounts[1].Count(2), 0);
  reference::CountRecord(dataSet, 1);
  EXPECT_EQ(dataSet.Entropy(4), 3.5);

  // Counting from record 2 on leaves records 0 and 1 out.
  CategoricalDataSet partial;
  partial.Bind(entries.data(), 4, 3);
  reference::CountingPass(partial, 2);
  EXPECT_EQ(partial.valueCounts[0].Count(1), 2);
  EXPECT_EQ(partial.valueCounts[2].Count(0), 0);
  // Records 2 and 3 agree in attribute 0 and differ in the other two, which give log2 2 = 1 each.
  EXPECT_EQ(partial.Entropy(2), 0.0 + 1.0 + 1.0);
}

TEST(CategoricalDataSet, ReleaseFreesEverythingAndCanBeRepeated) {
  const std::vector<double> entries = {1, 2, 3, 1e9, -1e9, 5};
  const long before = standalone::LiveBlocks();
  CategoricalDataSet dataSet;
  dataSet.Bind(entries.data(), 3, 2);
  reference::CountingPass(dataSet, 0);
  dataSet.AllocateFlags();
  dataSet.AllocateScores();
  EXPECT_GT(standalone::LiveBlocks(), before);
  dataSet.Release();
  EXPECT_EQ(standalone::LiveBlocks(), before);
  EXPECT_TRUE(dataSet.flags.empty());
  EXPECT_TRUE(dataSet.valueCounts.empty());
  dataSet.Release();
  // A second Bind replaces the tables of the first.
  dataSet.Bind(entries.data(), 2, 3);
  dataSet.Bind(entries.data(), 3, 2);
  EXPECT_EQ(dataSet.valueCounts.size(), 2u);
}

}  // namespace
