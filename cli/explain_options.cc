/*
 * Checks the explanation options against the method and the table, then merges the records asked
 * for with those a finished run flagged. AddExplainOptions only binds the caller's variables,
 * which the parser fills later, so they must outlive the parse and be filled before
 * ReadExplainOptions reads them. Record numbers count from 1 up to ReadExplainOptions and from 0
 * after it. FlaggedRecords needs the result, so it comes last.
 */
#include "cli/explain_options.h"

#include <algorithm>

#include "cli/tool_error.h"
#include "explain/outlying_rank.h"

void AddExplainOptions(CLI::App& command, bool& explain, std::vector<long long>& records,
                       std::string& format) {
  command.add_flag("--explain", explain,
                   "explain every flagged record on standard error, in the table's own words");
  // CLI11 lets a vector option swallow several values in a row; allow_extra_args(false) limits it
  // to one per use, so in "--explain-record 1 t.csv" the file stays a positional argument.
  command
      .add_option("--explain-record", records,
                  "explain record N (numbered as the output numbers it, from 1; repeatable)")
      ->allow_extra_args(false)
      ->type_name("N");
  command.add_option("--explain-format", format, "text (the default) or json (one object a line)")
      ->type_name("F");
}

ExplainRequest ReadExplainOptions(const MethodInfo& method, const CsvTable& table, bool explain,
                                  const std::vector<long long>& records, const std::string& format,
                                  bool formatGiven) {
  ExplainRequest request;
  const bool asked = explain || !records.empty();
  if (asked && !Explains(method)) {
    throw ToolError(std::string(explain ? "--explain" : "--explain-record") + ": " + method.name +
                    " has no explanations (fpof, otey, avf, greedy and local-search do)");
  }
  // The format is checked even when nothing is to be explained, so the caller's string must start
  // as "text": an empty one is refused.
  if (format == "json") {
    request.format = ExplainFormat::kJson;
  } else if (format != "text") {
    throw ToolError("--explain-format " + format + ": expected text or json");
  }
  // Needs its own flag because the value can't tell a typed "text" from the default.
  if (formatGiven && !asked) {
    throw ToolError("--explain-format needs --explain or --explain-record N");
  }
  for (const long long record : records) {
    if (record < 1 || static_cast<unsigned long long>(record) > table.records()) {
      throw ToolError(table.source + ": --explain-record " + std::to_string(record) +
                      " is out of range: the records are numbered 1 to " +
                      std::to_string(table.records()));
    }
    // The range check keeps the subtraction from going below 0. Repeats are kept here.
    request.records.push_back(static_cast<uint32_t>(record - 1));
  }
  return request;
}

std::vector<uint32_t> FlaggedRecords(const DetectionResult& result,
                                     const std::vector<uint32_t>& asked) {
  std::vector<uint32_t> records;
  // Picks already stand in the order they were made, so they are used unsorted.
  if (!result.picks.empty()) {
    records = result.picks;
  } else {
    for (uint32_t r = 0; r < result.flags.size(); ++r) {
      if (result.flags[r] != 0) records.push_back(r);
    }
    // Without a score direction there are no ranks, and the records stay in ascending order.
    if (result.direction != ScoreDirection::kNone) {
      const std::vector<uint32_t> ranks = OutlyingRanks(result.scores, result.direction);
      std::sort(records.begin(), records.end(),
                [&](uint32_t a, uint32_t b) { return ranks[a] < ranks[b]; });
    }
  }
  for (const uint32_t record : asked) {
    // The search covers records appended by this loop too, so flagged {4} with asked {0, 4, 0}
    // gives {4, 0}.
    if (std::find(records.begin(), records.end(), record) == records.end()) {
      records.push_back(record);
    }
  }
  return records;
}
