// --sort and --plot as a user runs them: the order of the output lines, and
// the pictures gnuplot draws (a valid PNG or SVG of the expected size).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tool_process.h"

namespace {

// One parsed line of the result CSV; `score` stays 0.0 when the line has no third field.
struct Line {
  size_t record;
  int flag;
  double score;
};

// The number parsers leave `at` on the character they stopped at, so at + 1 steps over the comma.
// "12,1,0.5" gives record 12, flag 1 and score 0.5; "12,1" ends after the flag.
std::vector<Line> ResultLines(const std::string& csv) {
  std::istringstream in(csv);
  std::string text;
  std::getline(in, text);  // the header
  std::vector<Line> lines;
  while (std::getline(in, text)) {
    Line line{};
    char* at = nullptr;
    line.record = std::strtoul(text.c_str(), &at, 10);
    line.flag = static_cast<int>(std::strtol(at + 1, &at, 10));
    line.score = *at == ',' ? std::strtod(at + 1, nullptr) : 0.0;
    lines.push_back(line);
  }
  return lines;
}

// PNG stores its integers with the highest byte first: 00 00 03 20 reads as 800. The cast to
// unsigned char keeps bytes from 0x80 up from being extended with sign bits. The string must hold
// four bytes from `at`.
uint32_t BigEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Runs each method twice, without and with --sort, and checks that sorting moves lines but changes
// none: the header, flags and scores must agree with the plain run. The flagged records must come
// first, then the scores must run in the method's own direction, with ties in record order.
TEST_F(ToolTest, SortWritesTheFlaggedFirstThenByScore) {
  const std::string votes = kVotes;
  struct Case {
    const char* method;
    std::vector<std::string> extra;
    bool lowerFirst;
  };
  const Case cases[] = {{"fpof", {"-s", "0.4", "-q"}, true},
                        {"otey", {"-s", "0.4", "-q"}, false},
                        {"avf", {}, true},
                        {"greedy", {}, true}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {c.method, "-k", "20"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.push_back(votes);
    const Outcome plain = Run(args);
    args.push_back("--sort");
    const Outcome sorted = Run(args);
    ASSERT_EQ(sorted.status, 0) << c.method << ": " << sorted.err;
    const std::vector<Line> before = ResultLines(plain.out);
    const std::vector<Line> after = ResultLines(sorted.out);
    ASSERT_EQ(after.size(), 435u) << c.method;
    EXPECT_EQ(sorted.out.substr(0, sorted.out.find('\n')), plain.out.substr(0, plain.out.find('\n')));
    for (size_t i = 0; i < after.size(); ++i) {
      // Record numbers count from 1 and the plain run lists records in input order, so record r is
      // found at index r - 1.
      const Line& was = before[after[i].record - 1];  // the same line, moved
      EXPECT_EQ(after[i].flag, was.flag) << c.method;
      EXPECT_EQ(after[i].score, was.score) << c.method;
      EXPECT_EQ(after[i].flag, i < 20 ? 1 : 0) << c.method << " line " << i;
      // The first line has no predecessor. Greedy prints no scores, so its lines all parse as 0.0
      // and would wrongly be held to the tie rule below.
      if (i == 0 || std::string(c.method) == "greedy") continue;
      const Line& previous = after[i - 1];
      const bool inOrder = c.lowerFirst ? previous.score <= after[i].score
                                        : previous.score >= after[i].score;
      EXPECT_TRUE(inOrder) << c.method << " line " << i;
      if (previous.score == after[i].score) {
        EXPECT_LT(previous.record, after[i].record) << c.method << " line " << i;
      }
    }
  }
}

// Draws one picture per format and checks its size from the file itself. The upper-case ending of
// avf.SVG also shows that the format is chosen without regard to case.
TEST_F(ToolTest, PlotDrawsAPngOrAnSvgOfTheSortedScores) {
  const std::string votes = kVotes;
  const Outcome png =
      Run({"fpof", "-k", "20", "-s", "0.4", "-q", "--label", "class", "--plot", "fpof.png", votes});
  ASSERT_EQ(png.status, 0) << png.err;
  const std::string image = ReadFile(dir_ / "fpof.png");
  // The PNG signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum 4),
  // so a file with anything beyond its header is longer than 33 and the reads below stay inside
  // it.
  ASSERT_GT(image.size(), 33u);
  EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(image.substr(12, 4), "IHDR");
  // Width and height open the IHDR data, behind 8 bytes of signature, 4 of length and 4 of type:
  // offsets 16 and 20.
  EXPECT_EQ(BigEndian(image, 16), 800u);
  EXPECT_EQ(BigEndian(image, 20), 500u);

  const Outcome svg = Run({"avf", "-k", "20", "--label", "class", "--plot", "avf.SVG", votes});
  ASSERT_EQ(svg.status, 0) << svg.err;
  const std::string drawing = ReadFile(dir_ / "avf.SVG");
  EXPECT_NE(drawing.find("class = republican"), std::string::npos);
  // A real XML parse, where Python is there to do it.
  if (access("/usr/bin/python3", X_OK) == 0) {
    // The script exits with 0 only for an svg root element of the expected width and height; a
    // parse error ends Python with another status, which fails the expectation too.
    const std::string check =
        "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; "
        "r = E.parse(sys.argv[1]).getroot(); "
        "sys.exit(0 if r.tag == '{http://www.w3.org/2000/svg}svg' and r.get('width') == '800' "
        "and r.get('height') == '500' else 1)\" " +
        (dir_ / "avf.SVG").string();
    EXPECT_EQ(std::system(check.c_str()), 0);
  } else {
    EXPECT_NE(drawing.find("<svg"), std::string::npos);
    EXPECT_NE(drawing.find("</svg>"), std::string::npos);
  }
  // Nothing but the two pictures may remain, so a temporary file left behind fails here.
  EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"avf.SVG", "fpof.png"}));
}

// Each refusal must end with status 2, an empty standard output and exactly one known message. The
// directory is then compared at the end, after one more run that cannot find gnuplot.
TEST_F(ToolTest, PlotRefusesWhatItCannotDrawAndReplacesNothing) {
  const std::string votes = kVotes;
  // The text is no image, so a plot written over it would show when the file is read back.
  WriteFile(dir_ / "kept.png", "kept");
  WriteFile(dir_ / "table.svg", "a,b\nx,y\ny,y\n");
  const BadRun cases[] = {
      {"another format",
       {"avf", "-k", "5", "--plot", "scores.jpg", votes},
       "korvath-outliers: --plot scores.jpg: expected a file name ending in .png or .svg\n"},
      {"no scores",
       {"greedy", "-k", "5", "--plot", "kept.png", votes},
       "korvath-outliers: --plot: greedy gives no scores to plot (fpof, otey, avf and comprex "
       "do)\n"},
      {"the input",
       {"avf", "-k", "1", "--plot", "table.svg", "table.svg"},
       "korvath-outliers: table.svg: --plot table.svg is the input file; write to another file\n"},
  };
  for (const BadRun& c : cases) {
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, c.message) << c.name;
  }

  // Without gnuplot: one line, and neither the plot nor the result written.
  fs::create_directory(dir_ / "empty");
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // The tool inherits this process's environment, so an empty directory as PATH hides gnuplot from
  // it. The old value is put back before the expectations, since later tests in this process may
  // need it.
  setenv("PATH", (dir_ / "empty").c_str(), 1);
  const Outcome run = Run({"avf", "-k", "5", "-o", "out.csv", "--plot", "kept.png", votes});
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "korvath-outliers: --plot kept.png: gnuplot was not found on the PATH; install it "
            "(Debian: gnuplot-nox)\n");
  EXPECT_EQ(ReadFile(dir_ / "kept.png"), "kept");
  // out.csv is absent from the list: the failed plot kept the result from being written as well.
  EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"empty", "kept.png", "table.svg"}));
}

}  // namespace
