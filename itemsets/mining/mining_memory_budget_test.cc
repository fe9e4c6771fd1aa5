#include "itemsets/mining/mining_memory_budget.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <vector>

#include "itemsets/mining/memory_limits.h"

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

}  // namespace
