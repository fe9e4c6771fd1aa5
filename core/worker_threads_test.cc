#include "core/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(RunOnWorkers, EveryWorkerRunsOnceAndOneWorkerStaysOnTheCallingThread) {
  for (const int workers : {1, 2, 4, 7}) {
    std::vector<std::atomic<int>> runs(static_cast<size_t>(workers));
    std::atomic<int> onCaller{0};
    const std::thread::id caller = std::this_thread::get_id();
    RunOnWorkers(workers, [&](int worker) {
      ++runs[static_cast<size_t>(worker)];
      if (std::this_thread::get_id() == caller) ++onCaller;
    });
    for (int worker = 0; worker < workers; ++worker) {
      EXPECT_EQ(runs[static_cast<size_t>(worker)].load(), 1) << workers << " workers, " << worker;
    }
    // Worker 0 at least; others only when a thread could not be started.
    EXPECT_GE(onCaller.load(), 1) << workers << " workers";
  }
}

TEST(RunOnWorkers, TheLowestFailingWorkerIsRethrownAfterAllFinished) {
  std::atomic<int> finished{0};
  try {
    RunOnWorkers(4, [&finished](int worker) {
      ++finished;
      if (worker == 3) throw std::runtime_error("three");
      if (worker == 1) throw std::runtime_error("one");
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "one");
  }
  EXPECT_EQ(finished.load(), 4);
}

// Each worker counts itself in every phase; after a Sync every count of
// the phase before is complete, so no phase overlaps the next.
TEST(RunAsTeam, NoWorkerStartsAPhaseBeforeAllHaveEndedTheOneBefore) {
  constexpr int kPhases = 50;
  for (const int workers : {1, 2, 4, 7}) {
    std::vector<std::atomic<int>> arrived(kPhases);
    std::atomic<int> members{0};
    std::atomic<int> early{0};
    std::atomic<int> onCaller{0};
    const std::thread::id caller = std::this_thread::get_id();
    RunAsTeam(workers, [&](int worker, WorkerTeam& team) {
      if (worker == 0 && std::this_thread::get_id() == caller) ++onCaller;
      ++members;
      team.Sync();
      const int size = members.load();
      for (int phase = 0; phase < kPhases; ++phase) {
        ++arrived[static_cast<size_t>(phase)];
        team.Sync();
        if (arrived[static_cast<size_t>(phase)].load() != size) ++early;
      }
    });
    EXPECT_EQ(onCaller.load(), 1) << workers << " workers";
    EXPECT_EQ(early.load(), 0) << workers << " workers";
    // Every worker, unless a thread could not be started.
    EXPECT_GE(members.load(), 1);
    EXPECT_LE(members.load(), workers);
  }
}

// A worker that fails between phases stops the others at their next Sync
// (none waits for it forever); the lowest failing worker's exception is
// the one rethrown, and a worker that returns early is waited for by none.
TEST(RunAsTeam, AFailureStopsTheTeamAndTheLowestFailingWorkerIsRethrown) {
  for (const int failing : {0, 2}) {
    std::atomic<int> pastFailure{0};
    try {
      RunAsTeam(4, [&](int worker, WorkerTeam& team) {
        team.Sync();
        if (worker == failing || worker == 3) {
          throw std::runtime_error(worker == 3 ? "three" : "first");
        }
        team.Sync();
        team.Sync();
        ++pastFailure;
      });
      FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "first") << failing;
    }
    EXPECT_EQ(pastFailure.load(), 0) << failing;
  }
  std::atomic<int> done{0};
  RunAsTeam(3, [&done](int worker, WorkerTeam& team) {
    if (worker == 1) return;
    team.Sync();
    team.Sync();
    ++done;
  });
  EXPECT_EQ(done.load(), 2);
}

TEST(WorkersFor, NoMoreWorkersThanAllowedNorThanTheItemsFill) {
  struct Case {
    int threads;
    uint64_t items, perWorker;
    int expected;
  };
  const Case cases[] = {
      {1, 1000000, 10, 1}, {0, 1000000, 10, 1}, {-3, 1000000, 10, 1}, {4, 1000000, 10, 4},
      {4, 25, 10, 2},      {4, 19, 10, 1},      {4, 0, 10, 1},        {8, 100, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WorkersFor(c.threads, c.items, c.perWorker), c.expected)
        << c.threads << " threads, " << c.items << " items, " << c.perWorker << " each";
  }
}

}  // namespace
