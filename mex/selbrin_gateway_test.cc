// The Selbrin call contract, through mexFunction and the standalone host.
#include "mex/selbrin_gateway.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "entropy/test_tables.h"
#include "host/standalone/standalone_host.h"
#include "tests/support/removed_folder.h"
#include "runlog/run_log.h"

namespace {

using standalone::Array;
using standalone::CallResult;
using standalone::Matrix;
using standalone::Scalar;

// nlhs is passed on as given, so a test can ask for fewer or more outputs than the algorithm has.
CallResult Selbrin(int nlhs, std::initializer_list<const mxArray*> inputs) {
  return standalone::Call(mexFunction, nlhs, inputs);
}

// Every call, refused or not, leaves nothing behind and stays in its slots.
void ExpectClean(const CallResult& result, const std::string& what) {
  EXPECT_EQ(result.leakedBlocks, 0) << what;
  EXPECT_FALSE(result.outputOverrun) << what;
}

// Counts the output slots that hold an array; a slot the call left unset converts to false.
int StoredOutputs(const CallResult& result) {
  int stored = 0;
  for (const Array& output : result.outputs) stored += output ? 1 : 0;
  return stored;
}

// The stored count is max(nlhs, 1) capped at the outputs the algorithm has: 3 for AVF, 2 for any
// other number. So nlhs 0 still stores the flags, algorithm 1 with nlhs 3 stores 2, and algorithm
// 3 with nlhs 5 stores 3.
TEST(SelbrinGateway, OutputsPerAlgorithmAndRequestedCount) {
  // Codes 1, 1, 1, 2 (N = 4), k = 1: every method flags record 3.
  const Array data = Matrix(4, 1, {1, 1, 1, 2});
  const Array k = Scalar(1);
  const Array logOff = Scalar(0);
  struct Case {
    double algorithm;
    int nlhs;
    int stored;
    std::vector<double> flags;
  };
  const std::vector<double> found = {0, 0, 0, 1};
  const std::vector<double> none = {0, 0, 0, 0};
  // The fractional numbers check truncation toward zero: 1.9 runs algorithm 1 and 3.5 runs
  // algorithm 3, while 0.9 becomes 0 and runs nothing.
  const Case cases[] = {
      {1, 0, 1, found},
      {1, 1, 1, found},
      {1, 2, 2, found},
      {1, 3, 2, found},
      {2, 0, 1, found},
      {2, 2, 2, found},
      {2, 3, 2, found},
      {3, 0, 1, found},
      {3, 1, 1, found},
      {3, 2, 2, found},
      {3, 3, 3, found},
      {3, 5, 3, found},
      {1.9, 2, 2, found},
      {2.9, 2, 2, found},
      {3.5, 3, 3, found},
      // Runs nothing: zero flags, time 0.
      {4, 3, 2, none},
      {0, 2, 2, none},
      {-1, 2, 2, none},
      {0.9, 1, 1, none},
  };
  for (const Case& c : cases) {
    const std::string what =
        "algorithm " + std::to_string(c.algorithm) + ", nlhs " + std::to_string(c.nlhs);
    const Array algorithm = Scalar(c.algorithm);
    const CallResult result = Selbrin(c.nlhs, {data.get(), k.get(), algorithm.get(), logOff.get()});
    ExpectClean(result, what);
    ASSERT_FALSE(result.failed) << what;
    EXPECT_EQ(result.printed, "") << what;
    EXPECT_EQ(StoredOutputs(result), c.stored) << what;
    // The checks below read outputs[0], so a missing array has to end the test here.
    ASSERT_TRUE(result.outputs[0]) << what;
    EXPECT_EQ(result.outputs[0].rows(), 4u) << what;
    EXPECT_EQ(result.outputs[0].columns(), 1u) << what;
    EXPECT_EQ(result.outputs[0].Values(), c.flags) << what;
    if (c.stored >= 2) {
      EXPECT_EQ(result.outputs[1].rows(), 1u) << what;
      EXPECT_EQ(result.outputs[1].columns(), 1u) << what;
      const double time = result.outputs[1].Scalar();
      EXPECT_GE(time, 0.0) << what;
      // The cases that expect no flags are the ones that run no detector, and only there is the
      // time known exactly. A real run may take any time from 0 up.
      if (c.flags == none) {
        EXPECT_EQ(time, 0.0) << what;
      }
    }
    if (c.stored >= 3) {
      // With one attribute, a record's score is the share of records that have its code: 3 of 4
      // for code 1 and 1 of 4 for code 2. The lowest score marks the outlier, which is record 3.
      EXPECT_EQ(result.outputs[2].Values(), (std::vector<double>{0.75, 0.75, 0.75, 0.25})) << what;
    }
  }
}

// Greedy flags exactly k records here, so the number of flags shows which integer k was read as.
TEST(SelbrinGateway, ScalarsAreReadByTheirClassAndTruncated) {
  // Greedy on codes 1, 1, 2, 2, 3 (N = 5): k = 2.9 flags two records.
  const Array data = Matrix(5, 1, {1, 1, 2, 2, 3});
  const Array greedy = Scalar(2);
  const Array logOff = Scalar(0);
  struct Case {
    const char* name;
    Array k;
    int flagged;
  };
  // Only the first element of the 1 x 3 row counts, giving k = 4. The value -0.5 truncates to 0,
  // which is within 0 to N, so it flags nothing and is not refused.
  Case cases[] = {
      {"k = 2.9", Scalar(2.9), 2},
      {"k = int32 3", standalone::Int32(3), 3},
      {"k = logical true", standalone::Logical(true), 1},
      {"k = first element of a row", Matrix(1, 3, {4, 1, 1}), 4},
      {"k = -0.5", Scalar(-0.5), 0},
  };
  for (Case& c : cases) {
    const CallResult result = Selbrin(1, {data.get(), c.k.get(), greedy.get(), logOff.get()});
    ExpectClean(result, c.name);
    ASSERT_FALSE(result.failed) << c.name;
    int flagged = 0;
    for (const double flag : result.outputs[0].Values()) flagged += flag == 1.0 ? 1 : 0;
    EXPECT_EQ(flagged, c.flagged) << c.name;
  }
}

// Each case spoils one input, apart from the count cases and the last one, and gives the full
// error text, so a change of wording in the checks shows up here.
TEST(SelbrinGateway, BadInputsRaiseTheHostErrorNamingTheInputWithNoOutput) {
  const double inf = std::numeric_limits<double>::infinity();
  const Array good = Matrix(3, 1, {1, 2, 2});
  const Array one = Scalar(1);
  const Array avf = Scalar(3);
  const Array int32Matrix = standalone::OfClass(mxINT32_CLASS, {3, 1});
  struct Case {
    const char* name;
    // Keeps the case's own arrays alive until the calls in the loop below; the inputs are passed
    // as plain pointers.
    std::vector<Array> owned;  // whatever the case builds
    // Indices into owned; -1 a good matrix, -2 the scalar 1, -3 the scalar 3,
    // -4 an int32 matrix.
    std::vector<int> inputs;
    std::string message;  // the error's text
  };
  // Resolves an index from Case::inputs. Indices from 0 up refer to the case's own arrays, so the
  // shared arrays take the negative ones.
  auto pick = [&](const Case& c, int index) -> const mxArray* {
    if (index == -1) return good.get();
    if (index == -2) return one.get();
    if (index == -3) return avf.get();
    if (index == -4) return int32Matrix.get();
    return c.owned[static_cast<size_t>(index)].get();
  };
  std::vector<Case> cases;
  auto add = [&cases](const char* name, Array array, std::vector<int> inputs,
                      std::string message) {
    // The array is moved in after construction, because a braced list for the vector would copy
    // its elements.
    Case c{name, {}, std::move(inputs), std::move(message)};
    c.owned.push_back(std::move(array));
    cases.push_back(std::move(c));
  };
  // There are two texts for a bad scalar: this one for a value that does not fit an int32, the
  // next for an array of the wrong class or with no elements.
  const char* notInt =
      " must be a number that truncates to a signed 32-bit integer (-2147483648 to "
      "2147483647); got ";
  const char* notScalar = " must be a real numeric or logical scalar; got ";
  const std::string notDouble = "input 1 (the data matrix) must be a real double matrix";
  const std::string usage =
      "there must be at least 4 inputs, as in Selbrin(data, k, algorithm, logSwitch); got ";
  // The array handed over here is an empty placeholder: no index of this case or the next refers
  // to it.
  add("three inputs", Array(), {-1, -2, -3}, usage + "3: input 4 (the log switch) is missing");
  add("no inputs", Array(), {},
      usage + "none: inputs 1 (the data matrix), 2 (k), 3 (the algorithm number) and 4 (the log "
              "switch) are missing");
  // The indices read: the case's own matrix, k = 1, algorithm 3, log switch 1. Everything but the
  // matrix is valid, so the error can only come from the matrix.
  add("int32 matrix", standalone::OfClass(mxINT32_CLASS, {3, 1}), {0, -2, -3, -2},
      notDouble + "; got a 3x1 int32 matrix. Convert it with double(X).");
  add("logical matrix", standalone::OfClass(mxLOGICAL_CLASS, {3, 1}), {0, -2, -3, -2},
      notDouble + "; got a 3x1 logical matrix. Convert it with double(X).");
  add("cell", standalone::OfClass(mxCELL_CLASS, {1, 1}), {0, -2, -3, -2},
      notDouble + "; got a 1x1 cell array. A cell array of numbers converts with cell2mat(X).");
  add("complex matrix", standalone::OfClass(mxDOUBLE_CLASS, {3, 1}, mxCOMPLEX), {0, -2, -3, -2},
      notDouble + "; got a 3x1 complex double matrix. Keep the real part with real(X).");
  add("sparse matrix", standalone::SparseDouble(3, 1), {0, -2, -3, -2},
      notDouble + " (full, not sparse); got a 3x1 sparse double matrix. Convert it with full(X).");
  add("3-D matrix", standalone::OfClass(mxDOUBLE_CLASS, {3, 1, 2}), {0, -2, -3, -2},
      "input 1 (the data matrix) must be a 2-D matrix (one row per record, one column per "
      "attribute); got a 3x1x2 double array");
  // Rows and columns are counted from 1 in the message: inf is the second of the two entries, so
  // it is at row 2.
  add("entry +Inf", Matrix(2, 1, {1, inf}), {0, -2, -3, -2},
      "input 1 (the data matrix) holds inf at row 2, column 1; entries must truncate to integers "
      "from -2147483647 to 2147483647 (NaN is a category of its own)");
  add("k NaN", Scalar(std::nan("")), {-1, 0, -3, -2}, std::string("input 2 (k)") + notInt + "NaN");
  add("k +Inf", Scalar(inf), {-1, 0, -3, -2}, std::string("input 2 (k)") + notInt + "Inf");
  // 2147483648 is one above the largest int32, so it is the smallest whole number that is refused
  // at the upper end.
  add("k 2^31", Scalar(2147483648.0), {-1, 0, -3, -2},
      std::string("input 2 (k)") + notInt + "2147483648");
  add("k empty", standalone::OfClass(mxDOUBLE_CLASS, {0, 0}), {-1, 0, -3, -2},
      std::string("input 2 (k)") + notScalar + "an empty 0x0 double matrix");
  add("k complex", standalone::OfClass(mxDOUBLE_CLASS, {1, 1}, mxCOMPLEX), {-1, 0, -3, -2},
      std::string("input 2 (k)") + notScalar +
          "a 1x1 complex double matrix. Keep the real part with real(X).");
  add("k text", standalone::Text("2"), {-1, 0, -3, -2},
      std::string("input 2 (k)") + notScalar +
          "a 1x1 char array. Convert text with str2double(X).");
  add("algorithm -Inf", Scalar(-inf), {-1, -2, 0, -2},
      std::string("input 3 (the algorithm number)") + notInt + "-Inf");
  add("algorithm cell", standalone::OfClass(mxCELL_CLASS, {1, 1}), {-1, -2, 0, -2},
      std::string("input 3 (the algorithm number)") + notScalar + "a 1x1 cell array");
  add("log switch NaN", Scalar(std::nan("")), {-1, -2, -3, 0},
      std::string("input 4 (the log switch)") + notInt + "NaN");
  // A logical array is an accepted class, so this case fails only because there is no first
  // element to read.
  add("log switch empty", standalone::OfClass(mxLOGICAL_CLASS, {1, 0}), {-1, -2, -3, 0},
      std::string("input 4 (the log switch)") + notScalar + "an empty 1x0 logical matrix");
  // The scalars are read before the matrix is checked.
  add("bad k and bad matrix", Scalar(inf), {-4, 0, -3, -2},
      std::string("input 2 (k)") + notInt + "Inf");

  selbrintest::ScratchFolder folder;  // a log must not appear either
  for (const Case& c : cases) {
    std::vector<const mxArray*> inputs;
    for (const int index : c.inputs) inputs.push_back(pick(c, index));
    // Asks for three outputs, and the cases with a valid algorithm number use 3, so an output
    // stored before the error would be counted below.
    const CallResult result = standalone::Call(mexFunction, 3, inputs);
    ExpectClean(result, c.name);
    // The reason is the error's text under Selbrin's identifier; nothing is
    // printed.
    EXPECT_TRUE(result.failed) << c.name;
    EXPECT_EQ(result.errorMessage, c.message) << c.name;
    EXPECT_EQ(result.errorIdentifier, "Selbrin:badInput") << c.name;
    EXPECT_EQ(result.printed, "") << c.name;
    EXPECT_EQ(StoredOutputs(result), 0) << c.name;
  }
  // Wherever the log switch is valid it is 1, so a detector that started in spite of the bad input
  // could have left a log here.
  EXPECT_TRUE(folder.Files().empty());
}

// A k outside 0 to N is not a host error: the call succeeds, prints one line and stores its usual
// number of outputs, filled with zeros.
TEST(SelbrinGateway, KOutsideZeroToNIsReportedAndGivesZeroOutputs) {
  selbrintest::ScratchFolder folder;
  // Three records of two attributes, row by row: (1, 1), (2, 2) and (1, 2). With N = 3, the k of 4
  // below is the first value above the range.
  const Array data = Matrix(3, 2, {1, 1, 2, 2, 1, 2});
  const Array logOn = Scalar(1);
  struct Case {
    double k;
    const char* printed;
  };
  // -2147483648 is the lowest int32, so it passes the scalar read and is refused by the range
  // check instead, with its digits intact in the message.
  const Case cases[] = {
      {4, "Selbrin: input 2 (k) must be between 0 and N (N = 3), got 4; nothing was computed\n"},
      {-1, "Selbrin: input 2 (k) must be between 0 and N (N = 3), got -1; nothing was computed\n"},
      {-2147483648.0,
       "Selbrin: input 2 (k) must be between 0 and N (N = 3), got -2147483648; nothing was "
       "computed\n"},
  };
  for (const Case& c : cases) {
    for (const double algorithm : {1.0, 2.0, 3.0}) {
      const std::string what =
          "k " + std::to_string(c.k) + ", algorithm " + std::to_string(algorithm);
      const Array k = Scalar(c.k);
      const Array method = Scalar(algorithm);
      const CallResult result = Selbrin(3, {data.get(), k.get(), method.get(), logOn.get()});
      ExpectClean(result, what);
      ASSERT_FALSE(result.failed) << what;
      EXPECT_EQ(result.printed, c.printed) << what;
      EXPECT_EQ(result.outputs[0].Values(), (std::vector<double>{0, 0, 0})) << what;
      // The detector was entered and measured its time before it refused, so the time need not be
      // exactly 0.
      EXPECT_GE(result.outputs[1].Scalar(), 0.0) << what;
      EXPECT_EQ(StoredOutputs(result), algorithm == 3.0 ? 3 : 2) << what;
      if (algorithm == 3.0) {
        EXPECT_EQ(result.outputs[2].Values(), (std::vector<double>{0, 0, 0})) << what;
      }
    }
  }
  // No method ran, so no log either. And a k out of range for an algorithm
  // that selects nothing is no refusal.
  EXPECT_TRUE(folder.Files().empty());
  // 9 is above N = 3, but number 7 has no detector, and the range of k is checked by the
  // detectors. So nothing is printed.
  const Array k = Scalar(9);
  const Array nothing = Scalar(7);
  const CallResult result = Selbrin(2, {data.get(), k.get(), nothing.get(), logOn.get()});
  EXPECT_EQ(result.printed, "");
}

// Runs each switch value with each of the three algorithms. A log is expected only when the value
// truncates to exactly 1 and the method is greedy or AVF.
TEST(SelbrinGateway, TheLogSwitchAndWhichAlgorithmsWriteALog) {
  selbrintest::ScratchFolder folder;
  const Array data = Matrix(3, 1, {1, 1, 2});
  const Array k = Scalar(1);
  struct Case {
    const char* name;
    Array logSwitch;
    bool on;
  };
  // The switch is not a truth value: 2 and -1 are nonzero and still leave the log off. 1.7
  // truncates to 1 and turns it on, while 0.9 truncates to 0.
  Case cases[] = {
      {"1", Scalar(1), true},
      {"1.7", Scalar(1.7), true},
      {"logical true", standalone::Logical(true), true},
      {"int32 1", standalone::Int32(1), true},
      {"2", Scalar(2), false},
      {"0.9", Scalar(0.9), false},
      {"-1", Scalar(-1), false},
      {"0", Scalar(0), false},
      {"logical false", standalone::Logical(false), false},
  };
  struct Method {
    double number;
    const char* word;  // nullptr: never logs
  };
  // The word is the start of the log's file name, with the space that follows it.
  const Method methods[] = {{1, nullptr}, {2, "greedy "}, {3, "avf "}};
  for (Case& c : cases) {
    for (const Method& method : methods) {
      const std::string what =
          std::string(c.name) + ", algorithm " + std::to_string(static_cast<int>(method.number));
      // A log left by the previous round would be counted as this call's, so the folder is emptied
      // before each call.
      folder.Clear();
      const Array algorithm = Scalar(method.number);
      const CallResult result =
          Selbrin(2, {data.get(), k.get(), algorithm.get(), c.logSwitch.get()});
      ExpectClean(result, what);
      ASSERT_FALSE(result.failed) << what;
      EXPECT_EQ(result.printed, "") << what;
      const std::vector<std::string> files = folder.Files();
      if (c.on && method.word != nullptr) {
        // Has to stop the test on a mismatch, since files[0] is read next.
        ASSERT_EQ(files.size(), 1u) << what;
        EXPECT_TRUE(selbrintest::IsRunLogName(files[0], method.word)) << what << ": " << files[0];
        EXPECT_NE(selbrintest::Slurp(files[0]), "") << what;
      } else {
        EXPECT_TRUE(files.empty()) << what;
      }
    }
  }
}

TEST(SelbrinGateway, ALogThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
  selbrintest::ScratchFolder folder;
  // A current folder that no longer exists: no file can be created in it,
  // also for root.
#if defined(_WIN32)
  GTEST_SKIP() << "Windows cannot remove the current folder";
#endif
  // Declared after the scratch folder, so it is destroyed before it.
  korvath_test::RemovedFolder removed;
  const Array data = Matrix(3, 1, {1, 1, 2});
  const Array k = Scalar(1);
  const Array greedy = Scalar(2);
  const Array logOn = Scalar(1);
  const CallResult result = Selbrin(2, {data.get(), k.get(), greedy.get(), logOn.get()});
  ExpectClean(result, "unwritable log");
  ASSERT_FALSE(result.failed);
  // The code 2 occurs once among 1, 1, 2, so greedy with k = 1 flags the last record, just as it
  // would with a log.
  EXPECT_EQ(result.outputs[0].Values(), (std::vector<double>{0, 0, 1}));
  // rfind with position 0 can match only at the start, so this tests a prefix. The rest of the
  // file name up to \".txt\" is left unchecked.
  EXPECT_EQ(result.printed.rfind("Could not create the run log \"greedy ", 0), 0u)
      << result.printed;
  EXPECT_NE(
      result.printed.find(".txt\" (No such file or directory); the run goes on without it.\n"),
      std::string::npos)
      << result.printed;
}

// Tables without rows or without columns are valid input. The outputs keep their shape: 0 x 1
// without rows, and 4 x 1 flags for four records that have no attributes.
TEST(SelbrinGateway, EmptyTables) {
  struct Case {
    const char* name;
    size_t rows, columns;
    double algorithm;
    int stored;
  };
  const Case cases[] = {
      {"no rows, AVF", 0, 3, 3, 3},
      {"no rows, greedy", 0, 3, 2, 2},
      {"no rows, local search", 0, 3, 1, 2},
      {"no columns, local search", 4, 0, 1, 2},
  };
  // With no rows N is 0, and 0 is then the only k in range.
  const Array k = Scalar(0);
  const Array logOff = Scalar(0);
  for (const Case& c : cases) {
    const Array data = standalone::OfClass(mxDOUBLE_CLASS, {c.rows, c.columns});
    const Array algorithm = Scalar(c.algorithm);
    const CallResult result = Selbrin(3, {data.get(), k.get(), algorithm.get(), logOff.get()});
    ExpectClean(result, c.name);
    ASSERT_FALSE(result.failed) << c.name;
    EXPECT_EQ(StoredOutputs(result), c.stored) << c.name;
    EXPECT_EQ(result.outputs[0].rows(), c.rows) << c.name;
    EXPECT_EQ(result.outputs[0].columns(), 1u) << c.name;
    if (c.stored == 3) {
      EXPECT_EQ(result.outputs[2].rows(), c.rows) << c.name;
    }
  }
}

// mexFunction with the failure injection confined to the call itself (the
// host's own bookkeeping after the call allocates too).
void InjectedEntry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // Switches both injections off however mexFunction is left, by a return or by an exception. An
  // injection that is still armed, because the call made fewer than n allocations, would otherwise
  // hit the host's own work.
  struct Disarm {
    ~Disarm() {
      standalone::FailAllocationAt(0);
      standalone::ThrowAtAllocation(0);
    }
  } disarm;
  mexFunction(nlhs, plhs, nrhs, prhs);
}

// Sweeps the point of failure: n = 1 fails the first allocation of the call, n = 2 the second, and
// so on. A call that makes m allocations fails m times and completes at n = m + 1. Each point is
// tried twice, once as memory running out and once as an exception.
TEST(SelbrinGateway, FailuresInsideTheRunAreRaisedAfterEverythingIsReleased) {
  selbrintest::ScratchFolder folder;
  std::vector<double> rows;
  // Fills 40 records of 3 attributes, row by row, with codes from 0 to 3; for i = 6 the value is
  // (42 + 1) % 4 = 3. The third column is then overwritten with 0, 100000 and so on up to 3900000.
  for (int i = 0; i < 40 * 3; ++i) rows.push_back((i * 7 + i / 5) % 4);
  // A wide range of codes in the last column: its table is hashed and grows.
  for (int i = 0; i < 40; ++i) rows[static_cast<size_t>(i) * 3 + 2] = i * 100000.0;
  const Array data = Matrix(40, 3, rows);
  const Array k = Scalar(3);
  const Array logOn = Scalar(1);
  for (const double number : {1.0, 2.0, 3.0}) {
    const Array algorithm = Scalar(number);
    const std::vector<const mxArray*> inputs = {data.get(), k.get(), algorithm.get(), logOn.get()};
    // Fail each allocation of the call in turn until the call needs no more.
    bool completed = false;
    int failedAllocations = 0;
    // The bound ends the sweep if the call never succeeds; completed then stays false and the
    // check after the loop reports it.
    for (uint64_t n = 1; !completed && n < 500; ++n) {
      const std::string what = "algorithm " + std::to_string(static_cast<int>(number)) +
                               ", allocation " + std::to_string(n);
      standalone::FailAllocationAt(n);
      const CallResult outOfMemory = standalone::Call(InjectedEntry, 3, inputs);
      ExpectClean(outOfMemory, what);
      if (outOfMemory.failed) {
        ++failedAllocations;
        EXPECT_EQ(outOfMemory.errorMessage, "out of memory") << what;
        // No output may be set even if the failure comes late, when earlier outputs may already
        // have been created.
        EXPECT_EQ(StoredOutputs(outOfMemory), 0) << what;
      } else {
        completed = true;
      }

      standalone::ThrowAtAllocation(n);
      const CallResult thrown = standalone::Call(InjectedEntry, 3, inputs);
      ExpectClean(thrown, what + " (throws)");
      // Both kinds of injection count the same allocations, so for the same n they must either
      // both strike or both find the call already done.
      EXPECT_EQ(thrown.failed, outOfMemory.failed) << what;
      if (thrown.failed) {
        // The exception's own text must reach the host error, unlike the fixed text for memory
        // running out.
        EXPECT_EQ(thrown.errorMessage, "injected failure in the host allocator") << what;
      }
      // The log switch is on, so a run may leave a log behind; it is removed before the next
      // round.
      folder.Clear();
    }
    EXPECT_TRUE(completed) << number;
    // Guards against a sweep that tests nothing: if the injection did not take effect, the first
    // call would complete and the count would stay 0.
    EXPECT_GE(failedAllocations, 4) << number;
  }
}

TEST(SelbrinGateway, CallsAreIndependent) {
  // The same call twice gives the same answer; nothing is kept between
  // calls.
  const Array data = Matrix(6, 2, {1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 7, 7});
  const Array k = Scalar(2);
  const Array logOff = Scalar(0);
  for (const double number : {1.0, 2.0, 3.0}) {
    const Array algorithm = Scalar(number);
    const CallResult first = Selbrin(3, {data.get(), k.get(), algorithm.get(), logOff.get()});
    const CallResult second = Selbrin(3, {data.get(), k.get(), algorithm.get(), logOff.get()});
    ExpectClean(first, "first");
    ExpectClean(second, "second");
    // Only the flags are compared, because the elapsed time may differ between two equal runs.
    EXPECT_EQ(first.outputs[0].Values(), second.outputs[0].Values()) << number;
  }
}

}  // namespace
