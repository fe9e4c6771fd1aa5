#include "cli/result_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/tool_error.h"

namespace {

void WriteNumber(std::FILE* stream, double value) {
  if (std::isnan(value)) {
    std::fputs("NaN", stream);
  } else if (std::isinf(value)) {
    std::fputs(value > 0 ? "Inf" : "-Inf", stream);
  } else {
    std::fprintf(stream, "%.17g", value);
  }
}

}  // namespace

void WriteResultCsv(std::FILE* stream, const DetectionResult& result) {
  const bool scored = !result.scores.empty();
  std::fputs(scored ? "record,flag,score\n" : "record,flag\n", stream);
  for (size_t i = 0; i < result.flags.size(); ++i) {
    std::fprintf(stream, "%zu,%d", i + 1, static_cast<int>(result.flags[i]));
    if (scored) {
      std::fputc(',', stream);
      WriteNumber(stream, result.scores[i]);
    }
    std::fputc('\n', stream);
  }
}

void WriteMatrixCsv(std::FILE* stream, const CodedMatrix& matrix) {
  for (size_t i = 0; i < matrix.rows; ++i) {
    for (size_t j = 0; j < matrix.columns; ++j) {
      if (j > 0) std::fputc(',', stream);
      WriteNumber(stream, matrix.At(i, j));
    }
    std::fputc('\n', stream);
  }
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
  std::vector<char> name(path.begin(), path.end());
  const char suffix[] = ".tmp-XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) throw ToolError(path + ": cannot create: " + std::strerror(errno));
  temporary_ = name.data();
  // mkstemp makes the file private; a result file gets the usual mode.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  stream_ = fdopen(descriptor, "w");
  if (stream_ == nullptr) {
    const int error = errno;
    close(descriptor);
    unlink(temporary_.c_str());
    throw ToolError(path + ": cannot create: " + std::strerror(error));
  }
}

OutputFile::~OutputFile() {
  if (stream_ == nullptr) return;
  std::fclose(stream_);
  unlink(temporary_.c_str());
}

void OutputFile::Commit() {
  std::FILE* stream = stream_;
  stream_ = nullptr;
  const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
  const int writeError = errno;
  const bool closed = std::fclose(stream) == 0;
  const int closeError = errno;
  if (!written || !closed) {
    unlink(temporary_.c_str());
    throw ToolError(path_ + ": cannot write: " + std::strerror(written ? closeError : writeError));
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    unlink(temporary_.c_str());
    throw ToolError(path_ + ": cannot write: " + std::strerror(error));
  }
}
