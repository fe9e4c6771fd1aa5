/*
 * Tests the standalone host and the call boundary together, using small entry functions that each
 * misbehave in one way. The host tests check what standalone::Call reports: overwritten guard
 * slots, live blocks, printed text and the error. The boundary test then relies on that same
 * accounting to show that a failing body leaves no block behind.
 */
#include "host/standalone/standalone_host.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "host/call_boundary.h"

namespace {

// Stores three outputs whatever nlhs says.
void StoresThree(int, mxArray* plhs[], int, const mxArray*[]) {
  for (int i = 0; i < 3; ++i) {
    plhs[i] = mxCreateNumericMatrix_730(1, 1, mxDOUBLE_CLASS, mxREAL);
  }
}

// Keeps the block reachable so that the test can free it after the count.
void* leaked = nullptr;
void Leaks(int, mxArray*[], int, const mxArray*[]) { leaked = mxMalloc(16); }

void RaisesAfterPrinting(int, mxArray*[], int, const mxArray*[]) {
  mexPrintf("reason %d\n", 7);
  mexErrMsgTxt("the message");
}

TEST(StandaloneHost, SeesOutputsStoredPastTheSlotsItGave) {
  EXPECT_TRUE(standalone::Call(StoresThree, 1, {}).outputOverrun);
  // Asking for 0 outputs still gives one slot, so the overrun shows just as with 1.
  EXPECT_TRUE(standalone::Call(StoresThree, 0, {}).outputOverrun);
  standalone::CallResult three = standalone::Call(StoresThree, 3, {});
  EXPECT_FALSE(three.outputOverrun);
  ASSERT_EQ(three.outputs.size(), 3u);
  EXPECT_EQ(three.outputs[2].Values(), std::vector<double>{0.0});
}

TEST(StandaloneHost, CountsBlocksACallLeavesLive) {
  EXPECT_EQ(standalone::Call(Leaks, 1, {}).leakedBlocks, 1);
  mxFree(leaked);
  EXPECT_EQ(standalone::Call(StoresThree, 3, {}).leakedBlocks, 0);
}

TEST(StandaloneHost, TheErrorCallEndsTheCallAndKeepsWhatWasPrinted) {
  standalone::CallResult result = standalone::Call(RaisesAfterPrinting, 1, {});
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.errorMessage, "the message");
  EXPECT_EQ(result.printed, "reason 7\n");
  // The entry stored no output, so its slot holds an empty Array.
  EXPECT_FALSE(result.outputs[0]);
}

TEST(StandaloneHost, InjectedAllocationFailuresReachOperatorNew) {
  standalone::FailAllocationAt(1);
  EXPECT_THROW((void)new std::vector<int>(4), std::bad_alloc);
  standalone::ThrowAtAllocation(1);
  EXPECT_THROW((void)new std::vector<int>(4), std::out_of_range);
  // Each injection matches a single request number, so allocation works again without being
  // switched off.
  std::vector<int>* fine = new std::vector<int>(4);
  delete fine;
}

TEST(StandaloneHostDeathTest, AForeignPointerToMxFreeAbortsLoudly) {
  int onTheStack[8] = {};
  // The pointer lies 16 bytes into the array, so the header mxFree looks at is elements 0 to 3.
  // They are zero and do not match the live mark.
  EXPECT_DEATH(mxFree(&onTheStack[4]), "did not hand out");
}

// The boundary turns every failure into one host error, raised after the
// body's objects are gone.
void BoundaryEntry(int, mxArray*[], int nrhs, const mxArray*[]) {
  // The number of inputs picks the failure, and held gives the unwinding something to release.
  // RaiseHostError also runs after success and then simply returns.
  const CallOutcome outcome = RunGuarded("Test", [nrhs] {
    std::vector<int> held(100);
    if (nrhs == 1) RefuseInput("refused %s\n", "here");
    if (nrhs == 2) throw std::bad_alloc();
    if (nrhs == 3) throw std::out_of_range("deep inside");
  });
  RaiseHostError(outcome);
}

TEST(CallBoundary, TurnsEachFailureIntoOneHostErrorWithNothingLeft) {
  struct Case {
    int inputs;
    bool failed;
    const char* message;
    const char* identifier;
  };
  // The refusal's trailing newline is gone from the message, and only a refusal carries an
  // identifier.
  const Case cases[] = {
      {0, false, "", ""},
      {1, true, "refused here", "Test:badInput"},
      {2, true, "out of memory", ""},
      {3, true, "deep inside", ""},
  };
  standalone::Array dummy = standalone::Scalar(0);
  for (const Case& c : cases) {
    // Only the count matters, so one array is passed repeatedly.
    std::vector<const mxArray*> inputs(c.inputs, dummy.get());
    standalone::CallResult result = standalone::Call(BoundaryEntry, 1, inputs);
    EXPECT_EQ(result.failed, c.failed) << c.inputs;
    EXPECT_EQ(result.errorMessage, c.message) << c.inputs;
    EXPECT_EQ(result.errorIdentifier, c.identifier) << c.inputs;
    EXPECT_EQ(result.printed, "") << c.inputs;
    EXPECT_EQ(result.leakedBlocks, 0) << c.inputs;
  }
}

}  // namespace
