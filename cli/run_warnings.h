// Warnings about a run whose result would mean little: one line each, for
// standard error; the run goes on and the tool still succeeds.
//
// Of the table (before the run):
//   - the header holds no delimiter but another one (likely --delimiter);
//   - only one column is left to detect on;
//   - a column holds a different value in every record (an identifier:
//     --id COLUMN leaves it out);
//   - a column looks numeric with many distinct values (bin it first);
//   - Otey on so many columns that its double sums cannot tell records
//     apart by a few itemsets.
// Of the result:
//   - no itemset reaches the minimum support (every FPOF or Otey score ties),
//     with the support that would give itemsets;
//   - every score ties.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/csv_table.h"
#include "coding/table_coding.h"
#include "core/detector.h"

// Each line on standard error, as "korvath-outliers: warning: LINE".
void PrintWarnings(const std::vector<std::string>& warnings);

std::vector<std::string> TableWarnings(const CsvTable& table, const std::vector<size_t>& columns,
                                       const char* method);

std::vector<std::string> ResultWarnings(const CsvTable& table, const CategoryCoding& coding,
                                        const char* method, bool itemsets, double minimumSupport,
                                        const DetectionResult& result);
