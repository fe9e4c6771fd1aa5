/*
 * Writes a result to one of three places: standard output, a device or FIFO opened in place, or a
 * temporary file beside the target that Commit moves over it. The constructor chooses and opens
 * the stream, the caller writes to it, then calls Commit once. Without Commit the destructor
 * removes the temporary, leaving a regular target as it was. The temporary stays registered for
 * cleanup until it is moved or unlinked.
 */
#include "cli/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/temporary_cleanup.h"
#include "cli/tool_error.h"
#include "platform/file_system.h"

namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit

// "out.csv" gives ".", "/out.csv" gives "/" and "a/out.csv" gives "a".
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
    std::string link;
    if (!ReadSymlink(current, link) || link.empty()) return current;
    // A relative link counts from the folder that holds it, not the working directory: "a/x"
    // linking to "b/y" becomes "a/b/y".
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
      stream_ = std::fopen(target_.c_str(), "wb");
      if (stream_ == nullptr) CannotCreate(path, errno);
      return;
    }
    OpenTemporary(status.st_mode & 07777);
    return;
  }
  OpenTemporary(NewFileMode());
}

void OutputFile::OpenTemporary(unsigned mode) {
  InstallTemporaryCleanup();
  // Placed in the target's own folder, because a rename cannot cross file systems.
  std::string name = target_ + ".korvath-outliers-unfinished-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  // The result keeps the target's mode.
  const int descriptor = CreateTemporaryFile(buffer.data(), mode);
  if (descriptor < 0) CannotCreate(path_, errno);
  temporary_ = buffer.data();
  cleanupSlot_ = RegisterTemporary(temporary_.c_str());
  stream_ = fdopen(descriptor, "wb");
  if (stream_ == nullptr) {
    // Saved before close and unlink can change errno. The cleanup is done here because an object
    // whose constructor throws never has its destructor run.
    const int error = errno;
    close(descriptor);
    unlink(temporary_.c_str());
    ForgetTemporary(cleanupSlot_);
    CannotCreate(path_, error);
  }
}

bool SameFile(const std::string& left, const std::string& right) {
  return NameOneFile(left, right);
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
  // Cleared first, so that the destructor neither closes the stream again nor unlinks after a
  // throw below.
  stream_ = nullptr;
  const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
  const int writeError = errno;
  if (standardOutput_) {
    if (!written) throw ToolError("standard output: cannot write the result");
    return;
  }
  // Closed even after a failed flush, to release the descriptor; a write error may also surface
  // only here.
  const bool closed = std::fclose(stream) == 0;
  const int closeError = errno;
  if (!written || !closed) {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    ForgetTemporary(cleanupSlot_);
    throw ToolError(path_ + ": cannot write: " + std::strerror(written ? closeError : writeError));
  }
  if (direct_) return;
  if (!MoveOverFile(temporary_, target_)) {
    const int error = errno;
    unlink(temporary_.c_str());
    ForgetTemporary(cleanupSlot_);
    throw ToolError(path_ + ": cannot write: " + std::strerror(error));
  }
  ForgetTemporary(cleanupSlot_);
}
