// The options of the explanations (explanation_output.h) on a method's
// subcommand, and what they ask for:
//   --explain                every flagged record, most outlying first (by
//                            rank; greedy by its picks; local search by
//                            record number);
//   --explain-record N       record N as the output numbers it (from 1);
//                            repeatable, explained after the flagged ones;
//   --explain-format F       text (the default) or json (one object a line).
// Refusals are ToolErrors naming the option.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "cli/csv_table.h"
#include "cli/detection_run.h"
#include "cli/explanation_output.h"

void AddExplainOptions(CLI::App& command, bool& explain, std::vector<long long>& records,
                       std::string& format);

// The request for the asked records (from 0); the flagged ones are added
// once the run is done (FlaggedRecords). Refuses a method without
// explanations, a record outside 1 to N, a format other than text or json
// and a format given without anything to explain.
ExplainRequest ReadExplainOptions(const MethodInfo& method, const CsvTable& table, bool explain,
                                  const std::vector<long long>& records, const std::string& format,
                                  bool formatGiven);

// The flagged records, most outlying first, then those of `asked` not among
// them.
std::vector<uint32_t> FlaggedRecords(const DetectionResult& result,
                                     const std::vector<uint32_t>& asked);
