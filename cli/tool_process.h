// The tool run as a user runs it, for the tests of its commands: a child
// process in a fresh folder, its exit status, standard output, standard
// error and the files it leaves.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

inline const char kTool[] = KORVATH_OUTLIERS_TOOL;
inline const char kVotes[] = KORVATH_VOTES_CSV;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "cli_tool_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = fs::absolute(name);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the tool in the test's folder with `input` on standard input.
  Outcome Run(const std::vector<std::string>& args, const std::string& input = "") {
    WriteFile(dir_ / ".stdin", input);
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      const int in = open(".stdin", O_RDONLY);
      const int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(kTool));
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(kTool, argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadFile(dir_ / ".stdout");
    outcome.err = ReadFile(dir_ / ".stderr");
    for (const char* scratch : {".stdin", ".stdout", ".stderr"}) fs::remove(dir_ / scratch);
    return outcome;
  }

  std::vector<std::string> FilesLeft() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// A run that must fail: one line on standard error.
struct BadRun {
  const char* name;
  std::vector<std::string> args;
  std::string message;  // the start of the one line on standard error
};
