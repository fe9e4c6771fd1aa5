// Allocation failures and exceptions injected at every allocation of
// representative calls of all five methods: each run must end with the host
// error, leave no live block, no output set and no file handle open.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "entropy/selbrin_gateway.h"
#include "host/standalone/standalone_host.h"
#include "itemsets/gateway/korvath_gateway.h"

namespace {

using standalone::Array;

int OpenFileHandles() {
  int count = 0;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  while (readdir(folder) != nullptr) ++count;
  closedir(folder);
  return count;
}

struct Representative {
  const char* name;
  standalone::Entry entry;
  std::vector<double> scalars;  // the inputs after the matrix
};

const Representative kCalls[] = {
    {"fpof", KorvathGateway, {0.3, 2, 1, 0}},
    {"fpof with log", KorvathGateway, {0.3, 2, 1, 1}},
    {"otey", KorvathGateway, {0.3, 2, 2, 0}},
    {"otey with log", KorvathGateway, {0.3, 2, 2, 1}},
    {"avf", SelbrinGateway, {2, 3, 0}},
    {"avf with log", SelbrinGateway, {2, 3, 1}},
    {"greedy", SelbrinGateway, {2, 2, 0}},
    {"greedy with log", SelbrinGateway, {2, 2, 1}},
    {"local search", SelbrinGateway, {2, 1, 0}},
};

// The inputs of one call: a table with frequent items, pairs and triples,
// duplicate rows and rare values, so that every method does real work.
struct Inputs {
  explicit Inputs(const Representative& call)
      : matrix(standalone::Matrix(10, 3, {1, 2, 3, 1, 2, 3, 1, 2, 4, 1, 5, 3, 6, 2, 3,
                                          1, 2, 3, 7, 8, 9, 1, 2, 4, 1, 5, 3, 1, 2, 3})) {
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

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/korvath-faults-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
    ASSERT_EQ(chdir(folder), 0);
    // The miner's progress lines would flood the test output.
    ASSERT_NE(std::freopen("/dev/null", "w", stdout), nullptr);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous_), 0);
    const std::string clean = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(std::system(clean.c_str()), 0);
  }

  std::string folder_;
  char previous_[4096] = {};
};

TEST_F(FaultInjection, EveryFailedAllocationEndsTheCallCleanly) {
  long runs = 0;
  for (const Representative& call : kCalls) {
    uint64_t allocations;
    {
      Inputs inputs(call);
      standalone::CallResult clean = standalone::Call(call.entry, 3, inputs.pointers);
      ASSERT_FALSE(clean.failed) << call.name << ": " << clean.printed;
      allocations = clean.allocations;
    }
    ASSERT_GT(allocations, 0u) << call.name;
    const int handles = OpenFileHandles();
    for (uint64_t n = 1; n <= allocations; ++n) {
      Inputs inputs(call);
      standalone::FailAllocationAt(n);
      standalone::CallResult result = standalone::Call(call.entry, 3, inputs.pointers);
      standalone::FailAllocationAt(0);
      ++runs;
      const std::string where = std::string(call.name) + " failing at " + std::to_string(n);
      EXPECT_TRUE(result.failed) << where;
      EXPECT_EQ(result.errorMessage, "out of memory") << where;
      EXPECT_EQ(result.leakedBlocks, 0) << where;
      EXPECT_EQ(OpenFileHandles(), handles) << where;
      for (const Array& output : result.outputs) EXPECT_FALSE(output) << where;
    }
  }
  std::fprintf(stderr, "allocation-failure runs: %ld\n", runs);
}

TEST_F(FaultInjection, AnExceptionFromDeepInsideBecomesTheHostError) {
  for (const Representative& call : kCalls) {
    uint64_t allocations;
    {
      Inputs inputs(call);
      allocations = standalone::Call(call.entry, 3, inputs.pointers).allocations;
    }
    const int handles = OpenFileHandles();
    Inputs inputs(call);
    // Halfway through the call: deep inside the method.
    standalone::ThrowAtAllocation(allocations / 2 + 1);
    standalone::CallResult result = standalone::Call(call.entry, 3, inputs.pointers);
    standalone::ThrowAtAllocation(0);
    EXPECT_TRUE(result.failed) << call.name;
    EXPECT_EQ(result.errorMessage, "injected failure in the host allocator") << call.name;
    EXPECT_EQ(result.leakedBlocks, 0) << call.name;
    EXPECT_EQ(OpenFileHandles(), handles) << call.name;
  }
}

}  // namespace
