// korvath-outliers supports, and --max-itemsets of fpof and otey, as a user
// runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/tool_process.h"

namespace {

// Four records: a = x in 3, a = w in 1, b = y in 3, b = z in 1; the pairs
// (x, y) in 2, (x, z) and (w, y) in 1.
const char kSmall[] = "a,b\nx,y\nx,y\nx,z\nw,y\n";

// Pins the whole arithmetic of the result table on kSmall, whose counts can be checked by hand,
// with the supports given out of order.
TEST_F(ToolTest, SupportsCountsEachSupportFromTheHighest) {
  WriteFile(dir_ / "small.csv", kSmall);
  const Outcome run = Run({"supports", "--supports", "0.25,0.75,0.5", "small.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string expected =
      "small.csv: 4 records (4 with a value), 2 columns, 4 items (column = value)\n\n"
      "| support | t | itemsets | largest | contained | memory | per size |\n"
      "|---|---|---|---|---|---|---|\n";
  // Only the text up to the first row is compared whole. The rows are searched for their leading
  // cells instead, which leaves the figure in the memory column free.
  EXPECT_EQ(run.out.substr(0, expected.size()), expected);
  // t, itemsets, largest size, contained itemsets (the supports added up).
  EXPECT_NE(run.out.find("| 0.75 | 3 | 2 | 1 | 6 | "), std::string::npos) << run.out;
  // t is 2 of 4 records: x in 3, y in 3 and (x, y) in 2 make 3 itemsets, and 3 + 3 + 2 = 8
  // contained.
  EXPECT_NE(run.out.find("| 0.5 | 2 | 3 | 2 | 8 | "), std::string::npos) << run.out;
  // At t = 1 the rare items and pairs count too: the items add up to 3 + 1 + 3 + 1 = 8 and the
  // pairs to 2 + 1 + 1 = 4, hence 12.
  EXPECT_NE(run.out.find("| 0.25 | 1 | 7 | 2 | 12 | "), std::string::npos) << run.out;
  // Per size, 4 single items and 3 pairs, the 7 itemsets of the lowest support.
  EXPECT_NE(run.out.find(" | 4 3 |\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("within 1000000 itemsets: 0.25 (-s 0.25)"), std::string::npos);
}

// Covers both ways a row can end: a support whose mining passes the budget, and a lower one that
// is then skipped.
TEST_F(ToolTest, SupportsStopsPastTheBudgetAndMinesNothingBelow) {
  WriteFile(dir_ / "small.csv", kSmall);
  // The budget of 2 is met exactly by 0.75 and passed by 0.5, which has 3 itemsets.
  Outcome run = Run({"supports", "--supports", "0.75,0.5,0.25", "--max-itemsets", "2",
                     "small.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The support that passes the budget still gets its full row here, because its third itemset is
  // also its last.
  EXPECT_NE(run.out.find("| 0.5 | 2 | 3 | 2 | 8 | "), std::string::npos) << run.out;
  // A lower support keeps every itemset of a higher one, so 0.25 can be reported as more than 2
  // without mining; only its t is filled in.
  EXPECT_NE(run.out.find("| 0.25 | 1 | more than 2 | | | | (not mined: a higher support "
                         "passed it) |"),
            std::string::npos)
      << run.out;
  // The choice falls back to the last support that stayed within the budget, not to the one that
  // passed it.
  EXPECT_NE(run.out.find("within 2 itemsets: 0.75"), std::string::npos) << run.out;

  // The four items pass 3 before the pairs are counted.
  run = Run({"supports", "--supports", "0.25", "--max-itemsets", "3", "small.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Mining ended early, so size and contained count are lower bounds: the four items alone give 3
  // + 1 + 3 + 1 = 8.
  EXPECT_NE(run.out.find("| 0.25 | 1 | more than 3 | 1 or more | 8 or more | "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(" | 4 (stopped after size 1) |"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("None of these supports stays within 3 itemsets."), std::string::npos);
}

// Runs the table options together and expects the figures kSmall gave, so a column left in by
// mistake or a "?" taken as a value would change the counts.
TEST_F(ToolTest, SupportsReadsTheTableAsFpofDoes) {
  // The label and the identifier are left out, "?" is missing: the same
  // four items as kSmall, one record without a value.
  WriteFile(dir_ / "semi.csv",
            "id;a;class;b\n1;x;p;y\n2;x;q;y\n3;x;p;z\n4;w;p;y\n5;?;p;?\n");
  const Outcome run = Run({"supports", "--delimiter", ";", "--na", "?", "--id", "id",
                           "--label", "class", "--supports", "0.5", "semi.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Record 5 has "?" in both a and b. Its id and class are filled but left out, so it counts as a
  // record without a value.
  EXPECT_NE(run.out.find("semi.csv: 5 records (4 with a value), 2 columns, 4 items"),
            std::string::npos)
      << run.out;
  // The same row as for kSmall: 0.5 gives t = 2 over the 4 records with a value, and "?" adds no
  // item.
  EXPECT_NE(run.out.find("| 0.5 | 2 | 3 | 2 | 8 | "), std::string::npos) << run.out;

  // No itemset at the lowest support asked: the warning of fpof's runs.
  const Outcome none = Run({"supports", "--supports", "1", "semi.csv", "--delimiter", ";",
                            "--na", "?", "--id", "id", "--label", "class"});
  ASSERT_EQ(none.status, 0) << none.err;
  // Support 1 needs all 4 records with a value, and the best items reach 3. The run still
  // succeeds, so the hint goes to standard error; it gives 3 / 4 = 0.75 as the support to try. x
  // and y tie at 3, and the one from the first column is named.
  EXPECT_NE(none.err.find("warning: no itemset reaches the minimum support 1, so every fpof "
                          "and otey score ties; the most frequent value, a = \"x\", is in 3 "
                          "of 4 records: -s 0.75 or lower gives itemsets"),
            std::string::npos)
      << none.err;
}

// Checks the chosen support twice: by the line that announces it, and by comparing the scores with
// those of a run given the same support by hand.
TEST_F(ToolTest, MaxItemsetsPicksTheLowestSupportWithinIt) {
  WriteFile(dir_ / "small.csv", kSmall);
  for (const char* method : {"fpof", "otey"}) {
    // The announcement is expected even with -q. Its 0.8 stands for 3 records although 0.8 of 4 is
    // 3.2, so the threshold is not rounded up.
    const Outcome chosen = Run({method, "-k", "1", "--max-itemsets", "2", "-q", "small.csv"});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    // t = 3 gives the two items; t = 2 adds the pair (x, y).
    EXPECT_EQ(chosen.err, std::string(method) +
                              ": --max-itemsets 2: minimum support 0.8 (an itemset is frequent "
                              "in 3 of the 4 records with a value): 2 frequent itemsets\n");
    const Outcome given = Run({method, "-k", "1", "-s", "0.8", "-q", "small.csv"});
    // Equal output shows that choosing a support changes nothing else in the run.
    EXPECT_EQ(chosen.out, given.out) << method;
  }
  // The limit is inclusive: all 7 itemsets of t = 1 fit a limit of 7.
  const Outcome all = Run({"fpof", "-k", "1", "--max-itemsets", "7", "-q", "small.csv"});
  EXPECT_NE(all.err.find("minimum support 0.3 (an itemset is frequent in 1 of the 4"),
            std::string::npos)
      << all.err;
}

// --id and --na take one text each, so that the input file may follow.
TEST_F(ToolTest, RepeatableOptionsLeaveTheInputFileAlone) {
  WriteFile(dir_ / "small.csv", kSmall);
  // If --na took more than one text, small.csv would become a second missing text and the command
  // would turn to standard input, which Run leaves empty.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"avf", "-k", "1", "--id", "a", "--na", "?", "small.csv"},
        {"supports", "--id", "a", "--na", "?", "small.csv"}}) {
    const Outcome run = Run(args);
    EXPECT_EQ(run.status, 0) << args[0] << ": " << run.err;
  }
}

// Each case must fail as a user error, with nothing on standard output and a message that names
// the option or the file at fault.
TEST_F(ToolTest, SupportOptionsRefuseWhatTheyCannotUse) {
  WriteFile(dir_ / "small.csv", kSmall);
  // Both records are alike, so x, y and (x, y) are in every record: 3 itemsets even at support 1,
  // one more than the limit of 2 below.
  WriteFile(dir_ / "same.csv", "a,b\nx,y\nx,y\n");
  const BadRun cases[] = {
      {"avf has no support",
       {"avf", "-k", "1", "--max-itemsets", "5", "small.csv"},
       "korvath-outliers: --max-itemsets: avf takes no minimum support (only fpof and otey "
       "do)\n"},
      {"both ways of choosing",
       {"fpof", "-k", "1", "-s", "0.2", "--max-itemsets", "5", "small.csv"},
       "korvath-outliers: --max-itemsets and -s/--min-support both choose the minimum "
       "support: give one of them\n"},
      {"no count",
       {"otey", "-k", "1", "--max-itemsets", "0", "small.csv"},
       "korvath-outliers: otey: --max-itemsets: expected a count of 1 or more, got 0\n"},
      {"every record alike",
       {"fpof", "-k", "1", "--max-itemsets", "2", "same.csv"},
       "korvath-outliers: same.csv: fpof: --max-itemsets 2: even the minimum support 1 (an "
       "itemset in every record with a value) gives 3 frequent itemsets; allow more "
       "itemsets\n"},
      {"a support beyond 1",
       {"supports", "--supports", "0.5,1.5", "small.csv"},
       "korvath-outliers: supports: --supports: expected fractions of the records from 0 to 1, "
       "separated by commas (0.2 for 20 %), got \"1.5\"\n"},
      {"no budget",
       {"supports", "--max-itemsets", "-3", "small.csv"},
       "korvath-outliers: supports: --max-itemsets: expected a count of 1 or more, got -3\n"},
      {"an unknown column",
       {"supports", "--id", "nope", "small.csv"},
       "korvath-outliers: small.csv: line 1: --id: no column named \"nope\""},
  };
  for (const BadRun& c : cases) {
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    // Only the start is compared, so a case may leave out the rest of a line, as the unknown
    // column does.
    EXPECT_EQ(run.err.substr(0, c.message.size()), c.message) << c.name << ": " << run.err;
  }
}

}  // namespace
