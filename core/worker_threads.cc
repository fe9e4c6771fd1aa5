/*
 * Runs one callable on several threads and carries exceptions back through one slot per worker,
 * read only after the joins. RunAsTeam adds a barrier: Sync counts arrivals under the mutex, and
 * the last to arrive, or a departure that leaves only waiting workers, advances the phase number
 * the others watch. A failure sets a stop flag instead, which turns the others' next Sync into a
 * Stopped exception that ends their work.
 */
#include "core/worker_threads.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Checks of the phase a worker makes before it sleeps: about 50
// microseconds here.
constexpr int kSpins = 1 << 11;

void Pause() {
#if defined(__SSE2__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

void RunOnWorkers(int workers, const std::function<void(int worker)>& work) {
  if (workers <= 1) {
    work(0);
    return;
  }
  std::vector<std::exception_ptr> failures(static_cast<size_t>(workers));
  const auto run = [&work, &failures](int worker) {
    try {
      work(worker);
    } catch (...) {
      failures[static_cast<size_t>(worker)] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<int> unstarted;
  threads.reserve(static_cast<size_t>(workers - 1));
  unstarted.reserve(static_cast<size_t>(workers - 1));
  for (int worker = 1; worker < workers; ++worker) {
    try {
      threads.emplace_back(run, worker);
    } catch (const std::system_error&) {
      unstarted.push_back(worker);  // reserved: cannot throw
    }
  }
  run(0);
  for (const int worker : unstarted) run(worker);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

int WorkersFor(int threads, uint64_t items, uint64_t perWorker) {
  if (threads <= 1 || perWorker == 0) return 1;
  // Rounds down so that each worker gets a full share: 25 items at 10 each give 2 workers, 19 give
  // 1.
  const uint64_t most = items / perWorker;
  if (most <= 1) return 1;
  return most < static_cast<uint64_t>(threads) ? static_cast<int>(most) : threads;
}

void WorkerTeam::Release() {
  arrived_ = 0;
  phase_.fetch_add(1);
  released_.notify_all();
}

void WorkerTeam::Sync() {
  uint64_t phase = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) throw Stopped{};
    // Read under the lock before this arrival is counted: read after the lock is dropped, it could
    // already be the next phase's number, and this worker would wait for a release that has
    // passed.
    phase = phase_.load();
    if (++arrived_ == members_) {
      Release();
      return;
    }
  }
  // A step between phases (one worker alone) often takes a few
  // microseconds: a worker asleep would take longer than that to wake.
  for (int spin = 0; spin < kSpins; ++spin) {
    if (phase_.load() != phase) return;
    if (stopped_.load()) throw Stopped{};
    Pause();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  released_.wait(lock, [this, phase] { return phase_.load() != phase || stopped_.load(); });
  // Released with the others before a failure: this Sync is done.
  if (phase_.load() == phase) throw Stopped{};
}

// With three members and two waiting, a third that leaves lowers members_ to 2, equal to arrived_,
// and has to release them itself, since no further arrival will.
void WorkerTeam::Leave(bool failed) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failed) {
    stopped_ = true;
    released_.notify_all();
    return;
  }
  // The others may all be waiting for this one.
  if (--members_ > 0 && arrived_ == members_) Release();
}

void RunAsTeam(int workers, const std::function<void(int worker, WorkerTeam& team)>& work) {
  WorkerTeam team(workers < 1 ? 1 : workers);
  if (workers <= 1) {
    work(0, team);
    return;
  }
  std::vector<std::exception_ptr> failures(static_cast<size_t>(workers));
  const auto run = [&work, &failures, &team](int worker) {
    bool failed = false;
    try {
      work(worker, team);
    } catch (const WorkerTeam::Stopped&) {
      // Another worker's failure is the one to report.
    } catch (...) {
      failures[static_cast<size_t>(worker)] = std::current_exception();
      failed = true;
    }
    team.Leave(failed);
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(workers - 1));
  for (int worker = 1; worker < workers; ++worker) {
    try {
      threads.emplace_back(run, worker);
    } catch (const std::system_error&) {
      // A worker without a thread is taken off the count, or the others would wait at their first
      // Sync for an arrival that cannot come.
      team.Leave(false);
    }
  }
  run(0);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}
