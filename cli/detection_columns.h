// How the subcommands that read a table for detection read it and which of
// its columns the methods see, so that every one of them (the methods and
// supports) works on the very same coded table.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/csv_table.h"

// The reading options from --delimiter (, ; tab or auto) and --na; a
// ToolError for another delimiter.
CsvOptions CsvReadOptions(const std::string& delimiter, const std::vector<std::string>& missing);

// Every column but the label's (labelColumn: table.columns() for none) and
// those named by --id. ToolErrors: an --id no column has, no column left.
std::vector<size_t> DetectionColumns(const CsvTable& table, size_t labelColumn,
                                     const std::vector<std::string>& ids);
