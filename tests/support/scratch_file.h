// A scratch stream for text a test captures, removed when closed; throws
// when none can be made, so that the test fails instead of writing to null.
#pragma once

#include <cstdio>
#include <stdexcept>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <cstdlib>
#include <string>

#include "tests/support/windows_test_compat.h"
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
  const int descriptor = SharedMkstemp(name.data(), _O_TEMPORARY);
  if (descriptor < 0) return nullptr;
  std::FILE* stream = _fdopen(descriptor, "w+b");
  if (stream == nullptr) _close(descriptor);
  return stream;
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
