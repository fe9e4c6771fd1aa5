// The Korvath call contract, through mexFunction on the standalone host:
// inputs, outputs, console texts, host errors, refusals and run-log files.
#include "mex/korvath_gateway.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "host/mex_api.h"
#include "host/standalone/standalone_host.h"
#include "tests/support/removed_folder.h"
#include "itemsets/gateway/korvath_test_support.h"
#include "itemsets/mining/apriori_miner.h"
#include "runlog/run_log.h"

namespace {

using korvath_test::FilesStartingWith;
using korvath_test::ReadFile;
using korvath_test::ScratchFolder;
using korvath_test::StdoutCapture;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The inputs of one call; they own their arrays.
struct Inputs {
  std::vector<standalone::Array> arrays;
  // The pointers borrow from `arrays`, so the Inputs object has to outlive the host call that is
  // given them. Their order is the positional order of the call's inputs.
  std::vector<const mxArray*> Pointers() const {
    std::vector<const mxArray*> pointers;
    for (const standalone::Array& array : arrays) pointers.push_back(array.get());
    return pointers;
  }
};

// The order of the pushes is the contract: element 0 becomes input 1, and so on to input 5. This
// overload takes ready-made arrays so that a test can pass a wrong class or shape; the one below
// wraps plain numbers and forwards here.
Inputs Korvath(standalone::Array matrix, standalone::Array support, standalone::Array k,
               standalone::Array algorithm, standalone::Array log) {
  Inputs inputs;
  inputs.arrays.push_back(std::move(matrix));
  inputs.arrays.push_back(std::move(support));
  inputs.arrays.push_back(std::move(k));
  inputs.arrays.push_back(std::move(algorithm));
  inputs.arrays.push_back(std::move(log));
  return inputs;
}

Inputs Korvath(standalone::Array matrix, double support, double k, double algorithm, double log) {
  return Korvath(std::move(matrix), standalone::Scalar(support), standalone::Scalar(k),
                 standalone::Scalar(algorithm), standalone::Scalar(log));
}

// The worked examples: FPOF's four records over a = 1, b = 2, and Otey's
// four records of three attributes.
standalone::Array FpofExample() { return standalone::Matrix(4, 2, {1, 2, 1, 2, 1, 0, 0, 0}); }
// Cells are listed row by row, so the records are {1,2,3}, {1,2}, {1,2} and {4,5,6}; a 0 stands
// for no item.
standalone::Array OteyExample() {
  return standalone::Matrix(4, 3, {1, 2, 3, 1, 2, 0, 1, 2, 0, 4, 5, 6});
}

// Each test runs in its own folder; the miner's progress lines are kept
// apart from the test's own output.
class KorvathCall : public ::testing::Test {
 protected:
  // One call through mexFunction; the n-th allocation inside it fails
  // (failAt) or throws (throwAt) when given.
  standalone::CallResult Call(const Inputs& inputs, int nlhs = 3, uint64_t failAt = 0,
                              uint64_t throwAt = 0) {
    // Built before the failure is armed, and kept in a local so that the list lasts through the
    // call.
    const std::vector<const mxArray*> pointers = inputs.Pointers();
    StdoutCapture capture;
    // Both injections are armed right before the call and disarmed right after it; left armed,
    // they could hit a later call. A 0 injects nothing, which is why the defaults run normally.
    standalone::FailAllocationAt(failAt);
    standalone::ThrowAtAllocation(throwAt);
    standalone::CallResult result = standalone::Call(mexFunction, nlhs, pointers);
    standalone::FailAllocationAt(0);
    standalone::ThrowAtAllocation(0);
    // Appends rather than replaces, so `progress` is a running total over a test's calls. A test
    // that wants to know whether one particular call mined compares it with a copy taken
    // beforehand.
    progress += capture.Text();
    return result;
  }

  ScratchFolder folder;
  std::string progress;  // what the calls wrote to standard output
};

// Used after failed calls as well as successful ones, because an error exit has to release what it
// allocated just as a normal return does.
void ExpectCleanCall(const standalone::CallResult& result, const std::string& name) {
  EXPECT_EQ(result.leakedBlocks, 0) << name;
  EXPECT_FALSE(result.outputOverrun) << name;
}

TEST_F(KorvathCall, BadCallsRaiseTheHostErrorNamingTheInputWithNoOutput) {
  struct Case {
    const char* name;
    Inputs inputs;
    // Holds the message with a closing newline, which the check below makes up for by adding one
    // to the error text before comparing.
    std::string printed;
  };
  const std::string notInt =
      " must be a number that truncates to a signed 32-bit integer "
      "(-2147483648 to 2147483647); got ";
  const std::string usage =
      "there must be at least 5 inputs, as in Korvath(data, minimumSupport, k, algorithm, "
      "logSwitch); got ";
  const std::string notDouble = "input 1 (the data matrix) must be a real double matrix";
  const std::string badSupport =
      "input 2 (the minimum support) must be a fraction of the transactions between 0 and 1 "
      "(0.2 for 20 %); got ";
  std::vector<Case> cases;
  {
    // Dropping the last array leaves four inputs, so the message must name input 5 as the missing
    // one.
    Inputs four = Korvath(FpofExample(), 0.5, 1, 1, 0);
    four.arrays.pop_back();
    cases.push_back(
        {"four inputs", std::move(four), usage + "4: input 5 (the log switch) is missing\n"});
  }
  cases.push_back({"no inputs", Inputs{},
                   usage + "none: inputs 1 (the data matrix), 2 (the minimum support), 3 (k), 4 "
                           "(the algorithm number) and 5 (the log switch) are missing\n"});
  // Keeps the matrix valid and varies only the scalars, so that a refusal can come from nothing
  // but the scalar under test.
  auto scalars = [](standalone::Array support, standalone::Array k, standalone::Array algorithm,
                    standalone::Array log) {
    return Korvath(FpofExample(), std::move(support), std::move(k), std::move(algorithm),
                   std::move(log));
  };
  using standalone::Scalar;
  cases.push_back(
      {"empty support",
       scalars(standalone::OfClass(mxDOUBLE_CLASS, {0, 0}), Scalar(1), Scalar(1), Scalar(0)),
       "input 2 (the minimum support) must be a real numeric or logical scalar; got an empty "
       "0x0 double matrix\n"});
  cases.push_back({"complex support",
                   scalars(standalone::OfClass(mxDOUBLE_CLASS, {1, 1}, mxCOMPLEX), Scalar(1),
                           Scalar(1), Scalar(0)),
                   "input 2 (the minimum support) must be a real numeric or logical scalar; got "
                   "a 1x1 complex double matrix. Keep the real part with real(X).\n"});
  cases.push_back({"text support",
                   scalars(standalone::Text("0.5"), Scalar(1), Scalar(1), Scalar(0)),
                   "input 2 (the minimum support) must be a real numeric or logical scalar; got "
                   "a 1x3 char array. Convert text with str2double(X).\n"});
  cases.push_back({"NaN support", scalars(Scalar(kNaN), Scalar(1), Scalar(1), Scalar(0)),
                   badSupport + "NaN\n"});
  // Algorithm 3 takes the gateway's last branch, where no detector is there to check the support;
  // the refusal must come from the check made in that branch itself.
  cases.push_back({"support 20, algorithm that runs nothing",
                   scalars(Scalar(20), Scalar(1), Scalar(3), Scalar(0)), badSupport + "20\n"});
  cases.push_back({"NaN k", scalars(Scalar(0.5), Scalar(kNaN), Scalar(1), Scalar(0)),
                   "input 3 (k)" + notInt + "NaN\n"});
  // 2147483648 is one past the largest signed 32-bit integer, the smallest whole number that has
  // to be refused.
  cases.push_back({"k of 2^31", scalars(Scalar(0.5), Scalar(2147483648.0), Scalar(1), Scalar(0)),
                   "input 3 (k)" + notInt + "2147483648\n"});
  cases.push_back({"infinite algorithm", scalars(Scalar(0.5), Scalar(1), Scalar(kInf), Scalar(0)),
                   "input 4 (the algorithm number)" + notInt + "Inf\n"});
  cases.push_back({"huge log switch", scalars(Scalar(0.5), Scalar(1), Scalar(1), Scalar(-1e10)),
                   "input 5 (the log switch)" + notInt + "-10000000000\n"});
  cases.push_back({"int32 matrix",
                   Korvath(standalone::OfClass(mxINT32_CLASS, {3, 4}), 0.5, 1, 1, 1),
                   notDouble + "; got a 3x4 int32 matrix. Convert it with double(X).\n"});
  cases.push_back({"logical matrix",
                   Korvath(standalone::OfClass(mxLOGICAL_CLASS, {4, 2}), 0.5, 1, 1, 1),
                   notDouble + "; got a 4x2 logical matrix. Convert it with double(X).\n"});
  cases.push_back({"complex matrix",
                   Korvath(standalone::OfClass(mxDOUBLE_CLASS, {4, 2}, mxCOMPLEX), 0.5, 1, 1, 1),
                   notDouble + "; got a 4x2 complex double matrix. Keep the real part with "
                               "real(X).\n"});
  cases.push_back({"sparse matrix", Korvath(standalone::SparseDouble(4, 2), 0.5, 1, 1, 1),
                   notDouble + " (full, not sparse); got a 4x2 sparse double matrix. Convert it "
                               "with full(X).\n"});
  // The four cells fill a 2 x 2 matrix row by row, so the last one is row 2, column 2: the message
  // counts rows and columns from 1.
  cases.push_back({"entry of 2^31",
                   Korvath(standalone::Matrix(2, 2, {1, 2, 3, 2147483648.0}), 0.5, 1, 1, 1),
                   "input 1 (the data matrix) holds 2147483648 at row 2, column 2; item values "
                   "must be below 2147483648\n"});
  // The support of 0.5 passes, so the gateway's last branch goes on to the item values and refuses
  // the infinite one there.
  cases.push_back({"infinite entry, algorithm that runs nothing",
                   Korvath(standalone::Matrix(1, 2, {kInf, 1}), 0.5, 1, 3, 1),
                   "input 1 (the data matrix) holds inf at row 1, column 1; item values must be "
                   "below 2147483648\n"});
  // With one row, k = 0 is still smaller than N, so the call is not turned away for its outlier
  // count and the column limit is what refuses it. 67 is the first width past the limit of 66.
  cases.push_back({"Otey on 67 columns",
                   Korvath(standalone::Matrix(1, 67, std::vector<double>(67, 1.0)), 0.5, 0, 2, 1),
                   "the Otey score counts the subsets of all the matrix's columns, which pass "
                   "64 bits beyond 66 columns; input 1 (the data matrix) has 67. A basket table "
                   "can be handed over as rows of item numbers packed to the left (as many "
                   "columns as the longest basket); or use FPOF or AVF\n"});

  for (const Case& c : cases) {
    const standalone::CallResult result = Call(c.inputs);
    // The reason is the error's text under Korvath's identifier; nothing is
    // printed.
    EXPECT_TRUE(result.failed) << c.name;
    EXPECT_EQ(result.errorMessage + "\n", c.printed) << c.name;
    EXPECT_EQ(result.errorIdentifier, "Korvath:badInput") << c.name;
    EXPECT_EQ(result.printed, "") << c.name;
    // An output slot converts to false while it holds no array; after a refusal none of them may
    // hold one.
    for (const standalone::Array& output : result.outputs) EXPECT_FALSE(output) << c.name;
    ExpectCleanCall(result, c.name);
  }
  // The matrix cases ask for a log with a switch of 1, so this also shows that a refused call
  // creates no log file, and not merely that none was asked for.
  EXPECT_TRUE(FilesStartingWith("fim").empty());
  EXPECT_EQ(progress, "");  // refused before any mining
}

// The log name for some second between `from` and `to`, or "" when the
// name is none of them.
bool NamedForATimeBetween(const std::string& name, const char* word, std::time_t from,
                          std::time_t to) {
  // Log names carry the time to the second, and the clock may tick during the call. Trying each
  // second from `from` to `to`, both included, accepts any moment within the call without fixing
  // one.
  for (std::time_t when = from; when <= to; ++when) {
    char expected[96];
    RunLogFileName(word, when, expected, sizeof expected);
    if (name == expected) return true;
  }
  return false;
}

TEST_F(KorvathCall, FpofReturnsFlagsTimeAndScoresAndWritesItsTrace) {
  const std::time_t before = std::time(nullptr);
  // With support 0.5 the frequent itemsets are {2}, {1} and {2,1}, held by 2, 3 and 2 of the four
  // records. k = 1 flags the single lowest score, that of the empty fourth record.
  const standalone::CallResult result = Call(Korvath(FpofExample(), 0.5, 1, 1, 1));
  const std::time_t after = std::time(nullptr);
  ASSERT_FALSE(result.failed) << result.printed;
  ExpectCleanCall(result, "FPOF");
  EXPECT_EQ(result.printed, "");
  ASSERT_EQ(result.outputs.size(), 3u);
  EXPECT_EQ(result.outputs[0].Values(), (std::vector<double>{0, 0, 0, 1}));
  EXPECT_EQ(result.outputs[0].columns(), 1u);
  // The time differs from run to run, so only its being finite and not negative can be checked.
  const double time = result.outputs[1].Scalar();
  EXPECT_TRUE(std::isfinite(time) && time >= 0) << time;
  // A record's score is the sum of the supports of the frequent itemsets it contains, divided by
  // the number of frequent itemsets. Records 1 and 2 contain all three: 0.5 + 0.75 + 0.5 = 1.75,
  // and 1.75 / 3 = 0.583333. Record 3 contains only {1}, which gives 0.75 / 3 = 0.25. The supports
  // are taken over all 4 rows, the empty one included.
  double both = 0.0;
  both += 2.0 / 4.0;
  both += 3.0 / 4.0;
  both += 2.0 / 4.0;
  EXPECT_EQ(result.outputs[2].Values(),
            (std::vector<double>{both / 3.0, both / 3.0, 0.75 / 3.0, 0.0}));

  const std::vector<std::string> logs = FilesStartingWith("fim");
  ASSERT_EQ(logs.size(), 1u);
  // The time stands in the name without colons, as in 142530, and the day of the month may be
  // padded with a space. The seconds pattern goes past 59, so a leap second would also match.
  EXPECT_TRUE(std::regex_match(
      logs[0], std::regex("fimFPOF (Mon|Tue|Wed|Thu|Fri|Sat|Sun) "
                          "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] "
                          "[0-2][0-9][0-5][0-9][0-6][0-9] [0-9]{4}\\.txt")))
      << logs[0];
  EXPECT_TRUE(NamedForATimeBetween(logs[0], "fimFPOF ", before, after)) << logs[0];
  // The trace prints the running sum after each itemset found: 0.5, 0.5 + 0.75 = 1.25, 1.25 + 0.5
  // = 1.75. The final line is that sum divided by 3. The first two records are equal, so this
  // block appears twice.
  const std::string both1 =
      "Frequent Itemset Found. FPOF: 0.500000\n"
      "Frequent Itemset Found. FPOF: 1.250000\n"
      "Frequent Itemset Found. FPOF: 1.750000\n"
      "Final FPOF: 0.583333\n\n";
  // clang-format off
  EXPECT_EQ(ReadFile(logs[0]),
            "Frequent Itemsets:\n2,\n1,\n2,1,\n\n"
            "Current Transaction: 1,2,\n\n" + both1 +
            "Current Transaction: 1,2,\n\n" + both1 +
            "Current Transaction: 1,\n\n"
            "Frequent Itemset Not Found.\n"
            "Frequent Itemset Found. FPOF: 0.750000\n"
            "Frequent Itemset Not Found.\n"
            "Final FPOF: 0.250000\n\n"
            "Current Transaction: \n\n"
            "Frequent Itemset Not Found.\n"
            "Frequent Itemset Not Found.\n"
            "Frequent Itemset Not Found.\n"
            "Final FPOF: 0.000000\n\n"
            "Outlier Scores and Flags:"
            "\n0.583333\t\t0\n0.583333\t\t0\n0.250000\t\t0\n0.000000\t\t1");
  // clang-format on

  EXPECT_EQ(progress,
            "\n\nApriori algorithm starting.\n"
            "\nMinimum Frequency = 0.5\n"
            "\nMinimum Confidence = 0\n"
            "\nFinding frequent 1-item sets.\n"
            "Calculating the supports of the 1-item sets.\n"
            "Inserting the 1-item sets into the trie.\n"
            "\nGenerating the 2-item candidates.\n"
            "Finding the support of the 2-item candidates.\n"
            "Pruning infrequent items.\n"
            "\nGenerating the 3-item candidates.\n");
}

TEST_F(KorvathCall, OteyReturnsFlagsTimeAndScoresAndWritesItsTrace) {
  // Items 1 and 2 and the pair {1,2} each occur in 3 of 4 records and are frequent at 0.5. Item 3
  // occurs once and 4, 5 and 6 once each, so none of these is.
  const standalone::CallResult result = Call(Korvath(OteyExample(), 0.5, 1, 2, 1));
  ASSERT_FALSE(result.failed) << result.printed;
  ExpectCleanCall(result, "Otey");
  EXPECT_EQ(result.printed, "");
  EXPECT_EQ(result.outputs[0].Values(), (std::vector<double>{0, 0, 0, 1}));
  // Three columns give 3 subsets of size 1, 3 of size 2 and 1 of size 3. Each frequent itemset a
  // record contains takes one off the count of its size, and each subset left adds 1 / size. {1},
  // {2} and {1,2} leave 1, 2 and 1: 1/1 + 2/2 + 1/3 = 2.333333. Rows 2 and 3 get the same score
  // with only two items, since the counts start from the columns and not from the row's length.
  const double common = 0.0 + 1.0 / 1.0 + 2.0 / 2.0 + 1.0 / 3.0;
  // The last record contains no frequent itemset, so nothing is taken off: 3/1 + 3/2 + 1/3 =
  // 4.833333. It is the highest score, and with k = 1 the flagged one.
  const double none = 0.0 + 3.0 / 1.0 + 3.0 / 2.0 + 1.0 / 3.0;
  EXPECT_EQ(result.outputs[2].Values(), (std::vector<double>{common, common, common, none}));

  const std::vector<std::string> logs = FilesStartingWith("fim");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].compare(0, 8, "fimOtey "), 0) << logs[0];
  // The counts go down as itemsets are found: {1} takes the 1-subsets from 3 to 2, {2} from 2 to
  // 1, and {1,2} takes the 2-subsets from 3 to 2. The counts start afresh for each record, so the
  // same block fits the first three.
  const std::string found =
      "Current Literal: 1,\nFrequent Itemset Found.\nNumber of Combinations: \n"
      "1-Subsets: 2\n2-Subsets: 3\n3-Subsets: 1\n\n"
      "Current Literal: 2,\nFrequent Itemset Found.\nNumber of Combinations: \n"
      "1-Subsets: 1\n2-Subsets: 3\n3-Subsets: 1\n\n"
      "Current Literal: 1,Current Literal: 2,\nFrequent Itemset Found.\n"
      "Number of Combinations: \n1-Subsets: 1\n2-Subsets: 2\n3-Subsets: 1\n\n"
      "\n";
  // clang-format off
  EXPECT_EQ(ReadFile(logs[0]),
            "Frequent Itemsets:\n1,\n2,\n1,2,\n\n"
            "Initial Number of Combinations:\n1-Subsets: 3\n2-Subsets: 3\n3-Subsets: 1\n\n"
            "Current Transaction: 1,2,3,\n\n" + found +
            "Current Transaction: 1,2,\n\n" + found +
            "Current Transaction: 1,2,\n\n" + found +
            "Current Transaction: 4,5,6,\n\n"
            "Current Literal: 1,\nFrequent Itemset Not Found.\n\n"
            "Current Literal: 2,\nFrequent Itemset Not Found.\n\n"
            "Current Literal: 1,\nFrequent Itemset Not Found.\n\n"
            "\n"
            "Outlier Scores and Flags:"
            "\n2.333333\t\t0\n2.333333\t\t0\n2.333333\t\t0\n4.833333\t\t1");
  // clang-format on
}

TEST_F(KorvathCall, StoresOnlyTheOutputsTheHostHasRoomFor) {
  struct Case {
    int nlhs;
    size_t stored;
  };
  // A request for 0 outputs still stores one, and a request for 4 stores only the three that
  // exist, which must leave the fourth slot empty.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 3}}) {
    const standalone::CallResult result = Call(Korvath(FpofExample(), 0.5, 1, 1, 0), c.nlhs);
    const std::string name = "nlhs " + std::to_string(c.nlhs);
    ASSERT_FALSE(result.failed) << name;
    ExpectCleanCall(result, name);
    for (size_t i = 0; i < result.outputs.size(); ++i) {
      EXPECT_EQ(static_cast<bool>(result.outputs[i]), i < c.stored) << name << " slot " << i;
    }
    EXPECT_EQ(result.outputs[0].Values(), (std::vector<double>{0, 0, 0, 1})) << name;
    if (c.stored > 1) {
      EXPECT_EQ(result.outputs[1].rows() * result.outputs[1].columns(), 1u) << name;
    }
    if (c.stored > 2) {
      EXPECT_EQ(result.outputs[2].rows(), 4u) << name;
    }
  }
}

TEST_F(KorvathCall, TheAlgorithmNumberIsTruncatedAndOthersRunNothing) {
  const std::vector<double> fpofScores =
      Call(Korvath(OteyExample(), 0.5, 1, 1, 0)).outputs[2].Values();
  const std::vector<double> oteyScores =
      Call(Korvath(OteyExample(), 0.5, 1, 2, 0)).outputs[2].Values();
  // The two methods must score this table differently, or comparing scores below could not tell
  // which of them ran.
  ASSERT_NE(fpofScores, oteyScores);
  struct Case {
    double algorithm;
    const std::vector<double>* scores;  // null: nothing runs
  };
  // 1.9 and 2.5 tell truncation from rounding: cut off they select methods 1 and 2, while 1.9
  // rounded would select 2. -1.5 becomes -1, which selects none.
  const Case cases[] = {{1.9, &fpofScores}, {2.5, &oteyScores}, {-1.5, nullptr}, {3, nullptr},
                        {0, nullptr},       {-1, nullptr},      {7, nullptr}};
  for (const Case& c : cases) {
    // Taken before the call, so that unchanged progress proves this one call did no mining,
    // whatever the earlier ones wrote.
    const std::string before = progress;
    const standalone::CallResult result = Call(Korvath(OteyExample(), 0.5, 1, c.algorithm, 1));
    const std::string name = "algorithm " + std::to_string(c.algorithm);
    ASSERT_FALSE(result.failed) << name;
    ExpectCleanCall(result, name);
    EXPECT_EQ(result.printed, "") << name;
    if (c.scores != nullptr) {
      EXPECT_EQ(result.outputs[2].Values(), *c.scores) << name;
    } else {
      EXPECT_EQ(result.outputs[0].Values(), std::vector<double>(4, 0.0)) << name;
      // The time is exactly 0 here, not merely small, because no detector ran to measure one.
      EXPECT_EQ(result.outputs[1].Scalar(), 0.0) << name;
      EXPECT_EQ(result.outputs[2].Values(), std::vector<double>(4, 0.0)) << name;
      EXPECT_EQ(progress, before) << name << ": the miner ran";
    }
  }
  // Only the two runs with the log on wrote one.
  EXPECT_EQ(FilesStartingWith("fim").size(), 2u);
}

TEST_F(KorvathCall, TheLogIsWrittenWhenTheSwitchTruncatesToOne) {
  struct Case {
    const char* name;
    // A maker and not an array: each case is called once per algorithm and the call's inputs take
    // over the array they are given, so each round needs a new one.
    standalone::Array (*logSwitch)();
    bool logs;
  };
  const Case cases[] = {
      {"1", [] { return standalone::Scalar(1); }, true},
      {"1.7", [] { return standalone::Scalar(1.7); }, true},
      {"true", [] { return standalone::Logical(true); }, true},
      {"int32 1", [] { return standalone::Int32(1); }, true},
      {"2", [] { return standalone::Scalar(2); }, false},
      {"0.9", [] { return standalone::Scalar(0.9); }, false},
      {"-1", [] { return standalone::Scalar(-1); }, false},
      {"0", [] { return standalone::Scalar(0); }, false},
      {"false", [] { return standalone::Logical(false); }, false},
  };
  for (const Case& c : cases) {
    for (double algorithm : {1.0, 2.0}) {
      // A folder for each round keeps the file counts apart. Log names are exact only to the
      // second, so two quick runs of one method in a shared folder could land on the same name.
      ScratchFolder own;
      const standalone::CallResult result =
          Call(Korvath(FpofExample(), standalone::Scalar(0.5), standalone::Scalar(1),
                       standalone::Scalar(algorithm), c.logSwitch()));
      const std::string name = std::string(c.name) + " algorithm " + std::to_string(algorithm);
      ASSERT_FALSE(result.failed) << name;
      // The first count shows that the chosen method wrote its own log, the second that no other
      // run log appeared beside it.
      EXPECT_EQ(FilesStartingWith(algorithm == 1 ? "fimFPOF " : "fimOtey ").size(),
                c.logs ? 1u : 0u)
          << name;
      EXPECT_EQ(FilesStartingWith("fim").size(), c.logs ? 1u : 0u) << name;
    }
  }
}

TEST_F(KorvathCall, KNotSmallerThanNPrintsErrorAndReturnsZerosWithoutALog) {
  for (double algorithm : {1.0, 2.0}) {
    // The example has 4 records, so k = 4 is the smallest refused value and 9 lies well past it.
    for (double k : {4.0, 9.0}) {
      const std::string before = progress;
      const standalone::CallResult result = Call(Korvath(FpofExample(), 0.5, k, algorithm, 1));
      const std::string name = "algorithm " + std::to_string(algorithm) + " k " + std::to_string(k);
      ASSERT_FALSE(result.failed) << name;
      ExpectCleanCall(result, name);
      EXPECT_EQ(result.printed, "error") << name;
      EXPECT_EQ(result.outputs[0].Values(), std::vector<double>(4, 0.0)) << name;
      EXPECT_EQ(result.outputs[2].Values(), std::vector<double>(4, 0.0)) << name;
      // Unlike a call with an unknown algorithm number, this one enters a detector, which may
      // report a time above 0; so the test asks only for one that is not negative.
      EXPECT_GE(result.outputs[1].Scalar(), 0.0) << name;
      EXPECT_EQ(progress, before) << name << ": the miner ran";
    }
  }
  EXPECT_TRUE(FilesStartingWith("fim").empty());
}

TEST_F(KorvathCall, AMatrixWithoutRowsGivesEmptyColumns) {
  for (double algorithm : {1.0, 2.0}) {
    // With N = 0, only a negative k is smaller than N, so -1 is what lets the method run on an
    // empty table.
    const standalone::CallResult ran =
        Call(Korvath(standalone::OfClass(mxDOUBLE_CLASS, {0, 3}), 0.5, -1, algorithm, 0));
    ASSERT_FALSE(ran.failed);
    ExpectCleanCall(ran, "k = -1");
    EXPECT_EQ(ran.printed, "");
    EXPECT_EQ(ran.outputs[0].rows(), 0u);
    EXPECT_EQ(ran.outputs[0].columns(), 1u);
    EXPECT_EQ(ran.outputs[1].rows(), 1u);
    EXPECT_EQ(ran.outputs[2].rows(), 0u);
    EXPECT_EQ(ran.outputs[2].columns(), 1u);
    // k = 0 is not smaller than N = 0 and is refused, yet the flags still come back as an empty
    // column.
    const standalone::CallResult refused =
        Call(Korvath(standalone::OfClass(mxDOUBLE_CLASS, {0, 3}), 0.5, 0, algorithm, 0));
    EXPECT_EQ(refused.printed, "error");
    EXPECT_EQ(refused.outputs[0].rows(), 0u);
  }
}

TEST_F(KorvathCall, ALogThatCannotBeCreatedIsReportedAndTheResultsStillReturned) {
  // A current folder that no longer exists: no file can be created in it,
  // also for root.
#if defined(_WIN32)
  GTEST_SKIP() << "Windows cannot remove the current folder";
#endif
  korvath_test::RemovedFolder removed;
  // The failed log must not turn into a host error: the notice goes to the host console, and the
  // flags and scores are the same as with a log.
  const standalone::CallResult fpof = Call(Korvath(FpofExample(), 0.5, 1, 1, 1));
  ASSERT_FALSE(fpof.failed);
  ExpectCleanCall(fpof, "FPOF");
  EXPECT_TRUE(std::regex_match(
      fpof.printed, std::regex("Could not create the run log \"fimFPOF [^\"]+\\.txt\" \\(No such "
                               "file or directory\\); the run goes on without it\\.\n")))
      << fpof.printed;
  EXPECT_EQ(fpof.outputs[0].Values(), (std::vector<double>{0, 0, 0, 1}));
  EXPECT_EQ(fpof.outputs[2].Values()[2], 0.75 / 3.0);

  const standalone::CallResult otey = Call(Korvath(OteyExample(), 0.5, 1, 2, 1));
  ASSERT_FALSE(otey.failed);
  ExpectCleanCall(otey, "Otey");
  // 37 is the length of the compared text, up to and including "fimOtey". The rest of the message
  // holds the time of the run and is left out.
  EXPECT_EQ(otey.printed.compare(0, 37, "Could not create the run log \"fimOtey"), 0)
      << otey.printed;
  EXPECT_EQ(otey.outputs[0].Values(), (std::vector<double>{0, 0, 0, 1}));
}

// The allocation requests one call of mexFunction makes.
uint64_t entryRequests = 0;
// It has the signature of mexFunction so that the host can call it in its place; that leaves no
// return value for the count, which goes out through the global. Taking the difference leaves out
// requests made before the entry.
void CountingEntry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const uint64_t first = standalone::AllocationRequests();
  mexFunction(nlhs, plhs, nrhs, prhs);
  entryRequests = standalone::AllocationRequests() - first;
}

TEST_F(KorvathCall, EveryFailedAllocationEndsTheCallWithAHostErrorAndNothingLeft) {
  // Allocation failures and foreign exceptions at each allocation a call
  // makes, with the log on so that an open log is in play.
  for (double algorithm : {1.0, 2.0}) {
    const Inputs inputs =
        Korvath(algorithm == 1 ? FpofExample() : OteyExample(), 0.5, 1, algorithm, 1);
    {
      const std::vector<const mxArray*> pointers = inputs.Pointers();
      StdoutCapture capture;
      // A run without injection learns how many requests a call makes. The loop below relies on
      // later calls with the same inputs making the same requests again, so that the n-th one
      // exists for each n up to that count.
      ASSERT_FALSE(standalone::Call(CountingEntry, 3, pointers).failed);
    }
    const uint64_t requests = entryRequests;
    // Guards the loop: with a count of 0 it would run no round, and the test would pass without
    // having tried anything.
    ASSERT_GT(requests, 10u);
    // Counts from 1, since 0 means that nothing is injected, and includes the last request.
    for (uint64_t n = 1; n <= requests; ++n) {
      const std::string name = "algorithm " + std::to_string(algorithm) + " allocation " +
                               std::to_string(n) + " of " + std::to_string(requests);
      // Here the n-th allocation fails. Wherever that strikes, the host must see the same plain
      // message, no output and no block left behind.
      const standalone::CallResult exhausted = Call(inputs, 3, n, 0);
      EXPECT_TRUE(exhausted.failed) << name;
      EXPECT_EQ(exhausted.errorMessage, "out of memory") << name;
      for (const standalone::Array& output : exhausted.outputs) EXPECT_FALSE(output) << name;
      ExpectCleanCall(exhausted, name);

      // Here the allocator throws an exception of its own instead. It must not escape the entry
      // point, and its text has to arrive as the host error's message.
      const standalone::CallResult thrown = Call(inputs, 3, 0, n);
      EXPECT_TRUE(thrown.failed) << name;
      EXPECT_EQ(thrown.errorMessage, "injected failure in the host allocator") << name;
      ExpectCleanCall(thrown, name);
    }
  }
}

TEST_F(KorvathCall, CallsKeepNothingFromOneToTheNext) {
  const Inputs inputs = Korvath(OteyExample(), 0.5, 2, 1, 0);
  const standalone::CallResult first = Call(inputs);
  const standalone::CallResult second = Call(inputs);
  ASSERT_FALSE(first.failed);
  ASSERT_FALSE(second.failed);
  // Flags and scores are compared but not the time in outputs[1], which may differ between two
  // equal runs.
  EXPECT_EQ(first.outputs[0].Values(), second.outputs[0].Values());
  EXPECT_EQ(first.outputs[2].Values(), second.outputs[2].Values());
  ExpectCleanCall(second, "second");
}

// The entry point with the miner held to 1 MiB.
void SmallBudgetEntry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  KorvathGatewayWithBudget(nlhs, plhs, nrhs, prhs, uint64_t{1} << 20);
}

TEST_F(KorvathCall, MiningPastItsMemoryBudgetRaisesTheHostErrorNamingTheSupportAndTheLevel) {
  // t = 1 on 40 attributes: 2^40 - 1 frequent itemsets per distinct row.
  std::vector<double> cells;
  // Row r holds the items r * 100 + 1 to r * 100 + 40, so no item is shared between rows and each
  // itemset has a support of 1. Level 4 alone has 4 * C(40,4) = 365,560 itemsets, which leaves
  // less than 3 bytes for each in a budget of 1 MiB.
  for (int r = 0; r < 4; ++r) {
    for (int j = 1; j <= 40; ++j) cells.push_back(r * 100 + j);
  }
  for (double algorithm : {1.0, 2.0}) {
    for (double log : {0.0, 1.0}) {
      // 1e-9 of 4 transactions is far below one, so the support in the message is raised to 1,
      // where each subset of a row is frequent.
      const Inputs inputs = Korvath(standalone::Matrix(4, 40, cells), 1e-9, 1, algorithm, log);
      const std::vector<const mxArray*> pointers = inputs.Pointers();
      StdoutCapture capture;
      // The fixture's Call goes through mexFunction, so this entry is called directly, with its
      // own pointer list and its own capture of the progress lines.
      const standalone::CallResult result = standalone::Call(SmallBudgetEntry, 3, pointers);
      const std::string name =
          "algorithm " + std::to_string(algorithm) + " log " + std::to_string(log);
      EXPECT_TRUE(result.failed) << name;
      EXPECT_EQ(result.errorMessage,
                "mining at a minimum support of 1 (1e-09 of 4 transactions) needs more than the "
                "memory budget of 1 MiB at level 4; raise the minimum support\n"
                "at least to 0.5: below a support of 2 of 4 transactions the itemsets counted so "
                "far alone do not fit (a lower bound; the levels not counted yet can only need "
                "more)\n")
          << name;
      EXPECT_EQ(result.printed, "") << name;
      for (const standalone::Array& output : result.outputs) EXPECT_FALSE(output) << name;
      ExpectCleanCall(result, name);
    }
  }
  EXPECT_TRUE(FilesStartingWith("fim").empty());  // the logs open after mining

  // Within the budget the same entry answers as usual.
  const standalone::CallResult fine =
      standalone::Call(SmallBudgetEntry, 3, Korvath(FpofExample(), 0.5, 1, 1, 0).Pointers());
  ASSERT_FALSE(fine.failed);
  EXPECT_EQ(fine.outputs[0].Values(), (std::vector<double>{0, 0, 0, 1}));
}

// Trie nodes, exported itemsets and stored transactions are pooled or
// flat: a call that mines more than ten thousand itemsets makes a few
// hundred allocations.
TEST_F(KorvathCall, AllocationsDoNotGrowWithTheItemsets) {
  std::vector<double> cells;
  // A fixed seed and unsigned arithmetic that wraps at 2^32 give the same table on each run, so
  // the two limits below are checked against the same itemsets each time.
  uint32_t state = 7;
  for (int r = 0; r < 1000; ++r) {
    for (int j = 0; j < 10; ++j) {
      state = state * 1103515245u + 12345u;
      // The draw comes from the upper bits, because the low bits of such a generator repeat after
      // short periods.
      const uint32_t draw = (state >> 16) % 100;
      // Category 1 of each column most of the time, so that itemsets pile up.
      cells.push_back(j * 10 + (draw < 60 ? 1 : 2 + draw % 5));
    }
  }
  for (double algorithm : {1.0, 2.0}) {
    const standalone::CallResult result =
        Call(Korvath(standalone::Matrix(1000, 10, cells), 0.01, 5, algorithm, 0));
    ASSERT_FALSE(result.failed) << result.printed;
    ExpectCleanCall(result, "allocations");
    // The limit is far below the number of itemsets counted at the end of the test, so one
    // allocation per itemset would break it at once.
    EXPECT_LT(result.allocations, 600u) << algorithm;
  }
  // The itemsets there are (support 10 of 1000 is frequent): more than the
  // allocations by far.
  const standalone::Array matrix = standalone::Matrix(1000, 10, cells);
  // The provider and the miner are run directly, since the call's outputs do not show how many
  // itemsets were mined. Only the matrix is needed, hence one input and no outputs.
  const mxArray* inputs[] = {matrix.get()};
  const GatewayArgs args{0, nullptr, 1, inputs};
  TessarAprioriDataProvider provider(standalone::ViewOf(args.prhs[0]));
  AprioriMiner miner(nullptr);
  // The support must stay equal to the 0.01 of the calls above, or the count would say nothing
  // about what they mined.
  miner.Run(0.01, 0.0, provider);
  EXPECT_GT(provider.GetFrequentItemsets().Size(), 10000u);
}

}  // namespace
