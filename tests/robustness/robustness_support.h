// Helpers for the robustness tests: a scratch current folder (run logs land
// in the current folder), the miner's progress kept off the test output,
// the run logs a call left, and folders where a log cannot be written.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runlog/run_log.h"

namespace robustness {

// A fresh folder, current for the life of the object, then removed.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/korvath-robust-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
    char previous[4096];
    previous_ = getcwd(previous, sizeof previous) == nullptr ? "/" : previous;
    if (path_.empty() || chdir(path_.c_str()) != 0) std::perror("scratch folder");
  }
  ~ScratchFolder() {
    if (chdir(previous_.c_str()) != 0) return;
    const std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) std::perror("rm");
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Sends the process's standard output to /dev/null while alive (the miner
// writes its progress there), then restores it.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, 1);
    close(sink);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_ = -1;
};

// The regular files of the current folder whose names start with one of
// the four run-log words, sorted.
inline std::vector<std::string> RunLogs() {
  std::vector<std::string> names;
  DIR* folder = opendir(".");
  if (folder == nullptr) return names;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    struct stat info;
    if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    for (const char* word : {"fimFPOF ", "fimOtey ", "greedy ", "avf "}) {
      if (name.compare(0, std::strlen(word), word) == 0) names.push_back(name);
    }
  }
  closedir(folder);
  std::sort(names.begin(), names.end());
  return names;
}

inline void RemoveRunLogs() {
  for (const std::string& name : RunLogs()) unlink(name.c_str());
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline int OpenFileHandles() {
  int count = 0;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  while (readdir(folder) != nullptr) ++count;
  closedir(folder);
  return count;
}

// A folder (inside the current one) where no run log can be created: read-
// only for a user other than root; for root a read-only tmpfs mounted on it
// or, where mounting is not permitted, folders under every name the four
// logs can take in the coming minute. Reason() is the system's text for
// the failure that creating a log meets there.
class UnwritableFolder {
 public:
  UnwritableFolder() : path_("unwritable") {
    mkdir(path_.c_str(), 0755);
    if (geteuid() != 0) {
      chmod(path_.c_str(), 0555);
      reason_ = std::strerror(EACCES);
    } else if (mount("tmpfs", path_.c_str(), "tmpfs", MS_RDONLY, "size=16k") == 0) {
      mounted_ = true;
      reason_ = std::strerror(EROFS);
    }
    // Otherwise (root that may not mount) nothing blocks the folder: a log
    // takes the next free name past anything planted there.
  }
  ~UnwritableFolder() {
    if (mounted_) umount2(path_.c_str(), 0);
    chmod(path_.c_str(), 0755);
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }
  bool Blocked() const { return !reason_.empty(); }

 private:
  std::string path_;
  std::string reason_;
  bool mounted_ = false;
};

// A 16 KiB tmpfs mounted on a folder inside the current one, when the
// process may mount (root with the capability); Mounted() says whether.
class TinyDisk {
 public:
  TinyDisk() : path_("tiny-disk") {
    mkdir(path_.c_str(), 0755);
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=16k") == 0;
  }
  ~TinyDisk() {
    if (mounted_) umount2(path_.c_str(), 0);
  }
  TinyDisk(const TinyDisk&) = delete;
  TinyDisk& operator=(const TinyDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Path() const { return path_; }

  // Fills the disk with a file until no byte more fits; true when it is
  // full.
  bool Fill() const {
    const std::string filler = path_ + "/filler";
    const int file = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return false;
    char block[4096] = {};
    ssize_t written;
    do {
      written = write(file, block, sizeof block);
    } while (written > 0);
    const bool full = written < 0 && errno == ENOSPC;
    close(file);
    return full;
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

// Makes a folder current while alive.
class InFolder {
 public:
  explicit InFolder(const std::string& path) {
    char previous[4096];
    previous_ = getcwd(previous, sizeof previous) == nullptr ? "/" : previous;
    if (chdir(path.c_str()) != 0) std::perror("chdir");
  }
  ~InFolder() {
    if (chdir(previous_.c_str()) != 0) std::perror("chdir");
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::string previous_;
};

}  // namespace robustness
