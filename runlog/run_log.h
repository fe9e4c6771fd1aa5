// The optional plain-text trace of one method run. The file is created in
// the current directory and named after the method word and the local time:
// "<word>Www Mmm dd hhmmss yyyy.txt" (the ctime text with its newline and
// its two colons removed).
//
// A log that cannot be created, or that fails while being written, is
// reported once through mexPrintf (naming the file and the system's reason)
// and then stays closed; the run goes on and its results are still returned.
// Nothing is ever written through a missing handle, and a truncated file is
// never passed off as complete.
#pragma once

#include <cstdio>
#include <ctime>

class RunLog {
 public:
  RunLog() = default;
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;
  ~RunLog() { Close(); }

  // Creates (or truncates) the log for the algorithm word, e.g. "avf ".
  // Call at most once per run.
  void Open(const char* word);
  void OpenAt(const char* word, std::time_t when);
  // Opens the file at `path` itself (tests use it for odd destinations).
  void OpenPath(const char* path);
  bool IsOpen() const { return file_ != nullptr; }

  // printf into the log; does nothing once the log is closed.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Closes the file exactly once; later calls do nothing.
  void Close();

  const char* FileName() const { return name_; }

 private:
  void Fail(int error);

  std::FILE* file_ = nullptr;
  char name_[96] = {};
};

// The file name a log opened at `when` gets, written into `name`.
void RunLogFileName(const char* word, std::time_t when, char* name, size_t size);
