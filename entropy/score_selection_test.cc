#include "entropy/score_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "entropy/reference_methods.h"
#include "entropy/test_tables.h"

namespace {

using selbrintest::Ones;

std::vector<int32_t> Selected(const std::vector<double>& scores, uint32_t k) {
  std::vector<int32_t> flags(scores.size(), 0);
  FlagLowestScores(scores.data(), static_cast<uint32_t>(scores.size()), k, flags.data());
  return flags;
}

std::vector<int32_t> ByPasses(const std::vector<double>& scores, uint32_t k) {
  std::vector<int32_t> flags(scores.size(), 0);
  reference::FlagLowestScoresByPasses(scores.data(), static_cast<uint32_t>(scores.size()), k,
                                      flags.data());
  return flags;
}

TEST(FlagLowestScores, KeepsThePassesRulesForTiesZerosAndNaN) {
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

TEST(FlagLowestScores, MatchesTheLiteralPassesOnRandomScores) {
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

}  // namespace
