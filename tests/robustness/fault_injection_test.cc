// Allocation failures and exceptions injected at every allocation of
// representative calls of all five methods, with the run log off, on, in a
// folder where it cannot be created and on a full disk: each run must end
// with the host error, leave no live block, no output set and no file
// handle open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mex/selbrin_gateway.h"
#include "host/standalone/standalone_host.h"
#include "mex/korvath_gateway.h"
#include "tests/robustness/robustness_support.h"

namespace {

using robustness::OpenFileHandles;
using robustness::QuietStdout;
using standalone::Array;

// A table with frequent items, pairs and triples, duplicate rows and rare
// values, so that every method does real work.
Array Mixed() {
  return standalone::Matrix(10, 3, {1, 2, 3, 1, 2, 3, 1, 2, 4, 1, 5, 3, 6, 2, 3,
                                    1, 2, 3, 7, 8, 9, 1, 2, 4, 1, 5, 3, 1, 2, 3});
}

// Itemsets up to four items deep at a low support.
Array Deep() {
  std::vector<double> values;
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < 5; ++j) values.push_back((i + j) % 3 == 0 ? 0 : 1 + j + 5 * (i % 2));
  }
  return standalone::Matrix(12, 5, values);
}

// One column of codes spread too widely for a small dense count table: its
// table takes the other layout and grows.
Array Spread() {
  std::vector<double> values;
  for (int i = 0; i < 40; ++i) {
    values.insert(values.end(),
                  {static_cast<double>(i % 3), static_cast<double>(i % 5), i * 100000.0});
  }
  return standalone::Matrix(40, 3, values);
}

struct Representative {
  const char* name;
  standalone::Entry entry;
  Array (*matrix)();
  std::vector<double> scalars;  // the inputs after the matrix
};

const Representative kCalls[] = {
    {"fpof", KorvathGateway, Mixed, {0.3, 2, 1, 0}},
    {"fpof with log", KorvathGateway, Mixed, {0.3, 2, 1, 1}},
    {"fpof deep", KorvathGateway, Deep, {0.15, 2, 1, 0}},
    {"fpof refused (k = N)", KorvathGateway, Mixed, {0.3, 10, 1, 1}},
    {"otey", KorvathGateway, Mixed, {0.3, 2, 2, 0}},
    {"otey with log", KorvathGateway, Mixed, {0.3, 2, 2, 1}},
    {"otey deep, one output", KorvathGateway, Deep, {0.15, 2, 2, 1}},
    {"avf", SelbrinGateway, Mixed, {2, 3, 0}},
    {"avf with log", SelbrinGateway, Mixed, {2, 3, 1}},
    {"avf spread", SelbrinGateway, Spread, {3, 3, 1}},
    {"avf refused (k > N)", SelbrinGateway, Mixed, {11, 3, 1}},
    {"greedy", SelbrinGateway, Mixed, {2, 2, 0}},
    {"greedy with log", SelbrinGateway, Mixed, {2, 2, 1}},
    {"greedy spread", SelbrinGateway, Spread, {3, 2, 1}},
    {"local search", SelbrinGateway, Mixed, {2, 1, 0}},
    {"local search spread", SelbrinGateway, Spread, {3, 1, 0}},
};

struct Inputs {
  explicit Inputs(const Representative& call) : matrix(call.matrix()) {
    pointers.push_back(matrix.get());
    for (double value : call.scalars) {
      scalars.push_back(standalone::Scalar(value));
      pointers.push_back(scalars.back().get());
    }
  }
  Array matrix;
  std::vector<Array> scalars;
  std::vector<const mxArray*> pointers;
};

// Without allocating: it runs while a failure is armed.
int Outputs(const Representative& call) {
  return std::strstr(call.name, "one output") != nullptr ? 1 : 3;
}

standalone::CallResult CallQuietly(const Representative& call, const Inputs& inputs) {
  QuietStdout quiet;
  return standalone::Call(call.entry, Outputs(call), inputs.pointers);
}

bool OpensALog(const Representative& call) {
  return call.scalars.back() == 1 && std::strstr(call.name, "refused") == nullptr;
}

// Fails each allocation of `call` in turn; returns the number of runs. The
// call without a failure must print `logReport` when it opens a log.
long FailEveryAllocation(const Representative& call, const std::string& where,
                         const char* logReport = "") {
  uint64_t allocations;
  {
    Inputs inputs(call);
    const standalone::CallResult clean = CallQuietly(call, inputs);
    EXPECT_FALSE(clean.failed) << where << call.name << ": " << clean.printed;
    if (OpensALog(call)) {
      EXPECT_NE(clean.printed.find(logReport), std::string::npos) << where << call.name;
    }
    allocations = clean.allocations;
  }
  const int handles = OpenFileHandles();
  long runs = 0;
  for (uint64_t n = 1; n <= allocations; ++n) {
    Inputs inputs(call);
    standalone::FailAllocationAt(n);
    const standalone::CallResult result = CallQuietly(call, inputs);
    standalone::FailAllocationAt(0);
    ++runs;
    const std::string what = where + call.name + " failing at " + std::to_string(n);
    EXPECT_TRUE(result.failed) << what;
    EXPECT_EQ(result.errorMessage, "out of memory") << what;
    EXPECT_EQ(result.leakedBlocks, 0) << what;
    EXPECT_EQ(OpenFileHandles(), handles) << what;
    for (const Array& output : result.outputs) EXPECT_FALSE(output) << what;
  }
  return runs;
}

TEST(FaultInjection, EveryFailedAllocationEndsTheCallCleanly) {
  robustness::ScratchFolder folder;
  long runs = 0;
  for (const Representative& call : kCalls) {
    runs += FailEveryAllocation(call, "");
    robustness::RemoveRunLogs();
  }
  std::fprintf(stderr, "allocation-failure runs: %ld\n", runs);
  RecordProperty("runs", static_cast<int>(runs));
}

// The logging calls where the log cannot be created and where it cannot
// be written: the paths that report the log's failure.
TEST(FaultInjection, FailedAllocationsWhileTheLogFails) {
  robustness::ScratchFolder folder;
  long runs = 0;
  {
    robustness::UnwritableFolder blocked;
    robustness::InFolder inside(blocked.Path());
    for (const Representative& call : kCalls) {
      if (blocked.Blocked() && call.scalars.back() == 1) {
        runs += FailEveryAllocation(call, "unwritable folder: ", "Could not create the run log");
      }
    }
  }
  robustness::TinyDisk disk;
  if (disk.Mounted()) {
    ASSERT_TRUE(disk.Fill());
    robustness::InFolder inside(disk.Path());
    for (const Representative& call : kCalls) {
      if (call.scalars.back() == 1) {
        runs += FailEveryAllocation(call, "full disk: ", "Could not write the run log");
      }
    }
  } else {
    std::fprintf(stderr, "mounting a tmpfs is not permitted here: no full-disk runs\n");
  }
  std::fprintf(stderr, "allocation-failure runs with a failing log: %ld\n", runs);
  RecordProperty("runs", static_cast<int>(runs));
}

TEST(FaultInjection, AnExceptionFromDeepInsideBecomesTheHostError) {
  robustness::ScratchFolder folder;
  for (const Representative& call : kCalls) {
    uint64_t allocations;
    {
      Inputs inputs(call);
      allocations = CallQuietly(call, inputs).allocations;
    }
    if (allocations == 0) continue;
    const int handles = OpenFileHandles();
    Inputs inputs(call);
    // Halfway through the call: deep inside the method.
    standalone::ThrowAtAllocation(allocations / 2 + 1);
    const standalone::CallResult result = CallQuietly(call, inputs);
    standalone::ThrowAtAllocation(0);
    EXPECT_TRUE(result.failed) << call.name;
    EXPECT_EQ(result.errorMessage, "injected failure in the host allocator") << call.name;
    EXPECT_EQ(result.leakedBlocks, 0) << call.name;
    EXPECT_EQ(OpenFileHandles(), handles) << call.name;
    for (const Array& output : result.outputs) EXPECT_FALSE(output) << call.name;
  }
}

}  // namespace
