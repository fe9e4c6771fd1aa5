// RunOnWorkers: one piece of work run by several threads at once, the
// calling thread among them. The work decides what each worker does (by
// its index, or by taking items from a shared counter); results that must
// not depend on the thread count are the work's to arrange.
//
// No thread is started for one worker, so a door that asks for one thread
// (the MEX files: the host's allocator is not theirs to share) runs wholly
// on its own thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Runs work(worker) for worker = 0 to workers - 1, each on its own thread
// (worker 0 on the calling one), and returns when all have returned. When
// a thread cannot be started, the calling thread runs that worker's share
// after its own. The first exception by worker index is rethrown once every
// worker has finished. REQUIRES: workers >= 1.
void RunOnWorkers(int workers, const std::function<void(int worker)>& work);

// The worker count for `items` items of which each worker should get at
// least `perWorker`, given `threads` allowed (below 1 counts as 1).
int WorkersFor(int threads, uint64_t items, uint64_t perWorker);

// WorkerTeam: the workers of one RunAsTeam call, for work in phases that
// must not overlap (one set of threads for all of them, instead of a start
// and a join per phase).
class WorkerTeam {
 public:
  WorkerTeam(const WorkerTeam&) = delete;
  WorkerTeam& operator=(const WorkerTeam&) = delete;

  // Returns once every worker still in the team has called Sync as often
  // (a worker that has returned from the work is no longer in it). Throws
  // Stopped, which RunAsTeam takes back, once a worker has failed: the
  // others leave the work at their next Sync.
  void Sync();

  struct Stopped {};

 private:
  friend void RunAsTeam(int, const std::function<void(int, WorkerTeam&)>&);
  explicit WorkerTeam(int members) : members_(members) {}
  // A worker leaves the team: done, not started, or failed (which stops it).
  void Leave(bool failed);

  // Releases the waiting workers into the next phase. REQUIRES: mutex_ held.
  void Release();

  std::mutex mutex_;
  std::condition_variable released_;
  int members_;
  int arrived_ = 0;
  // Written under mutex_, read without it too by a worker that spins.
  std::atomic<uint64_t> phase_{0};
  std::atomic<bool> stopped_{false};
};

// Runs work(worker, team) for worker = 0 to workers - 1, each on its own
// thread (worker 0 on the calling one; no thread for one worker), and
// returns when all have returned. Unlike RunOnWorkers, a worker whose
// thread cannot be started does not run at all (its share cannot wait for
// the others at a Sync): the work must take its items from shared counters.
// The first exception by worker index is rethrown once every worker has
// finished. REQUIRES: workers >= 1.
void RunAsTeam(int workers, const std::function<void(int worker, WorkerTeam& team)>& work);
