/*
 * Writes the key to a numeric matrix as CSV and settles where that key goes. Its path is derived
 * from the matrix's own and is empty where no file can sit beside it; a separate check rejects a
 * path that coincides with one of the run's outputs.
 */
#include "cli/codebook_output.h"

#include <sys/stat.h>

#include <vector>

#include "cli/output_file.h"
#include "cli/tool_error.h"

namespace {

// A CSV field, quoted when it holds a delimiter, a quote, a line break or
// blanks at an end (which a reader could trim).
std::string Field(const std::string& text) {
  const bool plain = text.find_first_of(",\"\r\n") == std::string::npos &&
                     (text.empty() || (text.front() != ' ' && text.back() != ' '));
  if (plain) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside the field is doubled: a"b is written as "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

void WriteCodebookCsv(std::FILE* stream, const ValueNames& names, const CodedMatrix& codes,
                      bool items) {
  std::fputs("matrix_column,code,column,value\n", stream);
  // Not reset between columns: in item mode, columns with 3 and 2 categories get 1 to 3 and 4 to
  // 5.
  uint32_t item = 1;
  for (size_t j = 0; j < names.Columns(); ++j) {
    const std::string column = Field(names.Column(j));
    bool missing = false;
    // Item mode skips the scan, so missing stays false and no line for 0 is written.
    for (size_t i = 0; i < codes.rows && !items; ++i) missing = missing || codes.At(i, j) == 0;
    if (missing) std::fprintf(stream, "%zu,0,%s,\n", j + 1, column.c_str());
    for (int64_t code = 1; !names.Missing(j, code); ++code) {
      const long long number = items ? static_cast<long long>(item++) : static_cast<long long>(code);
      std::fprintf(stream, "%zu,%lld,%s,%s\n", j + 1, number, column.c_str(),
                   Field(names.Value(j, code)).c_str());
    }
  }
}

std::string CodebookPath(const std::string& matrixPath) {
  if (matrixPath == "-") return "";
  // A device or FIFO written through has no folder of files beside it.
  struct stat status;
  // A matrix file that does not exist yet fails stat and goes on to get a name.
  if (stat(matrixPath.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return "";
  const std::string suffix = ".csv";
  // Strictly longer than the suffix, so a file named just ".csv" is not cut down to nothing and
  // gives ".csv.codebook.csv".
  const bool csv = matrixPath.size() > suffix.size() &&
                   matrixPath.compare(matrixPath.size() - suffix.size(), suffix.size(), suffix) == 0;
  return (csv ? matrixPath.substr(0, matrixPath.size() - suffix.size()) : matrixPath) +
         ".codebook.csv";
}

void CheckCodebookPath(const std::string& codebookPath, const std::string& output,
                       const std::string& matrixOutput) {
  for (const std::string& other : {output, matrixOutput}) {
    // Equal text is caught even before either file exists; an empty name is skipped.
    if (!other.empty() && (other == codebookPath || SameFile(other, codebookPath))) {
      throw ToolError("--write-matrix " + matrixOutput + ": its codebook " + codebookPath +
                      " would be the file " + other + "; write the matrix to another name");
    }
  }
}
