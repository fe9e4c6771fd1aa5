/*
 * Writes the text trace of a run either to a new file or to a caller's sink. An open call first
 * closes what was open, then sets file_ or sinkOpen_; Printf goes to whichever is set and is
 * silent when neither is. Failures go to the notices sink and leave file_ null, so the caller can
 * go on printing without checks. name_ is kept after a failure because the notices quote it.
 */
#include "runlog/run_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "platform/local_time_text.h"
#include "platform/new_file.h"

void RunLogFileName(const char* word, std::time_t when, char* name, size_t size, int suffix) {
  char text[32];
  LocalTimeText(when, text, sizeof text);  // "Www Mmm dd hh:mm:ss yyyy\n"
  char joined[128];
  std::snprintf(joined, sizeof joined, "%s%s", word, text);
  size_t length = std::strlen(joined);
  if (length > 0) joined[--length] = '\0';  // the newline
  for (int removed = 0; removed < 2; ++removed) {
    char* colon = std::strchr(joined, ':');
    // strlen(colon) bytes from colon + 1 are the rest of the text and its terminator; "09:05:07"
    // becomes "0905:07", then "090507".
    if (colon != nullptr) std::memmove(colon, colon + 1, std::strlen(colon));
  }
  if (suffix < 2) {
    std::snprintf(name, size, "%s.txt", joined);
  } else {
    std::snprintf(name, size, "%s (%d).txt", joined, suffix);
  }
}

void RunLog::Open(const char* word) {
  if (sink_ == nullptr) {
    OpenAt(word, std::time(nullptr));
    return;
  }
  Close();
  std::snprintf(name_, sizeof name_, "%s", word);
  sink_->Begin(word);
  sinkOpen_ = true;
}

void RunLog::OpenAt(const char* word, std::time_t when, const char* folder) {
  Close();
  // This reason stands when even the first name does not fit and the loop body does not run.
  int error = ENAMETOOLONG;
  for (int suffix = 1; suffix <= kLastSuffix && NameAt(folder, word, when, suffix); ++suffix) {
    // Never over an existing file, never through a link.
    file_ = CreateNewFile(name_);
    if (file_ != nullptr) return;
    // Saved at once: building the first name again and printing the notice may change errno.
    error = errno;
    if (error != EEXIST) break;
  }
  // Named by its first name, which is what the user looks for.
  NameAt(folder, word, when, 1);
  SinkPrintf(notices_, "Could not create the run log \"%s\" (%s); the run goes on without it.\n",
             name_, std::strerror(error));
}

void RunLog::OpenIn(const char* folder, const char* word) {
  OpenAt(word, std::time(nullptr), folder);
}

bool RunLog::NameAt(const char* folder, const char* word, std::time_t when, int suffix) {
  char name[128];
  RunLogFileName(word, when, name, sizeof name, suffix);
  const size_t length = folder == nullptr ? 0 : std::strlen(folder);
  const char* separator = length > 0 && folder[length - 1] != '/' ? "/" : "";
  const int written = std::snprintf(name_, sizeof name_, "%s%s%s", length > 0 ? folder : "",
                                    separator, name);
  // A truncated name would open another file.
  return written >= 0 && static_cast<size_t>(written) < sizeof name_;
}

void RunLog::OpenPath(const char* path) {
  Close();
  std::snprintf(name_, sizeof name_, "%s", path);
  // A truncated name would open another file.
  const bool fits = std::strlen(path) < sizeof name_;
  // fopen is skipped then, so errno is set by hand for the notice.
  if (!fits) errno = ENAMETOOLONG;
  file_ = fits ? std::fopen(name_, "w") : nullptr;
  if (file_ == nullptr) {
    SinkPrintf(notices_,
               "Could not create the run log \"%s\" (%s); the run goes on without it.\n", name_,
               std::strerror(errno));
  }
}

void RunLog::Printf(const char* format, ...) {
  if (file_ != nullptr) {
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vfprintf(file_, format, arguments);
    va_end(arguments);
    if (written < 0 || std::ferror(file_)) Fail(errno);
    return;
  }
  if (!sinkOpen_) return;
  va_list arguments;
  va_start(arguments, format);
  SinkVPrintf(sink_, format, arguments);
  va_end(arguments);
}

void RunLog::Close() {
  if (sinkOpen_) {
    // Cleared before End, so a Close made from inside End finds nothing open.
    sinkOpen_ = false;
    sink_->End();
    return;
  }
  if (file_ == nullptr) return;
  std::FILE* file = file_;
  file_ = nullptr;
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  // fclose may overwrite errno, and it must run even after a failed flush to release the handle.
  const int flushError = errno;
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed) {
    SinkPrintf(notices_, "Could not write the run log \"%s\" (%s); the file is incomplete.\n",
               name_, std::strerror(flushed ? errno : flushError));
  }
}

void RunLog::Fail(int error) {
  std::FILE* file = file_;
  // With file_ null, later Printf and Close calls do nothing, which keeps the notice to one.
  file_ = nullptr;
  std::fclose(file);
  SinkPrintf(notices_, "Could not write the run log \"%s\" (%s); the file is incomplete.\n", name_,
             std::strerror(error));
}
