/*
 * Runs Avf on small tables whose scores can be worked out by hand and compares scores, flags,
 * refusals and log text with literals. Each test binds a Table to a CategoricalDataSet, calls Avf
 * and reads the results out of that data set. The log tests work in a ScratchFolder and look at
 * its files, so they depend on when a data set closes its log and on the folder being cleared
 * between cases.
 */
#include "entropy/avf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "entropy/test_tables.h"

namespace {

using selbrintest::FlagsOf;
using selbrintest::Ones;
using selbrintest::ScratchFolder;
using selbrintest::Table;

TEST(Avf, ScoresAreMeanRelativeFrequenciesAndTheLowestAreFlagged) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    Table table;
    uint32_t k;
    std::vector<double> scores;  // NaN: every score NaN
    std::vector<int32_t> flags;
  };
  // Tables are written record by record: {1, 1, 1, 2, 2, 2, 1, 2} with two attributes is the
  // records (1,1), (1,2), (2,2), (1,2). Record 0 then has counts 3 and 1, so its score is (3 + 1)
  // / (4 x 2) = 0.5. Among equal scores the lower record number is flagged first.
  const Case cases[] = {
      {"one attribute, k = 1",
       Table(4, 1, {1, 1, 1, 2}),
       1,
       {0.75, 0.75, 0.75, 0.25},
       Ones(4, {3})},
      {"one attribute, k = 2",
       Table(4, 1, {1, 1, 1, 2}),
       2,
       {0.75, 0.75, 0.75, 0.25},
       Ones(4, {0, 3})},
      // counts: attribute 0 {1: 3, 2: 1}, attribute 1 {1: 1, 2: 3}
      {"two attributes, tie at the lowest",
       Table(4, 2, {1, 1, 1, 2, 2, 2, 1, 2}),
       1,
       {0.5, 0.75, 0.5, 0.75},
       Ones(4, {0})},
      {"two attributes, k = 2",
       Table(4, 2, {1, 1, 1, 2, 2, 2, 1, 2}),
       2,
       {0.5, 0.75, 0.5, 0.75},
       Ones(4, {0, 2})},
      // 0.4 and 0.6 are one code, and so are the NaNs.
      {"codes, not entries",
       Table(4, 1, {0.4, 0.6, nan, nan}),
       1,
       {0.5, 0.5, 0.5, 0.5},
       Ones(4, {0})},
      {"all identical", Table(3, 2, {7, 8, 7, 8, 7, 8}), 2, {1, 1, 1}, Ones(3, {0, 1})},
      {"k = 0", Table(3, 1, {1, 2, 2}), 0, {1.0 / 3, 2.0 / 3, 2.0 / 3}, Ones(3, {})},
      {"k = N", Table(3, 1, {1, 2, 2}), 3, {1.0 / 3, 2.0 / 3, 2.0 / 3}, Ones(3, {0, 1, 2})},
      {"no attributes: NaN scores, the first k", Table(4, 0, {}), 2, {nan}, Ones(4, {0, 1})},
      {"equal lowest at 2 and 7",
       Table(8, 1, {1, 1, 5, 1, 2, 2, 1, 6}),
       1,
       {0.5, 0.5, 0.125, 0.5, 0.25, 0.25, 0.5, 0.125},
       Ones(8, {2})},
      {"no records", Table(0, 3, {}), 0, {}, {}},
  };
  for (const Case& c : cases) {
    CategoricalDataSet dataSet;
    c.table.BindTo(dataSet);
    ASSERT_TRUE(Avf(dataSet, c.k)) << c.name;
    EXPECT_EQ(FlagsOf(dataSet), c.flags) << c.name;
    ASSERT_EQ(dataSet.scores.size(), dataSet.recordCount) << c.name;
    for (uint32_t i = 0; i < dataSet.recordCount; ++i) {
      // NaN equals nothing, itself included, so it needs its own check. The case without records
      // has no scores[0], but this loop never runs for it.
      if (std::isnan(c.scores[0])) {
        EXPECT_TRUE(std::isnan(dataSet.scores[i])) << c.name << " record " << i;
      } else {
        EXPECT_EQ(dataSet.scores[i], c.scores[i]) << c.name << " record " << i;
      }
    }
  }
}

TEST(Avf, RefusesKAboveNWithoutAllocatingCountingOrLogging) {
  ScratchFolder folder;
  const Table table(3, 1, {1, 2, 2});
  // With N = 3, 4 is the smallest k that is refused.
  for (const uint32_t k : {4u, 0xFFFFFFFFu /* k = -1 */}) {
    CategoricalDataSet dataSet;
    table.BindTo(dataSet);
    dataSet.logEnabled = true;
    EXPECT_FALSE(Avf(dataSet, k)) << k;
    EXPECT_TRUE(dataSet.flags.empty()) << k;
    EXPECT_TRUE(dataSet.scores.empty()) << k;
    EXPECT_EQ(dataSet.Entropy(3), 0.0) << k;  // nothing counted
    EXPECT_FALSE(dataSet.logFile.IsOpen()) << k;
  }
  EXPECT_TRUE(folder.Files().empty());
}

TEST(Avf, TheLogListsRecordsZeroToKMinusOneWhateverTheirFlags) {
  ScratchFolder folder;
  // Records 5 and 9 score lowest (0.1); the log shows records 0 and 1.
  const Table table(10, 1, {1, 1, 1, 1, 1, 2, 1, 1, 1, 3});
  struct Case {
    uint32_t k;
    const char* text;
  };
  const Case cases[] = {
      {2,
       "AVF Scores:\n\n"
       "Point 0\t\tScore: 0.800000\t\tFlag: 0\n"
       "Point 1\t\tScore: 0.800000\t\tFlag: 0\n"},
      {0, "AVF Scores:\n\n"},
  };
  for (const Case& c : cases) {
    // Each case must find only its own log in the folder.
    folder.Clear();
    std::string name;
    {
      // The inner scope destroys the data set before the log is read, so the file name has to be
      // copied out first.
      CategoricalDataSet dataSet;
      table.BindTo(dataSet);
      dataSet.logEnabled = true;
      ASSERT_TRUE(Avf(dataSet, c.k));
      if (c.k == 2) {
        // The flagged records are not the logged ones, which is why both logged lines end in Flag:
        // 0.
        EXPECT_EQ(FlagsOf(dataSet), Ones(10, {5, 9}));
      }
      name = dataSet.logFile.FileName();
    }  // the release closes the log
    const std::vector<std::string> files = folder.Files();
    ASSERT_EQ(files.size(), 1u) << c.k;
    EXPECT_EQ(files[0], name);
    EXPECT_TRUE(selbrintest::IsRunLogName(files[0], "avf ")) << files[0];
    EXPECT_EQ(selbrintest::Slurp(files[0]), c.text) << c.k;
  }

  // Logging off: no file.
  folder.Clear();
  CategoricalDataSet dataSet;
  table.BindTo(dataSet);
  ASSERT_TRUE(Avf(dataSet, 2));
  EXPECT_TRUE(folder.Files().empty());
}

}  // namespace
