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
  const size_t rows = 5 * kRowRun + 17;
  for (size_t parts : {1u, 3u, 4u}) {
    std::vector<int> seen(rows, 0);
    std::vector<size_t> partOf(rows, 99);
    ForEachRowPart(parts, [&](size_t part) {
      const std::vector<uint32_t> mine = RowsOfPart(part, parts, rows);
      for (size_t i = 0; i < mine.size(); ++i) {
        if (i > 0) {
          EXPECT_LT(mine[i - 1], mine[i]);
        }
        ++seen[mine[i]];
        partOf[mine[i]] = part;
      }
    });
    for (size_t row = 0; row < rows; ++row) {
      ASSERT_EQ(seen[row], 1) << row;
      // Runs of kRowRun rows, dealt in turn.
      ASSERT_EQ(partOf[row], row / kRowRun % parts) << row;
    }
  }
  EXPECT_THROW(ForEachRowPart(4,
                              [](size_t part) {
                                if (part == 2) throw std::runtime_error("part 2");
                              }),
               std::runtime_error);
}

}  // namespace
