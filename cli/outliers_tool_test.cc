// korvath-outliers run as a user runs it: a child process in a fresh folder,
// its exit status, standard output, standard error and the files it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tool_process.h"

namespace {

// Runs the tool on one bad command line or input after another, and holds each to the same
// promises: status 2, empty standard output, a single line of message and an unchanged folder.
TEST_F(ToolTest, EveryErrorIsOneLineStatusTwoAndNoOutputFile) {
  WriteFile(dir_ / "ragged.csv", "a,b,c\nx,y,z\nx,y\n");
  WriteFile(dir_ / "quote.csv", "a,b\nx,\"y\"z\n");
  WriteFile(dir_ / "header.csv", "a,b\n");
  fs::create_directory(dir_ / "folder.csv");
  WriteFile(dir_ / "kept.csv", "kept\n");
  // 67 attributes: more subset sizes than Otey's 64-bit counts can hold.
  std::string wide;
  // Builds a header c0 to c66 and three records alternating between a and b. At 67 columns the
  // table is one past the 66 that the otey message in the last cases but one allows.
  for (int j = 0; j < 67; ++j) wide += (j ? ",c" : "c") + std::to_string(j);
  for (int i = 0; i < 3; ++i) {
    wide += "\n";
    for (int j = 0; j < 67; ++j) wide += (j ? "," : "") + std::string((i + j) % 2 ? "a" : "b");
  }
  WriteFile(dir_ / "wide.csv", wide + "\n");
  const std::string votes = kVotes;
  // Each message is compared as a prefix, so a case may stop before the part that depends on the
  // machine, such as the number of cores, or before a long list of column names.
  const BadRun cases[] = {
      {"file that does not exist",
       {"avf", "-k", "1", "-o", "out.csv", "missing.csv"},
       "korvath-outliers: missing.csv: cannot open: No such file or directory\n"},
      {"a folder",
       {"avf", "-k", "1", "-o", "out.csv", "folder.csv"},
       "korvath-outliers: folder.csv: cannot read: Is a directory\n"},
      {"unknown label column",
       {"avf", "-k", "1", "--label", "klass", "-o", "out.csv", votes},
       "korvath-outliers: " + votes +
           ": line 1: --label: no column named \"klass\" (the columns are V1, V2,"},
      {"unknown outlier class",
       {"greedy", "-k", "1", "--label", "class", "--outlier-class", "whig", "-o", "out.csv", votes},
       "korvath-outliers: " + votes +
           ": column 17 (class): --outlier-class: no record has the value \"whig\"\n"},
      {"k = N for an itemset method",
       {"fpof", "-k", "435", "-s", "0.3", "--label", "class", "-o", "out.csv", votes},
       "korvath-outliers: " + votes +
           ": -k 435 is out of range: fpof flags 1 to 434 of the 435 records (lines 2 to "
           "436)\n"},
      {"no threads",
       {"avf", "-k", "1", "--threads", "0", "-o", "out.csv", votes},
       "korvath-outliers: --threads 0: expected a whole number of worker threads from 1 to 1024 "
       "(default: the cores, "},
      {"negative threads",
       {"fpof", "-k", "1", "-s", "0.3", "--threads=-2", "-o", "out.csv", votes},
       "korvath-outliers: --threads -2: expected a whole number"},
      {"threads not a number", {"greedy", "-k", "1", "--threads", "four", votes},
       "korvath-outliers: --threads four: expected a whole number"},
      {"fractional threads", {"avf", "-k", "1", "--threads", "1.5", votes},
       "korvath-outliers: --threads 1.5: expected a whole number"},
      {"too many threads", {"otey", "-k", "1", "-s", "0.3", "--threads", "99999999999", votes},
       "korvath-outliers: --threads 99999999999: expected a whole number"},
      {"k above N",
       {"local-search", "-k", "436", "-o", "out.csv", votes},
       "korvath-outliers: " + votes +
           ": -k 436 is out of range: local-search flags 1 to 435 of the 435 records"},
      {"k = 0",
       {"avf", "-k", "0", "-o", "out.csv", votes},
       "korvath-outliers: " + votes + ": -k 0 is out of range: avf flags 1 to 435"},
      {"ragged row",
       {"otey", "-k", "1", "-s", "0.5", "-o", "out.csv", "ragged.csv"},
       "korvath-outliers: ragged.csv: line 3, column 3 (c): the record has 2 fields, the "
       "header has 3\n"},
      {"malformed quote",
       {"avf", "-k", "1", "-o", "out.csv", "quote.csv"},
       "korvath-outliers: quote.csv: line 2, column 2 (b): malformed quoted field"},
      {"no records",
       {"avf", "-k", "1", "-o", "out.csv", "header.csv"},
       "korvath-outliers: header.csv: line 1: no records after the header\n"},
      {"output folder missing",
       {"avf", "-k", "1", "-o", "no/out.csv", votes},
       "korvath-outliers: no/out.csv: cannot create: No such file or directory\n"},
      {"-k missing", {"avf", "-o", "out.csv", votes}, "korvath-outliers: --outliers is required"},
      {"support out of range",
       {"fpof", "-k", "1", "-s", "20", "-o", "out.csv", votes},
       "korvath-outliers: -s/--min-support 20: expected a fraction of the records between 0 and "
       "1 (0.2 for 20 %)\n"},
      {"support not a number",
       {"otey", "-k", "1", "-s", "abc", "-o", "out.csv", votes},
       "korvath-outliers: -s/--min-support abc: expected a fraction of the records between 0 "
       "and 1 (0.2 for 20 %)\n"},
      {"support missing",
       {"fpof", "-k", "1", "-o", "out.csv", votes},
       "korvath-outliers: fpof: -s/--min-support is required: the minimum support, a fraction "
       "of the records between 0 and 1 (0.2 for 20 %)\n"},
      {"support for a method without one",
       {"avf", "-k", "1", "-s", "0.2", "-o", "out.csv", votes},
       "korvath-outliers: -s/--min-support: avf takes no minimum support (only fpof and otey "
       "do)\n"},
      {"log for local search",
       {"local-search", "-k", "1", "--log", "-o", "out.csv", votes},
       "korvath-outliers: --log: local-search writes no run log (fpof, otey, avf and greedy "
       "do)\n"},
      {"empty outlier class",
       {"avf", "-k", "1", "--label", "class", "--outlier-class", "", "-o", "out.csv", votes},
       "korvath-outliers: --outlier-class: expected a value of the --label column, got an empty "
       "text\n"},
      {"unknown delimiter",
       {"avf", "-k", "1", "--delimiter", "|", "-o", "out.csv", votes},
       "korvath-outliers: --delimiter |: expected , ; tab or auto\n"},
      {"unknown id column",
       {"avf", "-k", "1", "--id", "name", "-o", "out.csv", votes},
       "korvath-outliers: " + votes + ": line 1: --id: no column named \"name\""},
      {"no method", {"-k", "1", votes}, "korvath-outliers: "},
      {"class without label",
       {"avf", "-k", "1", "--outlier-class", "x", "-o", "out.csv", votes},
       "korvath-outliers: --outlier-class needs --label COLUMN\n"},
      {"module refusal",
       {"otey", "-k", "1", "-s", "0.5", "-o", "out.csv", "wide.csv"},
       "korvath-outliers: wide.csv: otey: the Otey score counts the subsets of all the "
       "matrix's columns, which pass 64 bits beyond 66 columns; the input matrix has 67. A "
       "basket table can be handed over as rows of item numbers packed to the left (as many "
       "columns as the longest basket); or use FPOF or AVF\n"},
      {"existing output kept",
       {"avf", "-k", "9", "-o", "kept.csv", "ragged.csv"},
       "korvath-outliers: ragged.csv: line 3"},
  };
  // Taken after the inputs were written, so the comparison in the loop shows any file a failed run
  // adds, an unfinished temporary one included.
  const std::vector<std::string> before = FilesLeft();
  for (const BadRun& c : cases) {
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 2) << c.name;
    EXPECT_EQ(outcome.out, "") << c.name;
    EXPECT_EQ(outcome.err.substr(0, c.message.size()), c.message) << c.name;
    // One newline in all: the message may not be followed by usage text, and the child may not
    // report a second error.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1)
        << c.name << ": " << outcome.err;
    EXPECT_EQ(FilesLeft(), before) << c.name << ": a file was left behind";
  }
  // The last case names this existing file as its output and fails while reading ragged.csv, so
  // the old content must survive.
  EXPECT_EQ(ReadFile(dir_ / "kept.csv"), "kept\n");
}

// The smallest full run: the table comes in on standard input because no input file is named, and
// the whole result text is compared.
TEST_F(ToolTest, AvfOnStandardInputWritesTheResultCsv) {
  // One attribute a, a, a, b: scores 3/4, 3/4, 3/4, 1/4; k = 1 flags record 4.
  const Outcome outcome = Run({"avf", "-k", "1"}, "x\na\na\na\nb\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "record,flag,score\n1,0,0.75\n2,0,0.75\n3,0,0.75\n4,1,0.25\n");
  EXPECT_EQ(outcome.err, "korvath-outliers: warning: only one column, column 1 (x), is left to detect on: its rare values are the outliers\n");
  // Methods without scores write two columns.
  EXPECT_EQ(Run({"greedy", "-k", "1", "-"}, "x\na\na\nb\n").out, "record,flag\n1,0\n2,0\n3,1\n");
}

TEST_F(ToolTest, CodesQuotedCategoriesPerColumnAndAsItems) {
  // Column p: "x,1" -> 1, missing -> 0, y -> 2; column q: x -> 1, "x,1" -> 2,
  // y -> 3. As items q is shifted past p's two categories.
  const std::string table = "p,q\n\"x,1\",x\n,\"x,1\"\ny,y\n";
  // The first record holds "x,1" and x, hence 1,1; the second a missing value and "x,1", hence
  // 0,2; the third y and y, hence 2,3.
  ASSERT_EQ(Run({"avf", "-k", "1", "--write-matrix", "codes.csv", "-"}, table).status, 0);
  EXPECT_EQ(ReadFile(dir_ / "codes.csv"), "1,1\n0,2\n2,3\n");
  const Outcome fpof =
      Run({"fpof", "-k", "1", "-s", "0.5", "--write-matrix", "items.csv", "-q", "-"}, table);
  ASSERT_EQ(fpof.status, 0) << fpof.err;
  // The second column's 1, 2, 3 have become 3, 4, 5, while the missing value stays 0, as it is no
  // item.
  EXPECT_EQ(ReadFile(dir_ / "items.csv"), "1,3\n0,4\n2,5\n");
  EXPECT_EQ(fpof.err, "") << "--quiet drops the miner's progress";
}

// Guards the separation of the two streams: a caller that pipes the result must not find the
// miner's progress in it, whether or not --output is used.
TEST_F(ToolTest, StandardOutputCarriesOnlyTheResult) {
  const Outcome outcome = Run({"fpof", "-k", "5", "-s", "0.3", "--label", "class", kVotes});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The miner's progress went to standard error with the summary.
  EXPECT_NE(outcome.err.find("Apriori algorithm starting."), std::string::npos);
  // The heading with its newline is 18 characters long.
  EXPECT_EQ(outcome.out.substr(0, 18), "record,flag,score\n");
  // One heading and 435 records make 436 lines.
  EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 436);
  EXPECT_EQ(outcome.out.find("Apriori"), std::string::npos);

  // --output holds the very same text, and nothing else appears on stdout.
  const Outcome toFile =
      Run({"fpof", "-k", "5", "-s", "0.3", "--label", "class", "-o", "r.csv", kVotes});
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(ReadFile(dir_ / "r.csv"), outcome.out);
  // The result is the only file left, so the temporary file it was written through is gone too.
  EXPECT_EQ(FilesLeft(), std::vector<std::string>{"r.csv"});
}

TEST_F(ToolTest, LabelSummaryCountsTheFlaggedRecordsOfTheRareClass) {
  const Outcome outcome = Run({"avf", "-k", "10", "--label", "class", "-q", kVotes});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The count the summary states, recomputed from the result and the file.
  std::istringstream votes(ReadFile(kVotes));
  std::istringstream result(outcome.out);
  std::string voteLine, resultLine;
  // Both headings are skipped so that the two files advance together: without --sort, line i of
  // the result belongs to record i of the table.
  std::getline(votes, voteLine);
  std::getline(result, resultLine);
  int hits = 0;
  while (std::getline(votes, voteLine) && std::getline(result, resultLine)) {
    // Only the flag can match ",1,": the record number has no comma before it and the score none
    // after it.
    const bool flagged = resultLine.find(",1,") != std::string::npos;
    // The label is the last field of a line, so its end is compared; "republican" has 10 letters.
    // The length test keeps the subtraction from wrapping on a short line.
    hits += flagged && voteLine.size() > 10 &&
            voteLine.compare(voteLine.size() - 10, 10, "republican") == 0;
  }
  // No --outlier-class is given, so the rarer value is chosen: 168 records against the other 267.
  EXPECT_NE(outcome.err.find("outlier class: class = \"republican\", 168 of 435 records\n"),
            std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("flagged in the outlier class: " + std::to_string(hits) + " of 10\n"),
            std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("precision at k: "), std::string::npos);
  // The "0." shows that a number was printed and not "undefined", without fixing its decimals.
  EXPECT_NE(outcome.err.find("ROC AUC of the scores: 0."), std::string::npos) << outcome.err;
  // Unscored methods have no AUC.
  const Outcome greedy = Run({"greedy", "-k", "3", "--label", "class", kVotes});
  EXPECT_EQ(greedy.err.find("ROC AUC"), std::string::npos);
}

// Runs with --log and looks at what appears in the folder: one log besides the result. The middle
// of the log's name is left unchecked.
TEST_F(ToolTest, LogSwitchWritesTheRunLogIntoTheCurrentFolder) {
  ASSERT_EQ(Run({"avf", "-k", "2", "--log", "-o", "r.csv", "-"}, "x\na\nb\nb\n").status, 0);
  const std::vector<std::string> files = FilesLeft();
  // The log sorts before the result, "avf " being less than "r.csv", so the positions below are
  // fixed.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1], "r.csv");
  EXPECT_EQ(files[0].substr(0, 4), "avf ");
  EXPECT_EQ(files[0].substr(files[0].size() - 4), ".txt");
  // The first 13 characters are the title's 11 and two newlines.
  EXPECT_EQ(ReadFile(dir_ / files[0]).substr(0, 13), "AVF Scores:\n\n");
}

// Output destinations that are not regular files are written in place, a
// symlink's target is replaced and the link kept, and "-" is standard output.
TEST_F(ToolTest, OutputsGoWhereTheyPointWithoutReplacingDevicesFifosOrLinks) {
#if defined(_WIN32)
  // The rest of the test needs POSIX calls, so the whole body is compiled out on Windows.
  GTEST_SKIP() << "no symlinks, FIFOs or device nodes to make on Windows";
#else
  const std::string votes = kVotes;
  // The result on standard output is the reference for all the destinations below.
  const std::string expected = Run({"avf", "-k", "5", votes}).out;
  ASSERT_FALSE(expected.empty());

  struct Case {
    const char* name;
    std::string target;  // what the option names, in the test's folder
    std::string result;  // the file to read the result from afterwards
  };
  WriteFile(dir_ / "real.csv", "old\n");
  // Owner read and write, group read: an unusual mode, so that the check after the loop can tell a
  // kept mode from a default one.
  fs::permissions(dir_ / "real.csv", fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read);
  // The link target is relative, and so is resolved from the folder of the link.
  fs::create_symlink("real.csv", dir_ / "link.csv");
  // new.csv does not exist yet: the run has to create it through the link, and not put a file in
  // the link's place.
  fs::create_symlink("new.csv", dir_ / "dangling.csv");
  const Case cases[] = {{"symlink to a file", "link.csv", "real.csv"},
                        {"dangling symlink", "dangling.csv", "new.csv"}};
  for (const Case& c : cases) {
    const Outcome outcome = Run({"avf", "-k", "5", "-o", c.target, votes});
    EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.err;
    // A plain rename over the destination would replace the link itself and fail here.
    EXPECT_TRUE(fs::is_symlink(dir_ / c.target)) << c.name;
    EXPECT_EQ(ReadFile(dir_ / c.result), expected) << c.name;
  }
  // The target was replaced by a new file, which must carry the old one's mode. The mask limits
  // the comparison to the read, write and execute bits.
  EXPECT_EQ(fs::status(dir_ / "real.csv").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const Outcome dash = Run({"avf", "-k", "5", "-o", "-", votes});
  EXPECT_EQ(dash.out, expected);

  // A FIFO with a reader: it stays a FIFO and the reader gets the result.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  // Opening a FIFO blocks until the other end is opened as well, so the reader has to be a process
  // of its own, started before the tool.
  const pid_t reader = fork();
  if (reader == 0) {
    const int in = open((dir_ / "fifo").c_str(), O_RDONLY);
    const int out = open((dir_ / "from-fifo").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char buffer[4096];
    // The read returns 0 once the tool has closed its end, which ends the loop.
    for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0;) {
      if (write(out, buffer, static_cast<size_t>(n)) != n) _exit(1);
    }
    // _exit and not exit, so that the child does not run the exit handlers or flush the buffers it
    // inherited from the test program.
    _exit(0);
  }
  EXPECT_EQ(Run({"avf", "-k", "5", "-o", "fifo", votes}).status, 0);
  int status = 0;
  // The reader may still be copying when the tool has ended; waiting for it makes the copy
  // complete before it is compared.
  waitpid(reader, &status, 0);
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_EQ(ReadFile(dir_ / "from-fifo"), expected);

  // A device node (the null device): it stays a device. Making one needs
  // root; elsewhere /dev/null itself is the device, which we may write to.
  const bool made = mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  // Relative to the test's folder when the node could be made there, otherwise the absolute path
  // of the system's own device.
  const std::string device = made ? "null" : "/dev/null";
  // Both kinds of destination must treat a device alike, so the result and the matrix are each
  // sent to it.
  for (const char* option : {"-o", "--write-matrix"}) {
    EXPECT_EQ(Run({"avf", "-k", "5", option, device, votes}).status, 0) << option;
    struct stat info;
    ASSERT_EQ(stat(made ? (dir_ / "null").c_str() : "/dev/null", &info), 0);
    // A run that renamed its finished file over the destination would have left a regular file
    // here.
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << option;
  }
  // Temporary files carry "unfinished" in their names; none may remain after any of the runs
  // above.
  for (const std::string& name : FilesLeft()) {
    EXPECT_EQ(name.find("unfinished"), std::string::npos) << name;
  }
#endif
}

// Writing the result onto its own input would destroy the user's data, so the tool must refuse it,
// also when the same file is reached by another name.
TEST_F(ToolTest, TheInputIsNeverOverwritten) {
  const std::string table = ReadFile(kVotes);
  WriteFile(dir_ / "data.csv", table);
#if defined(_WIN32)
  fs::create_hard_link(dir_ / "data.csv", dir_ / "alias.csv");  // one file, two names
#else
  // Comparing the two names as text would miss this one, as "alias.csv" and "data.csv" differ.
  fs::create_symlink("data.csv", dir_ / "alias.csv");
#endif
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"avf", "-k", "5", "-o", "data.csv", "data.csv"},
       "korvath-outliers: data.csv: --output data.csv is the input file; write to another file\n"},
      {{"avf", "-k", "5", "-o", "alias.csv", "data.csv"},
       "korvath-outliers: data.csv: --output alias.csv is the input file; write to another "
       "file\n"},
      {{"fpof", "-k", "5", "-s", "0.4", "--write-matrix", "data.csv", "data.csv"},
       "korvath-outliers: data.csv: --write-matrix data.csv is the input file; write to another "
       "file\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 2) << c.args[4];
    EXPECT_EQ(outcome.err, c.message);
    // The refusal must come before any destination is opened, so the input is compared byte for
    // byte.
    EXPECT_EQ(ReadFile(dir_ / "data.csv"), table);
  }
}

// Stopped by a signal while the method runs, the tool leaves no unfinished
// temporary file and no output behind.
TEST_F(ToolTest, AStopBySignalLeavesNothingBehind) {
#if defined(_WIN32)
  // The body relies on fork and kill, which Windows does not have.
  GTEST_SKIP() << "no signal can be sent to a Windows process";
#else
  // An interrupt from the keyboard, a request to terminate and a closed terminal must all be
  // handled alike.
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t child = fork();
    if (child == 0) {
      // The child enters the test's folder itself because it does not go through the Run helper;
      // 127 is the customary status for a command that could not be started.
      if (chdir(dir_.c_str()) != 0) _exit(127);
      // The stopped run's output does not matter here and would clutter the test's own.
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      // A support this low on the votes keeps the miner busy for seconds.
      execl(kTool, kTool, "fpof", "-k", "5", "-s", "0.002", "-o", "out.csv", kVotes,
            static_cast<char*>(nullptr));
      // Reached only if execl fails, since it does not return on success.
      _exit(127);
    }
    // Waits (up to 20 s) until the unfinished file exists, then stops the tool.
    bool started = false;
    // Waiting for the file makes sure that the signal arrives while there is something to clean
    // up; 2000 tries of 10 ms make the 20 seconds.
    for (int tries = 0; tries < 2000 && !started; ++tries) {
      for (const std::string& name : FilesLeft()) {
        started = started || name.find("unfinished") != std::string::npos;
      }
      if (!started) usleep(10000);
    }
    EXPECT_TRUE(started) << signalNumber;
    // Sent even when the file never appeared, so that the child does not outlive the test and
    // waitpid returns.
    kill(child, signalNumber);
    int status = 0;
    waitpid(child, &status, 0);
    // The tool must end by the signal itself and not by an ordinary exit after cleaning up, as
    // that is how a shell or another parent learns that it was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << signalNumber;
    EXPECT_EQ(FilesLeft(), std::vector<std::string>{}) << signalNumber;
  }
#endif
}

TEST_F(ToolTest, ComprexWritesTheBitsOfEachRecord) {
  // One column a, a, a, b: codes of log2(4/3) and log2(4) bits.
  const Outcome outcome = Run({"comprex", "-k", "1"}, "x\na\na\na\nb\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // log2(4/3) is 0.415 for a value held by three of four records, and log2(4) is 2 for one held by
  // a single record. The higher score is the flagged one.
  EXPECT_EQ(outcome.out,
            "record,flag,score\n1,0,0.41503749927884392\n2,0,0.41503749927884392\n"
            "3,0,0.41503749927884392\n4,1,2\n");
  EXPECT_EQ(outcome.err, "korvath-outliers: warning: only one column, column 1 (x), is left to detect on: its rare values are the outliers\n");
  const Outcome summary = Run({"comprex", "-k", "2", "--label", "class", "-o", "r.csv", kVotes});
  ASSERT_EQ(summary.status, 0) << summary.err;
  // Checks that the summary reports the direction for comprex, where avf and fpof would say lower.
  EXPECT_NE(summary.err.find("(higher CompreX scores are more outlying)"), std::string::npos)
      << summary.err;
}

// 40 records of two kinds and one whose values, each common, do not go
// together: the label says which.
std::string MixedTable() {
  // The 40 normal records alternate between two patterns, 20 of each; the added record a,b,a,b
  // happens to take the commoner value of every column, each held by 21 of the 41 records.
  std::string table = "p,q,r,s,label\n";
  for (int i = 0; i < 40; ++i) table += i % 2 ? "a,a,a,b,normal\n" : "b,b,b,a,normal\n";
  return table + "a,b,a,b,odd\n";
}

TEST_F(ToolTest, EvaluateTabulatesEveryMethodOnTheTableAsItIs) {
  WriteFile(dir_ / "mixed.csv", MixedTable());
  // Without --sample the table is used whole and k is the size of the class, here 1.
  const Outcome outcome = Run({"evaluate", "--label", "label", "-q", "mixed.csv"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const std::string heading =
      "evaluate: mixed.csv, label label, outlier class \"odd\": 1 of 41 records\n\n"
      "The table as it is; k = 1 (the outlier-class records).\n\n"
      "| method | AP | ROC AUC | P@k | ms per run |\n|---|---|---|---|---|\n";
  EXPECT_EQ(outcome.out.substr(0, heading.size()), heading);
  // Each value of the odd record is as common as any: AVF sees nothing,
  // CompreX finds it first.
  EXPECT_NE(outcome.out.find("| avf | 0.024 | 0.000 | 0.000 |"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("| comprex | 1.000 | 1.000 | 1.000 |"), std::string::npos)
      << outcome.out;
  // Greedy has an order of picks but no scores, so it gets a marked AP and a dash for the AUC;
  // local-search has neither and gets two dashes.
  EXPECT_NE(outcome.out.find("| greedy | "), std::string::npos);
  EXPECT_NE(outcome.out.find(" (picks) | – | "), std::string::npos);
  EXPECT_NE(outcome.out.find("| local-search | – | – | "), std::string::npos);
  EXPECT_NE(outcome.out.find("\ngreedy has no scores: its AP is over the order of its k picks"),
            std::string::npos);
  EXPECT_NE(outcome.out.find("\nlocal-search: flags only, P@k alone.\n"), std::string::npos);
}

// The figures without the time column, which varies from run to run.
std::string WithoutTimes(const std::string& text) {
  std::istringstream lines(text);
  std::string line, kept;
  while (std::getline(lines, line)) {
    // Table rows start with "| " and end with " |" without a space after it, so the last " | " is
    // the one before the time column. The cut also drops that column's heading; the row of dashes
    // starts with "|-" and is kept.
    if (line.size() > 2 && line.compare(0, 2, "| ") == 0) line = line.substr(0, line.rfind(" | "));
    kept += line + "\n";
  }
  return kept;
}

// Covers the sampled form of evaluate: the sizes it announces, the spread over the seeds, the
// choice of methods, repeatable figures and a class too small for the share.
TEST_F(ToolTest, EvaluateSamplesTheClassDownWithEachSeed) {
  const std::vector<std::string> args = {"evaluate", "--label", "class", "--sample", "0.05",
                                         "--seeds", "3", "--methods", "avf,comprex", kVotes};
  const Outcome outcome = Run(args);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // 0.05 * 267 / 0.95 = 14.05 gives 14 class records, and 14 of 281 is 5.0 %.
  EXPECT_NE(outcome.out.find("Each table: the 267 other records and 14 of the outlier class "
                             "(5.0 %), seeds 1 to 3; k = 14 (the outlier-class records).\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("| avf | "), std::string::npos);
  EXPECT_NE(outcome.out.find(" ± "), std::string::npos) << "a spread over three seeds";
  EXPECT_EQ(outcome.out.find("| fpof"), std::string::npos) << "only the methods asked for";
  // The second run must draw the same records for the same seeds; the times are cut away because
  // they would differ even so.
  EXPECT_EQ(WithoutTimes(Run(args).out), WithoutTimes(outcome.out)) << "the same samples";
  // A class smaller than the share asks is taken whole.
  const Outcome whole = Run({"evaluate", "--label", "class", "--sample", "0.9", "--seeds", "2",
                             "--methods", "avf", kVotes});
  // A share of 0.9 asks for 0.9 * 267 / 0.1 = 2403 class records. There are 168, which is 38.6 %
  // of the 435.
  EXPECT_NE(whole.out.find("and 168 of the outlier class (38.6 %: all of them, fewer than the "
                           "share 0.9 asks)"),
            std::string::npos)
      << whole.out;
}

// The refusals of evaluate, held to the same one-line form as those of the methods. The last case
// gives --outlier-class twice: evaluate joins the values into one class, which here leaves no
// record outside it.
TEST_F(ToolTest, EvaluateRefusesWhatItCannotUse) {
  WriteFile(dir_ / "mixed.csv", MixedTable());
  const BadRun cases[] = {
      {"no label", {"evaluate", "mixed.csv"}, "korvath-outliers: evaluate: --label COLUMN is required\n"},
      {"share of 1",
       {"evaluate", "--label", "label", "--sample", "1", "mixed.csv"},
       "korvath-outliers: evaluate: --sample: expected the share of the outlier class in each "
       "table, a number between 0 and 1 (both excluded), got 1\n"},
      {"seeds without a sample",
       {"evaluate", "--label", "label", "--seeds", "3", "mixed.csv"},
       "korvath-outliers: evaluate: --seeds and --seed need --sample F"},
      {"no seeds",
       {"evaluate", "--label", "label", "--sample", "0.1", "--seeds", "0", "mixed.csv"},
       "korvath-outliers: evaluate: --seeds: expected a number of samples of 1 or more, got 0\n"},
      {"no threads",
       {"evaluate", "--label", "label", "--threads", "0", "mixed.csv"},
       "korvath-outliers: --threads 0: expected a whole number of worker threads from 1 to 1024 "},
      {"unknown method",
       {"evaluate", "--label", "label", "--methods", "avf,lof", "mixed.csv"},
       "korvath-outliers: evaluate: --methods: no method named \"lof\" (the methods are fpof, "
       "otey, avf, greedy, local-search, comprex)\n"},
      {"unknown class",
       {"evaluate", "--label", "label", "--outlier-class", "rare", "mixed.csv"},
       "korvath-outliers: mixed.csv: column 5 (label): --outlier-class: no record has the value "
       "\"rare\"\n"},
      {"every record in the class",
       {"evaluate", "--label", "label", "--outlier-class", "odd", "--outlier-class", "normal",
        "mixed.csv"},
       "korvath-outliers: mixed.csv: column 5 (label): every record is in the outlier class "
       "\"odd\" and \"normal\"; evaluate needs records outside it\n"},
  };
  for (const BadRun& c : cases) {
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 2) << c.name;
    EXPECT_EQ(outcome.out, "") << c.name;
    // A prefix again, so the thread message can end before the number of cores.
    EXPECT_EQ(outcome.err.substr(0, c.message.size()), c.message) << c.name;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1)
        << c.name << ": " << outcome.err;
  }
}

// A table large enough that AVF and the counting passes hand work to four
// threads: 110000 records of 10 skewed categories.
std::string LargeTable() {
  std::string text = "c0,c1,c2,c3,c4,c5,c6,c7,c8,c9\n";
  // A fixed start makes the table the same on every run and platform.
  uint64_t state = 12345;
  for (int i = 0; i < 110000; ++i) {
    for (int j = 0; j < 10; ++j) {
      // A linear congruential step; unsigned overflow wraps modulo 2^64 by definition, which is
      // the modulus it relies on.
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      // Takes the upper bits, since the low bits of such a generator repeat after short periods.
      // The shift by 33 leaves 31 bits, which fit an unsigned.
      const unsigned draw = static_cast<unsigned>(state >> 33) % 16;
      text += j ? "," : "";
      // Of 16 equally likely draws 8 give a, 4 give b, 2 give c and one each d and e.
      text += draw < 8 ? "a" : draw < 12 ? "b" : draw < 14 ? "c" : draw < 15 ? "d" : "e";
    }
    text += "\n";
  }
  return text;
}

// Takes the run on one thread as the reference and compares the others with it character by
// character, so a sum that depended on how the work was split would show in the printed digits.
TEST_F(ToolTest, EveryMethodGivesTheSameResultOnEveryThreadCount) {
  WriteFile(dir_ / "large.csv", LargeTable());
  const std::string votes = kVotes;
  struct Case {
    std::vector<std::string> args;
    std::string input;
  };
  // The votes table is small and covers all six methods; the large one covers fpof, otey and avf.
  // No case has a label, because the summary prints a time that would differ between runs.
  const Case cases[] = {
      {{"fpof", "-k", "7", "-s", "0.3", "-q"}, votes},
      {{"otey", "-k", "7", "-s", "0.3", "-q"}, votes},
      {{"avf", "-k", "7"}, votes},
      {{"greedy", "-k", "7"}, votes},
      {{"local-search", "-k", "7"}, votes},
      {{"comprex", "-k", "7"}, votes},
      {{"fpof", "-k", "9", "-s", "0.1", "-q"}, "large.csv"},
      {{"otey", "-k", "9", "-s", "0.1", "-q"}, "large.csv"},
      {{"avf", "-k", "9"}, "large.csv"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(c.input);
    const Outcome one = Run([&] {
      std::vector<std::string> single = args;
      // Inserted after the method name, as --threads is an option of the subcommand and not of the
      // program.
      single.insert(single.begin() + 1, {"--threads", "1"});
      return single;
    }());
    ASSERT_EQ(one.status, 0) << c.args[0] << ": " << one.err;
    // The longest heading has 18 characters, so more than 20 means that records were written and
    // the comparisons below are not between two bare headings.
    ASSERT_GT(one.out.size(), 20u) << c.args[0];
    for (const std::string threads : {"2", "3", "4", ""}) {
      std::vector<std::string> more = args;
      // The empty entry leaves the option out, which tests the default, the number of cores.
      if (!threads.empty()) more.insert(more.begin() + 1, {"--threads", threads});
      const Outcome outcome = Run(more);
      EXPECT_EQ(outcome.status, 0) << c.args[0] << " on " << c.input << ", threads " << threads;
      EXPECT_EQ(outcome.out, one.out) << c.args[0] << " on " << c.input << ", threads " << threads;
      // Warnings and messages may not depend on the thread count either.
      EXPECT_EQ(outcome.err, one.err) << c.args[0] << " on " << c.input << ", threads " << threads;
    }
  }
}

// Runs that would mean little still run, with one warning line each on
// standard error; names and delimiters as users type them.
TEST_F(ToolTest, WarningsAndTheFormsUsersType) {
  // Twelve records r0 to r11, all different, beside a colour that is blue for every third and red
  // otherwise: one column looks like an identifier and the other does not.
  std::string ids = "id,colour\n";
  for (int i = 0; i < 12; ++i) ids += "r" + std::to_string(i) + (i % 3 ? ",red\n" : ",blue\n");
  std::string numbers = "reading,kind\n";
  // i % 25 repeats from the 26th record on, so the 40 readings have 25 distinct values: too many
  // for categories, yet not one per record as in an identifier.
  for (int i = 0; i < 40; ++i) numbers += std::to_string(i % 25 * 1.5) + (i % 2 ? ",a\n" : ",b\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string err;  // contained in standard error
    std::string out;  // contained in standard output
  };
  // In the case without a frequent itemset the best value is in 2 of 3 records. The advice of
  // 0.6666 is rounded down, because 0.6667 would lie above 2/3 and again give nothing.
  const Case cases[] = {
      {"identifier column", {"avf", "-k", "1"}, ids,
       "korvath-outliers: warning: column 1 (id) holds a different value in every record, like "
       "an identifier: it makes every record as rare as any other; leave it out with --id id\n",
       "record,flag,score\n"},
      {"identifier left out", {"avf", "-k", "1", "--id", "id"}, ids,
       "korvath-outliers: warning: only one column, column 2 (colour), is left to detect on", ""},
      {"numeric column", {"avf", "-k", "1"}, numbers,
       "column 1 (reading) looks numeric with 25 distinct values", ""},
      {"another delimiter", {"avf", "-k", "1"}, "a;b\nx;y\nx;z\n",
       "korvath-outliers: warning: the header holds no ',' but ';': the table may use another "
       "delimiter (--delimiter auto)\n", ""},
      {"delimiter found", {"avf", "-k", "1", "--delimiter", "auto"}, "a;b\nx;y\nx;z\nw;y\n", "",
       "record,flag,score\n1,0,"},
      {"tab delimiter", {"greedy", "-k", "1", "--delimiter", "tab"}, "a\tb\nx\ty\nx\tz\n", "",
       "record,flag\n"},
      {"no itemset frequent", {"fpof", "-k", "1", "-s", "1", "-q"}, "a,b\nx,y\nx,z\nw,y\n",
       "korvath-outliers: warning: no itemset reaches the minimum support 1, so every fpof score "
       "ties; the most frequent value, a = \"x\", is in 2 of 3 records: -s 0.6666 or lower gives "
       "itemsets\n", "1,1,NaN\n"},
      {"every score ties", {"avf", "-k", "1"}, "a,b\nx,y\nx,y\n",
       "korvath-outliers: warning: every avf score is the same: the flags are simply the first "
       "records\n", ""},
      {"missing values named", {"avf", "-k", "1", "--na", "?", "--write-matrix", "m.csv"},
       "a,b\nx,?\ny,?\nx,z\n", "", ""},
      {"method names as typed", {"Local_Search", "-k", "1"}, "a\nx\nx\ny\n", "",
       "record,flag\n1,0\n2,0\n3,1\n"},
      {"version", {"--version"}, "", "", "korvath-outliers 1.1.0\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.args, c.input);
    // A warning is no failure: the run still ends with 0 and writes its result.
    EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.err;
    // Looked for as a part of the output, so each case states just the text it is about.
    EXPECT_NE(outcome.err.find(c.err), std::string::npos) << c.name << ": " << outcome.err;
    EXPECT_NE(outcome.out.find(c.out), std::string::npos) << c.name << ": " << outcome.out;
  }
  // "?" is missing: code 0, the same as an empty field.
  EXPECT_EQ(ReadFile(dir_ / "m.csv"), "1,0\n2,0\n1,1\n");
  // Otey on 60 columns: rounding hides what the records contain.
  std::string wide;
  // Sixty columns stay within the 66 that otey accepts, so this table runs and draws a warning
  // where the one of 67 columns is refused.
  for (int j = 0; j < 60; ++j) wide += (j ? ",c" : "c") + std::to_string(j);
  for (int i = 0; i < 4; ++i) {
    wide += "\n";
    // Every value once: nothing to mine, so the call stays quick.
    for (int j = 0; j < 60; ++j) wide += (j ? ",v" : "v") + std::to_string(i);
  }
  const Outcome otey = Run({"otey", "-k", "1", "-s", "0.5", "-q"}, wide + "\n");
  EXPECT_EQ(otey.status, 0) << otey.err;
  // The comparison stops before the figures that follow in the message.
  EXPECT_NE(otey.err.find("korvath-outliers: warning: otey on 60 columns: the scores are sums near"),
            std::string::npos)
      << otey.err;
}

}  // namespace
