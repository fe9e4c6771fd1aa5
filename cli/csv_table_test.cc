/*
 * Checks the CSV reader through tables of small inputs parsed from memory: one table compares the
 * header, cells and starting lines of good input, the other the exact wording of errors. A last
 * test goes through the file system for a file that cannot be opened.
 */
#include "cli/csv_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/tool_error.h"

namespace {

std::vector<std::string> Fields(const CsvTable& table) { return table.cells; }

struct ReadCase {
  const char* name;
  std::string text;
  std::vector<std::string> header;
  std::vector<std::string> cells;
  std::vector<size_t> lines;
};

TEST(CsvTable, ReadsRfc4180Fields) {
  const ReadCase cases[] = {
      {"quoted delimiter and doubled quote",
       "a,b\n\"x,1\",\"he said \"\"hi\"\"\"\n",
       {"a", "b"},
       {"x,1", "he said \"hi\""},
       {2}},
      {"line break inside quotes",
       "a,b\n\"one\ntwo\",z\n3,4\n",
       {"a", "b"},
       {"one\ntwo", "z", "3", "4"},
       {2, 4}},
      {"empty fields, quoted or not, are missing",
       "a,b\n,\n\"\",x\n",
       {"a", "b"},
       {"", "", "", "x"},
       {2, 3}},
      {"blanks belong to the value", "a,b\n y ,n \n", {"a", "b"}, {" y ", "n "}, {2}},
      {"CR LF line ends", "a,b\r\n1,2\r\n", {"a", "b"}, {"1", "2"}, {2}},
      {"byte-order mark dropped",
       "\xEF\xBB\xBF"
       "a,b\n1,2\n",
       {"a", "b"},
       {"1", "2"},
       {2}},
      {"blank lines skipped, lines still counted", "a\n\n1\n\n\n2\n", {"a"}, {"1", "2"}, {3, 6}},
      {"no line end after the last record", "a,b\n1,2", {"a", "b"}, {"1", "2"}, {2}},
      {"header only", "a,b\n", {"a", "b"}, {}, {}},
  };
  for (const ReadCase& c : cases) {
    // Default options: a comma, no guessing, and no text besides the empty field that means
    // missing.
    const CsvTable table = ParseCsvText(c.text, "t.csv");
    EXPECT_EQ(table.header, c.header) << c.name;
    EXPECT_EQ(Fields(table), c.cells) << c.name;
    EXPECT_EQ(table.recordLines, c.lines) << c.name;
  }
}

struct ErrorCase {
  const char* name;
  std::string text;
  std::string message;  // the whole line, or its start when `prefix`
  bool prefix;
};

TEST(CsvTable, FailuresNameLineAndColumn) {
  const ErrorCase cases[] = {
      {"record too short", "a,b,c\n1,2,3\n4,5\n",
       "t.csv: line 3, column 3 (c): the record has 2 fields, the header has 3", false},
      {"record too long", "a,b\n1,2,3\n",
       "t.csv: line 2, column 3: the record has 3 fields, the header has 2", false},
      {"one field", "a,b\n1,2\n3\n",
       "t.csv: line 3, column 2 (b): the record has 1 field, the header has 2", false},
      {"ragged record after a quoted line break", "a,b\n\"x\ny\",1\n2\n",
       "t.csv: line 4, column 2 (b): the record has 1 field, the header has 2", false},
      {"text after a closing quote", "a,b\n1,2\n3,\"x\"y\n",
       "t.csv: line 3, column 2 (b): malformed quoted field", true},
      {"quote never closed", "a,b\n1,2\n3,\"open\nstill open\n",
       "t.csv: line 3, column 2 (b): a quoted field is not closed before the end of the input",
       false},
      {"empty input", "", "t.csv: line 1: no header row (the input is empty)", false},
      {"blank lines only", "\n\n", "t.csv: line 1: no header row (the input is empty)", false},
  };
  for (const ErrorCase& c : cases) {
    try {
      ParseCsvText(c.text, "t.csv");
      // Non-fatal, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ToolError& error) {
      const std::string message = error.what();
      // The malformed-quote message goes on with an explanation whose wording is not pinned here.
      if (c.prefix) {
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.name;
      } else {
        EXPECT_EQ(message, c.message) << c.name;
      }
      // A message must fit on one line even when the input has breaks inside quotes.
      EXPECT_EQ(message.find('\n'), std::string::npos) << c.name;
    }
  }
}

TEST(CsvTable, MissingFileIsNamed) {
  try {
    ReadCsvFile("no-such-file.csv");
    ADD_FAILURE() << "no error";
  } catch (const ToolError& error) {
    // The reason is the system's text for the errno left by fopen, so the folder check must not
    // disturb it.
    EXPECT_STREQ(error.what(), "no-such-file.csv: cannot open: No such file or directory");
  }
}

}  // namespace
