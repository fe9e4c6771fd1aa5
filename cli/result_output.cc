/*
 * Formats a detection result or a coded matrix as CSV text on a stream the caller has opened, with
 * both writers sending their doubles through one helper.
 */
#include "cli/result_output.h"

#include <cmath>
#include <vector>

#include "cli/tool_error.h"

namespace {

// NaN and infinities are spelled by hand because printf's own text for them varies between
// platforms ("nan", "-nan", "inf").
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

void WriteResultCsv(std::FILE* stream, const DetectionResult& result,
                    const std::vector<size_t>* order) {
  const bool scored = !result.scores.empty();
  std::fputs(scored ? "record,flag,score\n" : "record,flag\n", stream);
  for (size_t line = 0; line < result.flags.size(); ++line) {
    const size_t i = order != nullptr ? (*order)[line] : line;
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
