/*
 * Provides one set of file calls in a Windows and a POSIX version, chosen at compile time. To
 * replace an output file, a caller can pass NewFileMode's bits to CreateTemporaryFile, write
 * through the descriptor, and hand the finished file to MoveOverFile. The Windows version turns
 * the system's error codes into errno values, so failures to create or move a file read alike on
 * both systems. ReadSymlink and NameOneFile report a failure just as false.
 */
#include "platform/file_system.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <random>
#else
#include <unistd.h>
#endif

#if defined(_WIN32)

namespace {

// Several Windows codes share one errno value, such as a sharing violation and a denied access,
// both EACCES. A code not listed becomes EIO, so a failure is not mistaken for success.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
  }
}

// The volume and file index of an existing path, which name the file.
bool IdentityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  // Access 0 asks for neither reading nor writing, which is enough to query the file, and
  // FILE_FLAG_BACKUP_SEMANTICS lets the call open directories too.
  const HANDLE file = CreateFileA(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool read = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return read;
}

}  // namespace

bool ReadSymlink(const std::string&, std::string&) { return false; }

unsigned NewFileMode() { return 0666; }

// Opened for deletion too (FILE_SHARE_DELETE), unlike MinGW's mkstemp: the
// stop-signal handler removes the temporary file while it is still open.
int CreateTemporaryFile(char* nameTemplate, unsigned) {
  const size_t length = std::strlen(nameTemplate);
  if (length < 6) {
    errno = EINVAL;
    return -1;
  }
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = length - 6; i < length; ++i) {
      nameTemplate[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    }
    const HANDLE file = CreateFileA(nameTemplate, GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      // CREATE_NEW fails on a taken name, so an existing file is not opened. That failure alone
      // draws six new characters, for 100 attempts at most; other errors end the call.
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      errno = ErrnoOf(GetLastError());
      return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    // A descriptor, once made, owns the handle and closes it with itself; when none was made, the
    // handle has to be closed here.
    if (descriptor < 0) CloseHandle(file);
    return descriptor;
  }
  errno = EEXIST;
  return -1;
}

bool MoveOverFile(const std::string& from, const std::string& to) {
  // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails with EXDEV instead of becoming a
  // copy.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  errno = ErrnoOf(GetLastError());
  return false;
}

bool NameOneFile(const std::string& left, const std::string& right) {
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  return IdentityOf(left, a) && IdentityOf(right, b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

#else

bool ReadSymlink(const std::string& path, std::string& target) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return false;
  std::vector<char> buffer(4096);
  // readlink writes no terminator, so the returned length alone marks the end of the text.
  const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size() - 1);
  if (length < 0) return false;
  target.assign(buffer.data(), static_cast<size_t>(length));
  return true;
}

unsigned NewFileMode() {
  // umask can be read only by setting it, so the old mask is put back at once; a mask of 022 gives
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

int CreateTemporaryFile(char* nameTemplate, unsigned mode) {
  const int descriptor = mkstemp(nameTemplate);
  // mkstemp makes the file private; the caller's mode replaces that.
  if (descriptor >= 0) fchmod(descriptor, static_cast<mode_t>(mode));
  return descriptor;
}

bool MoveOverFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Inode numbers repeat across devices, so the device must match as well; a path that cannot be
// examined makes the answer false.
bool NameOneFile(const std::string& left, const std::string& right) {
  struct stat a;
  struct stat b;
  return stat(left.c_str(), &a) == 0 && stat(right.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

#endif
