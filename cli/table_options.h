// The options that say which table a command reads and which of its columns
// it leaves out, declared once for the method commands, supports and
// evaluate, so that their names, value names and repeat rules stay the same
// in every command. The help texts that differ between commands are passed in.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

// The positional INPUT: a CSV file, or standard input for - or nothing.
void AddInputOption(CLI::App& command, std::string& input);

// --delimiter D and --na TEXT (one text each, repeatable, so that the input
// file may follow).
void AddFieldOptions(CLI::App& command, std::string& delimiter, std::vector<std::string>& missing,
                     const std::string& missingHelp);

// --id COLUMN, repeatable like --na.
void AddIdOption(CLI::App& command, std::vector<std::string>& ids, const std::string& help);

// --label COLUMN.
void AddLabelOption(CLI::App& command, std::string& label, const std::string& help);
