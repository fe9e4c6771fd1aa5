/*
 * Checks how rows are cut into parts and how a failure travels through the part runner. The
 * dealing tests note in partOf which part claimed each row, starting from 99, which is no part
 * number here, and then compare it with the part worked out from the row's run.
 */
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
  // Six runs, the last of only 17 rows: with 4 parts, parts 0 and 1 get two runs each and the
  // others one.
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
        // The parts count without a lock, since disjoint rows mean disjoint elements; the totals
        // are read once ForEachRowPart has returned.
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

// Long runs dealt back and forth: every row in exactly one part, in
// ascending order, part p holding runs p, 2 parts - 1 - p, 2 parts + p, ...
TEST(RowPartsTest, BackAndForthDealsEachRunOfRowsToOnePart) {
  // With 3 or 4 parts there are 12 or 16 runs, more than 5 rows can fill, so empty runs are
  // covered.
  for (const size_t rows : {size_t{0}, size_t{5}, size_t{1001}}) {
    for (const size_t parts : {size_t{1}, size_t{3}, size_t{4}}) {
      const size_t runsEach = 4;
      const size_t runs = parts * runsEach;
      std::vector<size_t> partOf(rows, 99);
      for (size_t part = 0; part < parts; ++part) {
        const std::vector<uint32_t> mine = RowsOfPartBackAndForth(part, parts, rows, runsEach);
        for (size_t i = 0; i < mine.size(); ++i) {
          if (i > 0) {
            EXPECT_LT(mine[i - 1], mine[i]);
          }
          EXPECT_EQ(partOf[mine[i]], 99u) << "row " << mine[i] << " twice";
          partOf[mine[i]] = part;
        }
      }
      for (size_t row = 0; row < rows; ++row) {
        // The run of the row, from the cut points rows * run / runs.
        size_t run = 0;
        while (rows * (run + 1) / runs <= row) ++run;
        const size_t lap = run / parts;
        // With 3 parts, run 3 opens lap 1 and goes to part 2, and run 5 goes to part 0.
        const size_t expected = lap % 2 == 0 ? run % parts : parts - 1 - run % parts;
        ASSERT_EQ(partOf[row], expected) << rows << " rows, " << parts << " parts, row " << row;
      }
    }
  }
}

}  // namespace
