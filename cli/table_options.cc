/*
 * Declares the shared table options on a CLI11 command. Each is bound by reference to the caller's
 * variable, which CLI11 fills while parsing, so it must still exist then.
 */
#include "cli/table_options.h"

#include <CLI/CLI.hpp>

void AddInputOption(CLI::App& command, std::string& input) {
  command.add_option("input", input, "CSV file with a header row; - or nothing reads standard input")
      ->type_name("FILE");
}

void AddFieldOptions(CLI::App& command, std::string& delimiter, std::vector<std::string>& missing,
                     const std::string& missingHelp) {
  command
      .add_option("--delimiter", delimiter,
                  "the field delimiter: , ; tab, or auto (the one the header uses)")
      ->type_name("D");
  command.add_option("--na", missing, missingHelp)
      ->allow_extra_args(false)  // one text each: the input file may follow
      ->type_name("TEXT");
}

void AddIdOption(CLI::App& command, std::vector<std::string>& ids, const std::string& help) {
  // A vector option otherwise goes on taking words: `--id a small.csv` would read the file name as
  // a second column.
  command.add_option("--id", ids, help)->allow_extra_args(false)->type_name("COLUMN");
}

void AddLabelOption(CLI::App& command, std::string& label, const std::string& help) {
  command.add_option("--label", label, help)->type_name("COLUMN");
}
