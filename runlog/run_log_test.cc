/*
 * Checks the names, contents and failure notices of run logs by making real files and reading them
 * back, or by catching text in string sinks. Where the exact name matters, the log is stamped with
 * a fixed local time so that the name can be spelled out. Tests that make several files run in a
 * temporary folder. Several tests let the RunLog go out of scope before they look, since its
 * destructor does the last flush and notice.
 */
#include "runlog/run_log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>


namespace {

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm when{};
  // tm wants years since 1900 and months from 0, so 2026, 12 becomes 126, 11.
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  // -1 lets mktime find out whether daylight saving applies; a fixed 0 could shift the hour, and
  // so the name.
  when.tm_isdst = -1;
  return std::mktime(&when);
}

TEST(RunLogName, IsTheWordAndTheCtimeTextWithoutColonsOrNewline) {
  struct Case {
    const char* word;
    std::time_t when;
    const char* expected;
  };
  // ctime pads a one-digit day with a blank, hence the double space in "Dec  2"; the clock keeps
  // its zeros, so 9:05:07 gives 090507.
  const Case cases[] = {
      {"fimFPOF ", LocalTime(2026, 12, 2, 9, 5, 7), "fimFPOF Wed Dec  2 090507 2026.txt"},
      {"avf ", LocalTime(2027, 1, 31, 23, 59, 0), "avf Sun Jan 31 235900 2027.txt"},
      {"greedy ", LocalTime(2026, 7, 4, 0, 0, 1), "greedy Sat Jul  4 000001 2026.txt"},
  };
  for (const Case& c : cases) {
    char name[96];
    RunLogFileName(c.word, c.when, name, sizeof name);
    EXPECT_STREQ(name, c.expected);
  }
}

std::string Slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RunLog, WritesAndClosesOnce) {
  const std::time_t when = LocalTime(2026, 3, 1, 12, 0, 0);
  char name[96];
  RunLogFileName("fimOtey ", when, name, sizeof name);
  {
    RunLog log;
    log.OpenAt("fimOtey ", when);
    ASSERT_TRUE(log.IsOpen());
    log.Printf("%d-Subsets: %d\n", 1, 3);
    log.Close();
    log.Close();
    log.Printf("not written");
  }
  EXPECT_EQ(Slurp(name), "1-Subsets: 3\n");
  std::remove(name);
}

// Runs in a fresh folder of its own; removes it after.
class RunLogFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/run-log-test-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    folder_ = templ;
    // With a null buffer glibc allocates the text itself, so it is copied and then freed.
    char* previous = getcwd(nullptr, 0);
    previous_ = previous;
    free(previous);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }
  void TearDown() override {
    // Leave the folder before it is removed, so that later tests start from one that exists.
    ASSERT_EQ(chdir(previous_.c_str()), 0);
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
    ASSERT_FALSE(error) << error.message();
  }
  std::string folder_;
  std::string previous_;
};

void WriteLog(const char* word, std::time_t when, const char* text, TextSink* notices = nullptr) {
  RunLog log;
  log.Route(notices, nullptr);
  log.OpenAt(word, when);
  // Through "%s", a percent sign in the text is not read as a format. The log closes when the
  // function returns.
  log.Printf("%s", text);
}

TEST_F(RunLogFolder, ATakenNameGetsTheNextNumberAndNothingIsOverwritten) {
  const std::time_t when = LocalTime(2026, 3, 1, 12, 0, 0);
  WriteLog("avf ", when, "first");
  WriteLog("avf ", when, "second");
  WriteLog("avf ", when, "third");
  EXPECT_EQ(Slurp("avf Sun Mar  1 120000 2026.txt"), "first");
  EXPECT_EQ(Slurp("avf Sun Mar  1 120000 2026 (2).txt"), "second");
  EXPECT_EQ(Slurp("avf Sun Mar  1 120000 2026 (3).txt"), "third");
}

TEST_F(RunLogFolder, APlantedLinkIsNeitherFollowedNorReplaced) {
#if defined(_WIN32)
  GTEST_SKIP() << "no symlinks to plant on Windows";
#endif
  const std::time_t when = LocalTime(2026, 3, 1, 12, 0, 1);
  {
    std::ofstream target("target.txt");
    target << "keep me";
  }
  // Both links take a name, so the log has to end up under (3); following the dangling one would
  // create nowhere.txt.
  ASSERT_EQ(symlink("target.txt", "greedy Sun Mar  1 120001 2026.txt"), 0);
  ASSERT_EQ(symlink("nowhere.txt", "greedy Sun Mar  1 120001 2026 (2).txt"), 0);  // dangling
  WriteLog("greedy ", when, "the log");
  EXPECT_EQ(Slurp("target.txt"), "keep me");
  std::ifstream nowhere("nowhere.txt");
  EXPECT_FALSE(nowhere.good());
  EXPECT_EQ(Slurp("greedy Sun Mar  1 120001 2026 (3).txt"), "the log");
}

TEST_F(RunLogFolder, PastTheLastNumberTheRunGoesOnWithoutALogAndSaysSo) {
  const std::time_t when = LocalTime(2026, 3, 1, 12, 0, 2);
  char name[96];
  // Takes every name from the plain one to (1000), so no number is left to try.
  for (int suffix = 1; suffix <= RunLog::kLastSuffix; ++suffix) {
    RunLogFileName("avf ", when, name, sizeof name, suffix);
    std::ofstream(name) << "taken";
  }
  StringSink notices;
  WriteLog("avf ", when, "lost", &notices);
  EXPECT_EQ(notices.Text(),
            "Could not create the run log \"avf Sun Mar  1 120002 2026.txt\" (File exists); the "
            "run goes on without it.\n");
  RunLogFileName("avf ", when, name, sizeof name, RunLog::kLastSuffix);
  EXPECT_EQ(Slurp(name), "taken");
}

TEST(RunLog, ACreationFailureIsOneLineAndTheRunGoesOn) {
  StringSink notices;
  {
    RunLog log;
    log.Route(&notices, nullptr);
    // The folder in the word does not exist, so creation fails for a reason other than a taken
    // name and no further number is tried.
    log.Open("/nonexistent-folder/avf ");
    log.Printf("lost %d", 1);
  }
  const std::string& printed = notices.Text();
  EXPECT_EQ(printed.rfind("Could not create the run log \"/nonexistent-folder/avf ", 0), 0u)
      << printed;
  EXPECT_NE(printed.find("(No such file or directory); the run goes on without it.\n"),
            std::string::npos)
      << printed;
}

TEST(RunLog, AWriteFailureIsReportedOnceAndStopsTheLog) {
  // /dev/full accepts the open and fails every write with ENOSPC.
  StringSink notices;
  {
    RunLog log;
    log.Route(&notices, nullptr);
    log.OpenPath("/dev/full");
    // stdio buffers the text, so the error shows only when a buffer is flushed; 100000 lines make
    // sure that happens inside the loop and not first at the close.
    for (int i = 0; i < 100000; ++i) log.Printf("line %d\n", i);
  }
  EXPECT_EQ(notices.Text(),
            "Could not write the run log \"/dev/full\" (No space left on device); the file is "
            "incomplete.\n");
}

// A log routed to a sink: the word begins it, every piece arrives in order,
// long pieces whole, and it ends exactly once; no file is made.
class KeptLogs final : public RunLogSink {
 public:
  void Begin(const char* word) override { text += std::string("[") + word + "]"; }
  void Write(std::string_view piece) override { text.append(piece); }
  void End() override { text += "[end]"; }
  std::string text;
};

TEST(RunLog, ARoutedLogGoesToItsSinkWhole) {
  KeptLogs kept;
  // Long enough that a small fixed formatting buffer would cut it.
  const std::string longPiece(2000, 'x');
  {
    RunLog log;
    log.Route(nullptr, &kept);
    log.Open("greedy ");
    EXPECT_TRUE(log.IsOpen());
    log.Printf("Scan %d:\n\n", 0);
    log.Printf("%s", longPiece.c_str());
    log.Close();
    log.Printf("not written");
  }
  EXPECT_EQ(kept.text, "[greedy ]Scan 0:\n\n" + longPiece + "[end]");
}

}  // namespace
