#include "itemsets/mining/mining_memory_budget.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <vector>

#include "itemsets/mining/memory_limits.h"
#include "itemsets/mining/support_histogram.h"

namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;

TEST(MiningMemoryBudget, TheLowestOfTheLimitsTheProcessRunsUnder) {
  struct Case {
    const char* name;
    MemoryLimits limits;
    uint64_t budget;
  };
  const Case cases[] = {
      {"physical memory alone", {24 * kGiB, 0, 0}, 6 * kGiB},
      {"nothing readable", {0, 0, 0}, 4 * kGiB},
      {"an address-space limit", {24 * kGiB, 2 * kGiB, 0}, 1 * kGiB},
      {"a cgroup limit", {24 * kGiB, 0, 3 * kGiB}, 3 * kGiB / 2},
      {"both, the tighter wins", {24 * kGiB, 8 * kGiB, 3 * kGiB}, 3 * kGiB / 2},
      {"limits wider than a quarter", {8 * kGiB, 100 * kGiB, 100 * kGiB}, 2 * kGiB},
  };
  for (const Case& c : cases) EXPECT_EQ(MiningMemoryBudgetFor(c.limits), c.budget) << c.name;
}

// Under a real address-space limit the default budget stays below half of
// what is left (in a child, so the limit does not bind the test runner).
// Windows has no such limit to set (nor fork).
#if !defined(_WIN32)
TEST(MiningMemoryBudget, FollowsTheAddressSpaceLimitOfTheProcess) {
  const pid_t child = fork();
  if (child == 0) {
    const uint64_t before = ReadMemoryLimits().physical;
    struct rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    // About 1 GiB above what is mapped now.
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    limit.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + kGiB;
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    const uint64_t budget = DefaultMiningMemoryBudget();
    _exit(before != 0 && budget <= kGiB / 2 + (uint64_t{16} << 20) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

// Growing a block needs the old one and the new one at once: the charge
// covers both while the elements move, then only the new one.
TEST(MiningMemoryBudget, GrowthIsChargedAtItsPeak) {
  MiningMemoryBudget budget(1000);
  std::vector<uint64_t> items;
  ReserveCharged(items, 60, &budget, 3);  // 480 bytes
  EXPECT_EQ(budget.InUse(), 480u);
  EXPECT_THROW(ReserveCharged(items, 61, &budget, 3), MiningMemoryExhausted);  // 480 + 720
  EXPECT_EQ(budget.InUse(), 480u);
  MiningMemoryBudget roomy(1200);
  std::vector<uint64_t> more;
  ReserveCharged(more, 60, &roomy, 3);
  ReserveCharged(more, 61, &roomy, 3);
  EXPECT_EQ(roomy.InUse(), 720u);
  EXPECT_GE(more.capacity(), 90u);
}

// The support a refusal suggests: the lowest threshold at which the
// itemsets counted so far fit, binned above 2^20 transactions (then the
// edge below, still a lower bound), and its text.
TEST(MiningMemoryBudget, TheRefusalSuggestsTheLowestSupportAtWhichTheCountedItemsetsFit) {
  SupportHistogram exact(200);
  for (int i = 0; i < 100; ++i) exact.Add(5);
  for (int i = 0; i < 10; ++i) exact.Add(50);
  EXPECT_EQ(exact.LowestFitting(2, 28, 0, 28 * 10), 6u);     // the ten of support 50 fit
  EXPECT_EQ(exact.LowestFitting(2, 28, 0, 28 * 110), 3u);    // all fit: one above t
  EXPECT_EQ(exact.LowestFitting(2, 28, 0, 27), 51u);         // none of them fits
  EXPECT_EQ(exact.LowestFitting(2, 28, 300, 200), 201u);     // nothing fits at all

  SupportHistogram binned(3000000);
  for (int i = 0; i < 1000; ++i) binned.Add(1000000);
  const uint64_t bound = binned.LowestFitting(1, 28, 0, 28 * 999);
  EXPECT_LE(bound, 1000001u);
  EXPECT_GT(bound, 999990u);

  const struct {
    uint64_t lowest;
    uint32_t transactions;
    const char* line;
  } texts[] = {
      {7, 200,
       "at least to 0.035: below a support of 7 of 200 transactions the itemsets counted so far "
       "alone do not fit (a lower bound; the levels not counted yet can only need more)\n"},
      // 4 / 9 rounded to the nearest would give 3.
      {4, 9,
       "at least to 0.45: below a support of 4 of 9 transactions the itemsets counted so far "
       "alone do not fit (a lower bound; the levels not counted yet can only need more)\n"},
      {201, 200, "(the itemsets counted so far do not fit at any minimum support)\n"},
  };
  for (const auto& t : texts) {
    MiningMemoryExhausted exhausted(2, 0.01, t.transactions, uint64_t{6} << 30, 7);
    const std::string first = exhausted.what();
    exhausted.AppendSuggestion(t.lowest, t.transactions);
    EXPECT_EQ(std::string(exhausted.what()), first + t.line);
  }
}

}  // namespace
