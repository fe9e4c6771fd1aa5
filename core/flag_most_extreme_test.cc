#include "core/flag_most_extreme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "reference/reference_selection.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FlagMostExtreme, FlagsTheKMostExtremeWithTiesToTheLowerIndexAndNaNNeverMoving) {
  struct Case {
    const char* name;
    std::vector<double> scores;
    int32_t k;
    std::vector<int32_t> lowest;   // FPOF
    std::vector<int32_t> highest;  // Otey
  };
  const Case cases[] = {
      {"distinct", {0.4, 0.1, 0.9, 0.3}, 2, {0, 1, 0, 1}, {1, 0, 1, 0}},
      {"ties go to the lower index",
       {0.5, 0.2, 0.2, 0.5, 0.2},
       2,
       {0, 1, 1, 0, 0},
       {1, 0, 0, 1, 0}},
      {"all equal", {1, 1, 1, 1}, 3, {1, 1, 1, 0}, {1, 1, 1, 0}},
      {"k = 0", {3, 1, 2}, 0, {0, 0, 0}, {0, 0, 0}},
      {"k negative", {3, 1, 2}, -4, {0, 0, 0}, {0, 0, 0}},
      {"k = n - 1", {3, 1, 2}, 2, {0, 1, 1}, {1, 0, 1}},
      // A NaN first candidate holds its pass: nothing replaces it.
      {"NaN first", {kNaN, 0.1, 0.9}, 1, {1, 0, 0}, {1, 0, 0}},
      // A NaN record never replaces a candidate, so it is flagged only when
      // a pass starts on it.
      {"NaN later", {0.5, kNaN, 0.1, 0.9}, 2, {1, 0, 1, 0}, {1, 0, 0, 1}},
      {"NaN reached", {0.1, kNaN, 0.5}, 2, {1, 1, 0}, {1, 0, 1}},
      {"all NaN", {kNaN, kNaN, kNaN, kNaN}, 2, {1, 1, 0, 0}, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    const int32_t n = static_cast<int32_t>(c.scores.size());
    std::vector<int32_t> flags(c.scores.size(), 0);
    FlagMostExtreme(c.scores.data(), size_t(n), c.k, ScoreDirection::kLowerIsOutlying,
                    flags.data());
    EXPECT_EQ(flags, c.lowest) << c.name;
    flags.assign(c.scores.size(), 0);
    FlagMostExtreme(c.scores.data(), size_t(n), c.k, ScoreDirection::kHigherIsOutlying,
                    flags.data());
    EXPECT_EQ(flags, c.highest) << c.name;
  }
}

// One ordering in place of k passes: the same flags as the literal passes
// on scores full of ties, NaN and both zeros, for every k from below 0 to
// beyond N.
TEST(FlagMostExtreme, GivesTheFlagsOfTheLiteralPasses) {
  std::mt19937 random(17);
  const double pool[] = {0.0, -0.0, 1.0, 2.0, 2.0, -1.5, kNaN, 1e-300, 3.25, -0.0};
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t n = 1 + static_cast<int32_t>(random() % 40);
    std::vector<double> scores;
    const bool manyNaN = trial % 5 == 0;
    for (int32_t i = 0; i < n; ++i) {
      scores.push_back(manyNaN && random() % 2 ? kNaN : pool[random() % 10]);
    }
    for (int32_t k : {-3, 0, 1, 2, n / 2, n - 2, n - 1, n, n + 3}) {
      for (bool lowest : {true, false}) {
        std::vector<int32_t> expected(size_t(n), 0);
        const ScoreDirection direction =
            lowest ? ScoreDirection::kLowerIsOutlying : ScoreDirection::kHigherIsOutlying;
        reference::FlagByPasses(scores.data(), size_t(n), k, direction, expected.data());
        std::vector<int32_t> flags(size_t(n), 0);
        FlagMostExtreme(scores.data(), size_t(n), k, direction, flags.data());
        ASSERT_EQ(flags, expected)
            << "trial " << trial << " k " << k << (lowest ? " lowest" : " highest");
      }
    }
  }
}

// Flags with ones at the given records.
std::vector<int32_t> Ones(uint32_t n, std::initializer_list<uint32_t> records) {
  std::vector<int32_t> flags(n, 0);
  for (const uint32_t r : records) flags.at(r) = 1;
  return flags;
}

std::vector<int32_t> Selected(const std::vector<double>& scores, uint32_t k) {
  std::vector<int32_t> flags(scores.size(), 0);
  FlagMostExtreme(scores.data(), scores.size(), k, ScoreDirection::kLowerIsOutlying, flags.data());
  return flags;
}

std::vector<int32_t> ByPasses(const std::vector<double>& scores, uint32_t k) {
  std::vector<int32_t> flags(scores.size(), 0);
  reference::FlagByPasses(scores.data(), scores.size(), k, ScoreDirection::kLowerIsOutlying,
                          flags.data());
  return flags;
}

TEST(FlagMostExtreme, LowestKeepsThePassesRulesForTiesZerosAndNaN) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::vector<double> scores;
    uint32_t k;
    std::vector<int32_t> flags;
  };
  const Case cases[] = {
      {"ties go to the lower index", {2, 1, 3, 1}, 1, Ones(4, {1})},
      {"-0 and +0 tie", {1, 0.0, -0.0}, 1, Ones(3, {1})},
      {"+0 and -0 tie", {-0.0, 0.0}, 1, Ones(2, {0})},
      // A NaN is taken only as the first unflagged record of a pass.
      {"first record NaN", {nan, 1, 0}, 1, Ones(3, {0})},
      {"NaN not first: never chosen", {1, nan, 0}, 2, Ones(3, {0, 2})},
      {"NaN reached as first", {1, nan, 0}, 3, Ones(3, {0, 1, 2})},
      {"NaN, then lowest", {nan, 3, nan, 1}, 2, Ones(4, {0, 3})},
      {"NaN, lowest, then first again", {nan, 3, nan, 1}, 3, Ones(4, {0, 1, 3})},
      {"infinities",
       {std::numeric_limits<double>::infinity(), 5, -std::numeric_limits<double>::infinity()},
       2,
       Ones(3, {1, 2})},
      {"k = 0", {1, 2}, 0, Ones(2, {})},
      {"no records", {}, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Selected(c.scores, c.k), c.flags) << c.name;
    EXPECT_EQ(ByPasses(c.scores, c.k), c.flags) << c.name;  // the fixture itself
  }
}

TEST(FlagMostExtreme, LowestMatchesTheLiteralPassesOnRandomScores) {
  // Few distinct values, so that ties, signed zeros and NaN meet often.
  const double inf = std::numeric_limits<double>::infinity();
  const double pool[] = {std::nan(""), -0.0, 0.0, 0.5, 1.0, 2.0, -1.0, inf, -inf, 0.25};
  std::mt19937 random(31337);
  for (int trial = 0; trial < 3000; ++trial) {
    const bool large = trial >= 2900;
    const uint32_t n = random() % (large ? 2000 : 24);
    const size_t kinds = 2 + random() % 9;
    std::vector<double> scores(n);
    for (double& score : scores) score = pool[random() % kinds];
    // Small tables: every k. Large ones: small k (kept in a heap), k around
    // N / 256 (where the heap gives way to partitioning), and a spread.
    std::vector<uint32_t> ks;
    for (uint32_t k = 0; k <= n; k += large ? 1 + n / 7 : 1) ks.push_back(k);
    if (large) {
      for (const uint32_t k : {1u, 2u, 5u, n / 256, n / 256 + 1, n / 256 + 2, n}) {
        if (k <= n) ks.push_back(k);
      }
    }
    for (const uint32_t k : ks) {
      ASSERT_EQ(Selected(scores, k), ByPasses(scores, k)) << "trial " << trial << ", k " << k;
    }
  }
  // Without NaN: every rank order of a wider pool.
  for (int trial = 0; trial < 200; ++trial) {
    const uint32_t n = 1 + random() % 200;
    std::vector<double> scores(n);
    for (double& score : scores) score = static_cast<double>(random() % 50) / 7.0;
    const uint32_t k = random() % (n + 1);
    ASSERT_EQ(Selected(scores, k), ByPasses(scores, k)) << "trial " << trial;
  }
}

TEST(FlagMostExtreme, TheScanSplitOverThreadsGivesTheFlagsOfOneThread) {
  // Enough records for four workers; ties, signed zeros and NaN throughout,
  // and the most extreme values met in every share.
  const double pool[] = {kNaN, -0.0, 0.0, 0.5, 1.0, 2.0, -1.0, 0.25, 3.0, -2.0};
  std::mt19937 random(4242);
  const size_t n = 300000;
  std::vector<double> scores(n);
  for (double& score : scores) score = pool[random() % 10];
  for (const ScoreDirection direction :
       {ScoreDirection::kLowerIsOutlying, ScoreDirection::kHigherIsOutlying}) {
    for (const int64_t k : {1, 2, 7, 40, 1000}) {
      std::vector<int32_t> one(n, 0);
      FlagMostExtreme(scores.data(), n, k, direction, one.data(), 1);
      if (k <= 7) {
        std::vector<int32_t> expected(n, 0);
        reference::FlagByPasses(scores.data(), n, k, direction, expected.data());
        ASSERT_EQ(one, expected) << "k " << k;
      }
      for (const int threads : {2, 3, 4}) {
        std::vector<int32_t> flags(n, 0);
        FlagMostExtreme(scores.data(), n, k, direction, flags.data(), threads);
        EXPECT_EQ(flags, one) << "k " << k << ", " << threads << " threads";
      }
    }
  }
}

// Keepers given blocks of records as workers taking them from a shared
// counter would be (each keeper's rise, but a keeper may get a block before
// a lower one of another): the flags of the literal passes, whatever the
// ties at the k-th place and wherever the NaN sit.
TEST(FlagKept, KeepersSharingTheRecordsGiveTheFlagsOfTheLiteralPasses) {
  std::mt19937 random(99);
  const double pool[] = {1.0, 2.0, 2.0, 0.0, -0.0, kNaN, 3.0, 1.0};
  for (int trial = 0; trial < 400; ++trial) {
    const size_t n = trial % 4 == 0 ? 1 + random() % 3000 : 1 + random() % 60;
    std::vector<double> scores(n);
    // Few values: every place has ties; some trials all ties.
    const uint32_t values = trial % 7 == 0 ? 1 : 8;
    for (double& score : scores) score = pool[random() % values];
    const size_t keeperCount = 1 + random() % 5;
    const size_t block = 1 + random() % 64;
    for (const ScoreDirection direction :
         {ScoreDirection::kLowerIsOutlying, ScoreDirection::kHigherIsOutlying}) {
      for (const int64_t k : {int64_t{0}, int64_t{1}, int64_t(random() % (n + 1)),
                              int64_t(n / 256), int64_t(n) - 1, int64_t(n)}) {
        if (k < 0) continue;
        std::vector<MostExtremeKeeper> keepers;
        for (size_t w = 0; w < keeperCount; ++w) keepers.emplace_back(k, direction);
        for (size_t first = 0; first < n; first += block) {
          keepers[random() % keeperCount].Add(scores.data(), first, std::min(n, first + block));
        }
        std::vector<int32_t> flags(n, 0);
        FlagKept(scores.data(), n, k, keepers, flags.data());
        std::vector<int32_t> expected(n, 0);
        reference::FlagByPasses(scores.data(), n, k, direction, expected.data());
        ASSERT_EQ(flags, expected) << "trial " << trial << ", n " << n << ", k " << k << ", "
                                   << keeperCount << " keepers of blocks of " << block;
      }
    }
  }
  EXPECT_TRUE(KeepsMostExtreme(2560, 10));
  EXPECT_FALSE(KeepsMostExtreme(2560, 11));
  EXPECT_TRUE(KeepsMostExtreme(5, 0));
}

}  // namespace
