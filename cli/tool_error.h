// The one kind of failure the command-line tool reports: a complete,
// user-facing line (without the program name) such as
// "votes.csv: line 12, column 5 (V5): the record has 4 fields, the header 17".
// The tool prints it once and exits with status 2.
#pragma once

#include <stdexcept>
#include <string>

class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& line) : std::runtime_error(line) {}
};
