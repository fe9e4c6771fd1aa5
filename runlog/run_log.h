// The optional plain-text trace of one method run. By default the file is
// created in the current directory and named after the method word and the
// local time: "<word>Www Mmm dd hhmmss yyyy.txt" (the ctime text with its
// newline and its two colons removed). A caller may route the log to a
// RunLogSink instead (a binding that keeps logs in memory, a test).
//
// The file is created new, never opened over an existing one or through a
// link: when the name is taken (a second run within the same second, another
// process in the same folder, anything planted there), " (2)", " (3)", ...
// up to " (1000)" go before ".txt"; past that the run goes on without a log.
//
// A log file that cannot be created, or that fails while being written, is
// reported once to the notices sink (naming the file and the system's
// reason) and then stays closed; the run goes on and its results are still
// returned. Nothing is ever written through a missing handle, and a
// truncated file is never passed off as complete.
#pragma once

#include <cstdio>
#include <ctime>
#include <string_view>

#include "core/text_sink.h"

// Receives the run logs of a call in place of files: Begin, the text through
// Write, End.
class RunLogSink : public TextSink {
 public:
  // A new log for the method word, e.g. "avf ".
  virtual void Begin(const char* word) = 0;
  // The log is complete.
  virtual void End() = 0;

 protected:
  ~RunLogSink() = default;
};

class RunLog {
 public:
  RunLog() = default;
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;
  ~RunLog() { Close(); }

  // Where failures are reported (null: nowhere) and where the log goes
  // (null: a file in the current folder). Neither is owned.
  void Route(TextSink* notices, RunLogSink* sink) {
    notices_ = notices;
    sink_ = sink;
  }

  // Creates the log for the algorithm word, e.g. "avf ", under the first
  // free name. Call at most once per run.
  void Open(const char* word);
  // The same, stamped `when` and in `folder` (null: the current one).
  void OpenAt(const char* word, std::time_t when, const char* folder = nullptr);
  // The same, in `folder` (FolderRunLog).
  void OpenIn(const char* folder, const char* word);
  // Opens (or truncates) the file at `path` itself (tests use it for odd
  // destinations).
  void OpenPath(const char* path);

  // The largest number a taken name gets in parentheses.
  static constexpr int kLastSuffix = 1000;
  bool IsOpen() const { return file_ != nullptr || sinkOpen_; }

  // printf into the log; does nothing once the log is closed.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Closes the log exactly once; later calls do nothing.
  void Close();

  // The file name, or the word for a log routed to a sink.
  const char* FileName() const { return name_; }

 private:
  void Fail(int error);
  // Sets name_ to the path of the log; false when it does not fit.
  bool NameAt(const char* folder, const char* word, std::time_t when, int suffix);

  TextSink* notices_ = nullptr;
  RunLogSink* sink_ = nullptr;
  bool sinkOpen_ = false;
  std::FILE* file_ = nullptr;
  // Room for a path into another folder (FolderRunLog): as long as a path
  // the system takes.
  char name_[4096] = {};
};

// The file name a log opened at `when` gets, written into `name`; with a
// suffix of 2 or more, " (suffix)" stands before ".txt".
void RunLogFileName(const char* word, std::time_t when, char* name, size_t size,
                    int suffix = 1);
