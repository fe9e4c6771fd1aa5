// A CSV file with a header row, read as strings (RFC 4180: fields may be
// quoted, "" is a quote inside a quoted field, quoted fields may hold
// delimiters and line breaks). An empty field, quoted or not, is a missing
// value and is kept as the empty string. Fields are taken byte for byte:
// blanks around a value belong to it. Lines holding nothing are skipped; a
// UTF-8 byte-order mark before the header is dropped; CR LF line ends are
// accepted.
//
// Every failure is a ToolError naming the source, the line and, where there
// is one, the column (1-based field number and its header name): a file that
// cannot be opened or read, a malformed quoted field, a record whose field
// count differs from the header's, a file without a header row.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "coding/table_coding.h"

struct CsvTable final : CategoryTable {
  std::string source;               // how messages name the input
  std::vector<std::string> header;  // the column names
  // The records' fields, record by record (records() x columns()).
  std::vector<std::string> cells;
  // The line on which each record starts (the header is line 1).
  std::vector<size_t> recordLines;

  size_t columns() const { return header.size(); }
  size_t records() const { return recordLines.size(); }
  const std::string& Cell(size_t record, size_t column) const {
    return cells[record * header.size() + column];
  }
  size_t CategoryRows() const override { return records(); }
  std::string_view CategoryCell(size_t row, size_t column) const override {
    return Cell(row, column);
  }

  // The delimiter the table was read with, and the one its header seems to
  // use when that differs (0 when it does not), for a warning.
  char delimiter = ',';
  char likelyDelimiter = 0;

  // "line 12, column 5 (V5)" for messages.
  std::string Where(size_t line, size_t column) const;
};

// How a table is read besides RFC 4180.
struct CsvOptions {
  char delimiter = ',';
  bool guessDelimiter = false;  // take ',', ';' or tab, whichever the header holds most of
  // Field texts that mean a missing value besides the empty field (e.g. "?",
  // "NA"); such fields are read as empty.
  std::vector<std::string> missing;
};

// Reads the whole stream; `source` is the name used in messages.
CsvTable ReadCsv(std::FILE* stream, const std::string& source, const CsvOptions& options = {});
// Opens `path` ("-" reads standard input, named "(standard input)").
CsvTable ReadCsvFile(const std::string& path, const CsvOptions& options = {});
// ReadCsvFile for a command, which has nothing to do without a record: a
// ToolError when no record follows the header.
CsvTable ReadCsvRecords(const std::string& path, const CsvOptions& options = {});
// Parses text held in memory (tests).
CsvTable ParseCsvText(const std::string& text, const std::string& source,
                      const CsvOptions& options = {});

// The delimiter the first line of `text` most likely uses: ',', ';' or tab,
// whichever occurs most often outside quotes (',' when none does).
char GuessDelimiter(const char* text, size_t length);
