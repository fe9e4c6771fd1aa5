#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/temporary_cleanup.h"
#include "cli/tool_error.h"

namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The path with every symlink of its last component followed, also to a
// target that does not exist yet.
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat status;
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    std::vector<char> target(4096);
    const ssize_t length = readlink(current.c_str(), target.data(), target.size() - 1);
    if (length < 0) return current;
    const std::string link(target.data(), static_cast<size_t>(length));
    current = link[0] == '/' ? link : FolderOf(current) + "/" + link;
  }
  throw ToolError(path + ": cannot write: " + std::strerror(ELOOP));
}

[[noreturn]] void CannotCreate(const std::string& path, int error) {
  throw ToolError(path + ": cannot create: " + std::strerror(error));
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
  if (path == "-") {
    standardOutput_ = true;
    stream_ = stdout;
    return;
  }
  target_ = FollowLinks(path);
  struct stat status;
  if (stat(target_.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) CannotCreate(path, EISDIR);
    if (!S_ISREG(status.st_mode)) {
      // A device or a FIFO: written in place, never replaced.
      direct_ = true;
      stream_ = std::fopen(target_.c_str(), "w");
      if (stream_ == nullptr) CannotCreate(path, errno);
      return;
    }
    OpenTemporary(status.st_mode & 07777);
    return;
  }
  const mode_t mask = umask(0);
  umask(mask);
  OpenTemporary(0666 & ~mask);
}

void OutputFile::OpenTemporary(mode_t mode) {
  InstallTemporaryCleanup();
  std::string name = target_ + ".korvath-outliers-unfinished-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int descriptor = mkstemp(buffer.data());
  if (descriptor < 0) CannotCreate(path_, errno);
  temporary_ = buffer.data();
  cleanupSlot_ = RegisterTemporary(temporary_.c_str());
  // mkstemp makes the file private; the result keeps the target's mode.
  fchmod(descriptor, mode);
  stream_ = fdopen(descriptor, "w");
  if (stream_ == nullptr) {
    const int error = errno;
    close(descriptor);
    unlink(temporary_.c_str());
    ForgetTemporary(cleanupSlot_);
    CannotCreate(path_, error);
  }
}

bool SameFile(const std::string& left, const std::string& right) {
  struct stat a;
  struct stat b;
  return stat(left.c_str(), &a) == 0 && stat(right.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

OutputFile::~OutputFile() {
  if (stream_ == nullptr || standardOutput_) return;
  std::fclose(stream_);
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    ForgetTemporary(cleanupSlot_);
  }
}

void OutputFile::Commit() {
  std::FILE* stream = stream_;
  stream_ = nullptr;
  const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
  const int writeError = errno;
  if (standardOutput_) {
    if (!written) throw ToolError("standard output: cannot write the result");
    return;
  }
  const bool closed = std::fclose(stream) == 0;
  const int closeError = errno;
  if (!written || !closed) {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    ForgetTemporary(cleanupSlot_);
    throw ToolError(path_ + ": cannot write: " + std::strerror(written ? closeError : writeError));
  }
  if (direct_) return;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    unlink(temporary_.c_str());
    ForgetTemporary(cleanupSlot_);
    throw ToolError(path_ + ": cannot write: " + std::strerror(error));
  }
  ForgetTemporary(cleanupSlot_);
}
