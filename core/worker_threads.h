// RunOnWorkers: one piece of work run by several threads at once, the
// calling thread among them. The work decides what each worker does (by
// its index, or by taking items from a shared counter); results that must
// not depend on the thread count are the work's to arrange.
//
// No thread is started for one worker, so a door that asks for one thread
// (the MEX files: the host's allocator is not theirs to share) runs wholly
// on its own thread.
#pragma once

#include <cstdint>
#include <functional>

// Runs work(worker) for worker = 0 to workers - 1, each on its own thread
// (worker 0 on the calling one), and returns when all have returned. When
// a thread cannot be started, the calling thread runs that worker's share
// after its own. The first exception by worker index is rethrown once every
// worker has finished. REQUIRES: workers >= 1.
void RunOnWorkers(int workers, const std::function<void(int worker)>& work);

// The worker count for `items` items of which each worker should get at
// least `perWorker`, given `threads` allowed (below 1 counts as 1).
int WorkersFor(int threads, uint64_t items, uint64_t perWorker);
