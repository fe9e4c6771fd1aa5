// korvath-outliers --explain and the codebook of --write-matrix, run as a
// user runs them: a child process in a fresh folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tool_process.h"

namespace {

// colour: red x 4, blue; shape: round x 3, square x 2.
const char kColourShape[] =
    "colour,shape\nred,round\nred,round\nred,round\nred,square\nblue,square\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The number after "key": in a JSON line of ours (flat numbers only).
std::string Field(const std::string& line, const std::string& key) {
  std::smatch match;
  const std::regex pattern("\"" + key + "\":(-?[0-9.eE+-]+|true|false|null)");
  return std::regex_search(line, match, pattern) ? match[1].str() : "";
}

// The tool's fixture with the small table t.csv in its folder.
class ExplainToolTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    WriteFile(dir_ / "t.csv", kColourShape);
  }
};

// Explanations known by hand, one per method, on standard error; standard
// output keeps the result alone.
TEST_F(ExplainToolTest, ExplainsTheFlaggedRecordInTheTablesWords) {
  struct Case {
    std::vector<std::string> args;
    std::string text;
  };
  const Case cases[] = {
      {{"avf", "-k", "1", "--explain", "t.csv"},
       "avf: record 5 (line 6): flagged, rank 1 of 5; score 0.29999999999999999 = 3 / (5 x 2), "
       "its values rarest first:\n"
       "  colour = blue: 1 of 5 (20.0 %)\n"
       "  shape = square: 2 of 5 (40.0 %)\n"},
      // Frequent at 2 of 5: {red} 4, {round} 3, {square} 2, {red, round} 3.
      {{"fpof", "-s", "0.4", "-q", "-k", "1", "--explain", "t.csv"},
       "fpof: record 5 (line 6): flagged, rank 1 of 5; score 0.10000000000000001\n"
       "  contains 1 of the 4 frequent itemsets; the median record contains 3\n"
       "  the most frequent itemsets it lacks:\n"
       "    colour = red (support 4 of 5, 80.0 %); the record has colour = blue\n"
       "    shape = round (support 3 of 5, 60.0 %); the record has shape = square\n"
       "    colour = red, shape = round (support 3 of 5, 60.0 %); the record has colour = "
       "blue, shape = square\n"},
      {{"otey", "-s", "0.4", "-q", "-k", "1", "--explain", "t.csv"},
       "otey: record 5 (line 6): flagged, rank 1 of 5; score 1.5\n"
       "  1 infrequent combination of 1 value (weight 1/1 each), the rarest:\n"
       "    colour = blue (support 1 of 5, 20.0 %)\n"
       "  infrequent subsets by size, as the score counts them (size: count): 1: 1 2: 1\n"},
      // Without record 5: colour constant (0), shape 3 : 1 (0.8113); with
      // it: 4 : 1 (0.7219) and 3 : 2 (0.9710).
      {{"greedy", "-k", "1", "--explain", "t.csv"},
       "greedy: record 5 (line 6): flagged, pick 1 of 1; taking it out of the unflagged "
       "records lowers their entropy by 0.8816 bits (1.6929 -> 0.8113)\n"
       "  the columns giving most:\n"
       "    colour = blue: 0.7219 bits (held by 0 other unflagged records)\n"
       "    shape = square: 0.1597 bits (held by 1 other unflagged record)\n"},
      {{"local-search", "-k", "1", "--explain-record", "1", "t.csv"},
       "local-search: record 1 (line 2): not flagged; taking it out of the unflagged records "
       "raises their entropy by 0.1070 bits (0.8113 -> 0.9183)\n"
       "  the columns giving most:\n"
       "    colour = red: 0.0000 bits (held by 3 other unflagged records)\n"
       "    shape = round: -0.1070 bits (held by 2 other unflagged records)\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 0) << c.args[0] << outcome.err;
    EXPECT_EQ(outcome.err, c.text) << c.args[0];
    EXPECT_EQ(outcome.out.rfind("record,flag", 0), 0u) << c.args[0];
  }
}

// AVF on the bundled votes: every flagged record's listed counts add up to
// the sum its score is made of, and that sum over N x M is the score the
// output gives, to the bit (17 digits read back as the same double).
TEST_F(ExplainToolTest, AvfCountsGiveTheScoreBitsOnTheVotes) {
  const Outcome outcome =
      Run({"avf", "-k", "20", "--label", "class", "--explain", "--explain-format", "json", kVotes});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::vector<std::string> result = Lines(outcome.out);
  size_t explained = 0;
  for (const std::string& line : Lines(outcome.err)) {
    if (line.rfind("{\"method\":\"avf\"", 0) != 0) continue;
    ++explained;
    const int record = std::stoi(Field(line, "record"));
    const unsigned long long sum = std::stoull(Field(line, "count_sum"));
    unsigned long long listed = 0;
    const std::regex count("\"count\":([0-9]+)");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), count);
         it != std::sregex_iterator(); ++it) {
      listed += std::stoull((*it)[1].str());
    }
    EXPECT_EQ(listed, sum) << line;
    const double score = static_cast<double>(sum) / (435.0 * 16.0);
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", score);
    EXPECT_EQ(Field(line, "score"), text) << line;
    EXPECT_EQ(result[static_cast<size_t>(record)], std::to_string(record) + ",1," + text);
  }
  EXPECT_EQ(explained, 20u);
}

// FPOF: the contained itemsets of each explained record are the "Frequent
// Itemset Found" lines of its trace in the run log.
TEST_F(ExplainToolTest, FpofContainedCountsMatchTheRunLogTrace) {
  const Outcome outcome = Run({"fpof", "-s", "0.4", "-k", "10", "-q", "--label", "class",
                               "--log", "--explain", "--explain-record", "1",
                               "--explain-record", "300", "--explain-format", "json", kVotes});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::string log;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().filename().string().rfind("fimFPOF ", 0) == 0) log = ReadFile(entry.path());
  }
  ASSERT_FALSE(log.empty());
  std::vector<int> found;
  for (const std::string& line : Lines(log)) {
    if (line.rfind("Current Transaction:", 0) == 0) found.push_back(0);
    if (line.rfind("Frequent Itemset Found.", 0) == 0) ++found.back();
  }
  ASSERT_EQ(found.size(), 435u);
  size_t explained = 0;
  for (const std::string& line : Lines(outcome.err)) {
    if (line.rfind("{\"method\":\"fpof\"", 0) != 0) continue;
    ++explained;
    const int record = std::stoi(Field(line, "record"));
    EXPECT_EQ(std::stoi(Field(line, "contained")), found[static_cast<size_t>(record - 1)]) << line;
  }
  EXPECT_EQ(explained, 12u);
}

// A degenerate run's warnings come with its explanations: once before them
// in text, in every object in JSON.
TEST_F(ExplainToolTest, ExplanationsOfADegenerateResultCarryItsWarnings) {
  const std::string warning =
      "no itemset reaches the minimum support 1, so every fpof score ties; the most frequent "
      "value, colour = \\\"red\\\", is in 4 of 5 records: -s 0.8 or lower gives itemsets";
  const Outcome text = Run({"fpof", "-s", "1", "-q", "-k", "1", "--explain", "t.csv"});
  EXPECT_NE(text.err.find("fpof: explaining a result that means little: no itemset reaches"),
            std::string::npos)
      << text.err;
  EXPECT_NE(text.err.find("  contains 0 of the 0 frequent itemsets"), std::string::npos);
  const Outcome json = Run({"fpof", "-s", "1", "-q", "-k", "1", "--explain-record", "2",
                            "--explain-format", "json", "t.csv"});
  const std::vector<std::string> lines = Lines(json.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "{\"method\":\"fpof\",\"record\":2,\"line\":3,\"flagged\":false,\"warnings\":[\"" +
                warning + "\"],\"rank\":2,\"score\":null,\"contained\":0,\"median_contained\":0,"
                "\"itemsets\":0,\"lacked\":[]}");
}

// A repeatable option takes one value each time: the input file after it
// stays the input (it used to be taken as a second value, and standard
// input read instead).
TEST_F(ExplainToolTest, RepeatableOptionsLeaveTheInputFileAlone) {
  for (const char* option : {"--explain-record", "--na", "--id"}) {
    const std::string value = std::string(option) == "--id" ? "shape" : "1";
    const Outcome outcome = Run({"avf", "-k", "1", option, value, "t.csv"});
    EXPECT_EQ(outcome.status, 0) << option << ": " << outcome.err;
    EXPECT_EQ(outcome.out.rfind("record,flag,score\n1,", 0), 0u) << option;
  }
}

TEST_F(ExplainToolTest, RefusesWhatItCannotExplain) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"comprex", "-k", "1", "--explain", "t.csv"},
       "korvath-outliers: --explain: comprex has no explanations (fpof, otey, avf, greedy and "
       "local-search do)\n"},
      {{"avf", "-k", "1", "--explain-record", "6", "t.csv"},
       "korvath-outliers: t.csv: --explain-record 6 is out of range: the records are numbered 1 "
       "to 5\n"},
      {{"avf", "-k", "1", "--explain-record", "0", "t.csv"},
       "korvath-outliers: t.csv: --explain-record 0 is out of range: the records are numbered 1 "
       "to 5\n"},
      {{"avf", "-k", "1", "--explain", "--explain-format", "xml", "t.csv"},
       "korvath-outliers: --explain-format xml: expected text or json\n"},
      {{"avf", "-k", "1", "--explain-format", "json", "t.csv"},
       "korvath-outliers: --explain-format needs --explain or --explain-record N\n"},
      {{"avf", "-k", "1", "--write-matrix", "m.csv", "-o", "m.codebook.csv", "t.csv"},
       "korvath-outliers: --write-matrix m.csv: its codebook m.codebook.csv would be the file "
       "m.codebook.csv; write the matrix to another name\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 2) << c.message;
    EXPECT_EQ(outcome.err, c.message);
    EXPECT_EQ(outcome.out, "") << c.message;
  }
  EXPECT_FALSE(fs::exists(dir_ / "m.csv"));
  EXPECT_FALSE(fs::exists(dir_ / "m.codebook.csv"));
}

// The codebook beside the matrix: per-column codes with the missing value's
// 0, item numbers across the columns; names that need quotes get them; a
// matrix written through a device has none.
TEST_F(ExplainToolTest, WriteMatrixWritesTheCodebookBesideIt) {
  std::ofstream(dir_ / "q.csv") << "\"a,b\",c\nx,\"say \"\"hi\"\"\"\n,z\nx,z\n";
  ASSERT_EQ(Run({"avf", "-k", "1", "--write-matrix", "codes.csv", "q.csv"}).status, 0);
  EXPECT_EQ(ReadFile(dir_ / "codes.codebook.csv"),
            "matrix_column,code,column,value\n"
            "1,0,\"a,b\",\n"
            "1,1,\"a,b\",x\n"
            "2,1,c,\"say \"\"hi\"\"\"\n"
            "2,2,c,z\n");
  ASSERT_EQ(Run({"fpof", "-s", "0.5", "-k", "1", "-q", "--write-matrix", "items", "q.csv"}).status,
            0);
  EXPECT_EQ(ReadFile(dir_ / "items"), "1,2\n0,3\n1,3\n");
  EXPECT_EQ(ReadFile(dir_ / "items.codebook.csv"),
            "matrix_column,code,column,value\n"
            "1,1,\"a,b\",x\n"
            "2,2,c,\"say \"\"hi\"\"\"\n"
            "2,3,c,z\n");
  const size_t before = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
  ASSERT_EQ(Run({"avf", "-k", "1", "--write-matrix", "/dev/null", "q.csv"}).status, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(before));
  EXPECT_FALSE(fs::exists("/dev/null.codebook.csv"));
}

}  // namespace
