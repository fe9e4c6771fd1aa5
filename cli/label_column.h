// The label column of a table and the class of it that counts as outlying,
// as both the method subcommands and evaluate take them from --label and
// --outlier-class. Failures are ToolErrors naming the file and the column.
#pragma once

#include <cstddef>
#include <string>

#include "cli/csv_table.h"

// The one column named `label`; `option` is how messages name the option
// that asked for it.
size_t FindLabelColumn(const CsvTable& table, const std::string& label,
                       const char* option = "--label");

// The class that counts as outlying: the one asked for (which some record
// must hold), or with `asked` empty the rarest non-missing value (the first
// seen among equally rare ones).
std::string ChooseOutlierClass(const CsvTable& table, size_t column, const std::string& asked);
