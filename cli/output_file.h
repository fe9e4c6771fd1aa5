// Where the tool writes a result: a file that appears complete or not at
// all, without ever replacing what it should not.
//
// - "-" is standard output.
// - A path that is not a regular file (a device such as /dev/null, a FIFO)
//   is written to directly: there is nothing to replace atomically.
// - A symlink is followed to its final target (also a dangling one), and the
//   target is what gets replaced; the link stays a link.
// - A regular file (or a new one) is written to a temporary file beside the
//   resolved target, "<name>.korvath-outliers-unfinished-XXXXXX", with the
//   target's mode when it exists, and renamed over the target by Commit.
//   Without Commit, or when the tool is stopped by a signal, the temporary
//   file is removed and the target is left as it was.
// Failures are ToolErrors naming the path.
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  std::FILE* stream() { return stream_; }
  void Commit();

 private:
  void OpenTemporary(unsigned mode);

  std::string path_;
  std::string target_;
  std::string temporary_;  // empty when written directly
  std::FILE* stream_ = nullptr;
  bool direct_ = false;
  bool standardOutput_ = false;
  int cleanupSlot_ = -1;
};

// True when both paths name one existing file (same device and inode, or
// volume and file index on Windows; links followed).
bool SameFile(const std::string& left, const std::string& right);
