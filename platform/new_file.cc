/*
 * Opens a descriptor in exclusive-create mode, which fails if the name exists, and wraps it in a
 * stdio stream that then owns it.
 */
#include "platform/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>

std::FILE* CreateNewFile(const char* path) {
#if defined(_WIN32)
  const int descriptor = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                               _S_IREAD | _S_IWRITE);
#else
  const int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
  if (descriptor < 0) return nullptr;
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    // close may overwrite errno, so fdopen's error is kept across it.
    const int error = errno;
    close(descriptor);
    errno = error;
  }
  return file;
}
