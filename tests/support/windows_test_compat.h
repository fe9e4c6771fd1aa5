// The few POSIX calls the tests use that MinGW's C library lacks or makes
// differently, for the Windows build of the tests only
// (cmake/KorvathModules.cmake includes this header first in every test
// there). A symlink cannot be made: the tests that plant one skip on
// Windows.
#pragma once

#if defined(_WIN32)
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

// The trailing XXXXXX become a random suffix; tried until a name is free.
inline char* mkdtemp(char* nameTemplate) {
  const size_t length = std::strlen(nameTemplate);
  if (length < 6) return nullptr;
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = length - 6; i < length; ++i) {
      nameTemplate[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    }
    if (_mkdir(nameTemplate) == 0) return nameTemplate;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// MinGW's mkstemp denies other opens of the file while it is open, so that a
// test could not read back what it captured there: this one shares it.
// `flags`: more _O_ flags for the open.
inline int SharedMkstemp(char* nameTemplate, int flags = 0) {
  const size_t length = std::strlen(nameTemplate);
  if (length < 6) return -1;
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = length - 6; i < length; ++i) {
      nameTemplate[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    }
    const int descriptor = _sopen(nameTemplate, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | flags,
                                  _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}
#define mkstemp SharedMkstemp

inline int symlink(const char*, const char*) {
  errno = ENOSYS;
  return -1;
}
#endif
