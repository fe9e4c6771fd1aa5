// The tool run as a user runs it, for the tests of its commands: a child
// process in a fresh folder, its exit status, standard output, standard
// error and the files it leaves.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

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

#if defined(_WIN32)
// One argument as the C runtime's command-line parser reads it back: in
// quotes, a quote and the backslashes before it escaped.
inline std::string Quoted(const std::string& arg) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

// Runs the tool in `dir` with the files .stdin, .stdout and .stderr there as
// its standard streams: the test's own streams are pointed at them while
// the child starts, which inherits them and the test's current folder.
inline int RunChild(const std::vector<std::string>& args, const fs::path& dir) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  const int files[3] = {_open(".stdin", _O_RDONLY | _O_BINARY),
                        _open(".stdout", _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0644),
                        _open(".stderr", _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0644)};
  int saved[3];
  std::fflush(stdout);
  std::fflush(stderr);
  for (int fd = 0; fd < 3; ++fd) {
    saved[fd] = _dup(fd);
    _dup2(files[fd], fd);
    _close(files[fd]);
  }
  std::vector<std::string> quoted;
  for (const std::string& arg : args) quoted.push_back(Quoted(arg));
  std::vector<const char*> argv{kTool};
  for (const std::string& arg : quoted) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  const intptr_t status = _spawnv(_P_WAIT, kTool, argv.data());
  for (int fd = 0; fd < 3; ++fd) {
    _dup2(saved[fd], fd);
    _close(saved[fd]);
  }
  fs::current_path(previous);
  return static_cast<int>(status);
}
#endif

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
    Outcome outcome;
#if defined(_WIN32)
    outcome.status = RunChild(args, dir_);
#else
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
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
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
