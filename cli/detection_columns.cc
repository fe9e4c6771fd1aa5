/*
 * Maps the --delimiter and --na values to reading options, and picks the columns that detection
 * works on once the label and the --id columns are set aside. A delimiter it does not know, or a
 * table left without columns, ends in a ToolError.
 */
#include "cli/detection_columns.h"

#include "cli/label_column.h"
#include "cli/tool_error.h"

CsvOptions CsvReadOptions(const std::string& delimiter, const std::vector<std::string>& missing) {
  CsvOptions read;
  read.missing = missing;
  const std::string& d = delimiter;
  if (d == "auto") {
    read.guessDelimiter = true;
  } else if (d == "tab" || d == "\\t" || d == "\t") {
    read.delimiter = '\t';
  } else if (d == "," || d == ";") {
    read.delimiter = d[0];
  } else {
    throw ToolError("--delimiter " + d + ": expected , ; tab or auto");
  }
  return read;
}

std::vector<size_t> DetectionColumns(const CsvTable& table, size_t labelColumn,
                                     const std::vector<std::string>& ids) {
  std::vector<bool> leftOut(table.columns(), false);
  // Without this test the no-label value table.columns() would index one past the end of leftOut.
  if (labelColumn < table.columns()) leftOut[labelColumn] = true;
  // Marks by index, so an id given twice drops its column once.
  for (const std::string& id : ids) leftOut[FindLabelColumn(table, id, "--id")] = true;
  std::vector<size_t> columns;
  for (size_t j = 0; j < table.columns(); ++j) {
    if (!leftOut[j]) columns.push_back(j);
  }
  if (columns.empty()) {
    throw ToolError(table.source + ": no column is left to detect on (--label and --id take "
                    "them all)");
  }
  return columns;
}
