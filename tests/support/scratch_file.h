// A scratch stream for text a test captures, removed when closed; throws
// when none can be made, so that the test fails instead of writing to null.
#pragma once

#include <cstdio>
#include <stdexcept>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#endif

namespace korvath_test {

#if defined(_WIN32)
// The C library's tmpfile takes its name from the clock and opens it without
// asking for a new file, so test processes started together can write into
// one file or get none at all: this one asks for a new file under a random
// name.
inline std::FILE* OpenScratchFile() {
  const char* folder = std::getenv("TEMP");
  if (folder == nullptr) folder = std::getenv("TMP");
  std::string name = std::string(folder != nullptr ? folder : ".") + "\\korvath-scratch-XXXXXX";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = name.size() - 6; i < name.size(); ++i) {
      name[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    }
    const int descriptor =
        _sopen(name.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY, _SH_DENYNO,
               _S_IREAD | _S_IWRITE);
    if (descriptor >= 0) {
      std::FILE* stream = _fdopen(descriptor, "w+b");
      if (stream == nullptr) _close(descriptor);
      return stream;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}
#else
inline std::FILE* OpenScratchFile() { return std::tmpfile(); }
#endif

inline std::FILE* ScratchFile() {
  std::FILE* stream = OpenScratchFile();
  if (stream == nullptr) throw std::runtime_error("cannot make a scratch file");
  return stream;
}

}  // namespace korvath_test
