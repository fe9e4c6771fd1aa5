/*
 * Turns a column name into its index, then picks the value of that column that counts as outlying,
 * throwing a ToolError where the table does not settle the answer. Callers look up the index
 * first, as the second function takes it for granted.
 */
#include "cli/label_column.h"

#include <unordered_map>
#include <vector>

#include "cli/tool_error.h"

size_t FindLabelColumn(const CsvTable& table, const std::string& label, const char* option) {
  std::vector<size_t> found;
  for (size_t j = 0; j < table.columns(); ++j) {
    if (table.header[j] == label) found.push_back(j);
  }
  if (found.size() == 1) return found[0];
  if (found.size() > 1) {
    throw ToolError(table.source + ": line 1, columns " + std::to_string(found[0] + 1) + " and " +
                    std::to_string(found[1] + 1) + ": two columns are named \"" + label +
                    "\"; " + option + " needs a unique name");
  }
  // Names at most 20 columns, so that a wide table still gives a readable message.
  std::string names;
  for (size_t j = 0; j < table.columns() && j < 20; ++j) {
    names += (j == 0 ? "" : ", ") + table.header[j];
  }
  if (table.columns() > 20) names += ", ...";
  throw ToolError(table.source + ": line 1: " + option + ": no column named \"" + label +
                  "\" (the columns are " + names + ")");
}

std::string ChooseOutlierClass(const CsvTable& table, size_t column, const std::string& asked) {
  std::unordered_map<std::string, size_t> counts;
  std::vector<std::string> order;
  for (size_t i = 0; i < table.records(); ++i) {
    const std::string& value = table.Cell(i, column);
    if (value.empty()) continue;
    // A count leaving 0 marks a new value, so order lists the distinct values as first seen; the
    // map's own order is unspecified.
    if (counts[value]++ == 0) order.push_back(value);
  }
  const std::string where =
      table.source + ": column " + std::to_string(column + 1) + " (" + table.header[column] + ")";
  if (!asked.empty()) {
    if (counts.count(asked) == 0) {
      throw ToolError(where + ": --outlier-class: no record has the value \"" + asked + "\"");
    }
    return asked;
  }
  if (order.empty()) throw ToolError(where + ": --label: every value of the column is missing");
  std::string rarest = order[0];
  for (const std::string& value : order) {
    // Strictly less keeps the earlier value on a tie: b, a, a, b gives b.
    if (counts[value] < counts[rarest]) rarest = value;
  }
  return rarest;
}

