#include "itemsets/scoring/row_parts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

TEST(RowPartsTest, PartsFollowTheThreadsAndKeepEnoughRowsEach) {
  const struct {
    int threads;
    size_t rows, leastRows, parts;
  } cases[] = {{1, 10000, 64, 1}, {0, 10000, 64, 1},  {-3, 10000, 64, 1}, {4, 10000, 64, 4},
               {4, 130, 64, 2},   {4, 10, 64, 1},     {4, 0, 64, 1},      {16, 640, 64, 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(RowPartCount(c.threads, c.rows, c.leastRows), c.parts)
        << c.threads << " threads, " << c.rows << " rows";
  }
}

TEST(RowPartsTest, EveryRowIsInExactlyOnePartAndAFailureComesBack) {
  for (size_t parts : {1u, 3u, 4u}) {
    std::vector<int> seen(1001, 0);
    std::vector<size_t> partOf(1001, 99);
    ForEachRowPart(parts, seen.size(), [&](size_t part, size_t first, size_t count) {
      for (size_t row = first; row < first + count; ++row) {
        ++seen[row];
        partOf[row] = part;
      }
    });
    for (size_t row = 0; row < seen.size(); ++row) ASSERT_EQ(seen[row], 1) << row;
    for (size_t row = 1; row < seen.size(); ++row) ASSERT_LE(partOf[row - 1], partOf[row]) << row;
  }
  EXPECT_THROW(ForEachRowPart(4, 100,
                              [](size_t part, size_t, size_t) {
                                if (part == 2) throw std::runtime_error("part 2");
                              }),
               std::runtime_error);
}

}  // namespace
