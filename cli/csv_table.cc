/*
 * Turns CSV bytes into a table of strings by driving libcsv. A reader picks the delimiter from the
 * first bytes, feeds a Parser, finishes it, and then blanks the cells that stand for missing
 * values. The libcsv callbacks and the Parser share one ParseState: the callbacks fill the table
 * and note a failure there, and the Parser tracks lines and throws. Finish must follow the last
 * Feed, because a final record without a line end is delivered there.
 */
#include "cli/csv_table.h"

#include <csv.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cli/tool_error.h"

namespace {

// libcsv is C: its callbacks must not throw, so they record the first
// failure and the reader throws once csv_parse has returned.
struct ParseState {
  CsvTable* table;
  bool inHeader = true;
  size_t fieldCount = 0;       // fields of the current record so far
  size_t line = 1;             // the line being fed
  size_t recordLine = 1;       // where the current record started
  bool betweenRecords = true;  // no byte of the next record fed yet
  std::string failure;
};

// Fields beyond the header's count are counted but not stored, so the message in OnRecordEnd can
// give the record's true length.
void OnField(void* data, size_t length, void* user) {
  auto* state = static_cast<ParseState*>(user);
  if (!state->failure.empty()) return;
  CsvTable& table = *state->table;
  if (state->inHeader) {
    table.header.emplace_back(static_cast<const char*>(data), length);
  } else if (state->fieldCount < table.columns()) {
    table.cells.emplace_back(static_cast<const char*>(data), length);
  }
  ++state->fieldCount;
}

void OnRecordEnd(int, void* user) {
  auto* state = static_cast<ParseState*>(user);
  if (!state->failure.empty()) return;
  CsvTable& table = *state->table;
  const size_t count = state->fieldCount;
  state->fieldCount = 0;
  state->betweenRecords = true;
  if (state->inHeader) {
    state->inHeader = false;
    return;
  }
  if (count != table.columns()) {
    // Points at the first absent field or the first surplus one: under a header of 3, a record of
    // 2 gives column 3; under a header of 2, a record of 3 also gives column 3, which has no name.
    const size_t column = count < table.columns() ? count + 1 : table.columns() + 1;
    state->failure = table.source + ": " + table.Where(state->recordLine, column) +
                     ": the record has " + std::to_string(count) +
                     (count == 1 ? " field" : " fields") + ", the header has " +
                     std::to_string(table.columns());
    return;
  }
  // Reached just for records of full width, which keeps cells at records() times columns(), as
  // Cell's indexing needs.
  table.recordLines.push_back(state->recordLine);
}

// Mirrors libcsv, which skips empty lines without a callback. A line of spaces is not blank here,
// since spaces are data.
bool IsBlankLine(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != '\n' && text[i] != '\r') return false;
  }
  return true;
}

// Blanks are data in RFC 4180; libcsv would trim them from unquoted fields.
int NoSpaces(unsigned char) { return 0; }

class Parser {
 public:
  Parser(CsvTable* table, char delimiter) {
    state_.table = table;
    table->delimiter = delimiter;
    // Strict mode makes a stray quote an error, and the second flag does the same for a quote
    // still open at the end; by default libcsv accepts both.
    if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) != 0) {
      throw ToolError(table->source + ": cannot start the CSV parser");
    }
    csv_set_space_func(&parser_, NoSpaces);
    csv_set_delim(&parser_, static_cast<unsigned char>(delimiter));
  }
  // The libcsv parser owns a buffer that the destructor frees, so a copy would free it twice.
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  ~Parser() { csv_free(&parser_); }

  // Feeds bytes; line by line, so that every failure knows its line.
  void Feed(const char* text, size_t length) {
    // Checked on the first non-empty chunk alone; left in, the mark would become part of the first
    // column's name.
    if (firstBytes_ && length > 0) {
      firstBytes_ = false;
      if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        length -= 3;
      }
    }
    while (length > 0) {
      const void* newline = std::memchr(text, '\n', length);
      const size_t piece =
          newline == nullptr ? length : static_cast<const char*>(newline) - text + 1;
      // A record starts at its first line that is not blank. Later lines of a quoted field leave
      // recordLine alone, because betweenRecords stays false until OnRecordEnd.
      if (state_.betweenRecords && !IsBlankLine(text, piece)) {
        state_.recordLine = state_.line;
        state_.betweenRecords = false;
      }
      const size_t parsed = csv_parse(&parser_, text, piece, OnField, OnRecordEnd, &state_);
      // Checked before the line number moves on, so a message names the line just parsed.
      CheckFailure(parsed != piece);
      // A line cut by the end of a chunk has no newline yet, so it is counted once, when its rest
      // arrives.
      if (newline != nullptr) ++state_.line;
      text += piece;
      length -= piece;
    }
  }

  void Finish() {
    // Flushes a last record that has no line end, so the callbacks can still run and fail here;
    // hence the check below.
    const int status = csv_fini(&parser_, OnField, OnRecordEnd, &state_);
    if (status != 0 || csv_error(&parser_) == CSV_EPARSE) {
      if (state_.failure.empty()) {
        state_.failure = Source() + ": " +
                         state_.table->Where(state_.recordLine, state_.fieldCount + 1) +
                         ": a quoted field is not closed before the end of the input";
      }
    }
    CheckFailure(false);
    // Still set when no record ever ended, as with empty input or blank lines alone.
    if (state_.inHeader) {
      throw ToolError(Source() + ": line 1: no header row (the input is empty)");
    }
  }

 private:
  const std::string& Source() const { return state_.table->source; }

  void CheckFailure(bool parserStopped) {
    // A failure noted by a callback takes precedence over the parser's own error.
    if (parserStopped && state_.failure.empty()) {
      const int error = csv_error(&parser_);
      if (error == CSV_EPARSE) {
        state_.failure = Source() + ": " + state_.table->Where(state_.line, state_.fieldCount + 1) +
                         ": malformed quoted field (a quote inside a field must be doubled, "
                         "and a quoted field must end at a comma or a line end)";
      } else {
        state_.failure =
            Source() + ": line " + std::to_string(state_.line) + ": " + csv_strerror(error);
      }
    }
    if (!state_.failure.empty()) throw ToolError(state_.failure);
  }

  csv_parser parser_;
  ParseState state_;
  bool firstBytes_ = true;
};

}  // namespace

std::string CsvTable::Where(size_t line, size_t column) const {
  std::string where = "line " + std::to_string(line) + ", column " + std::to_string(column);
  if (column >= 1 && column <= header.size()) where += " (" + header[column - 1] + ")";
  return where;
}

// Counts up to the first line end outside quotes. A comma wins ties, and a semicolon wins a tie
// with a tab: a;b,c;d has two semicolons against one comma and gives a semicolon. A doubled quote
// flips the state twice and so changes nothing.
char GuessDelimiter(const char* text, size_t length) {
  size_t counts[3] = {0, 0, 0};  // ',', ';', tab
  bool quoted = false;
  for (size_t i = 0; i < length && (quoted || (text[i] != '\n' && text[i] != '\r')); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (quoted) continue;
    if (text[i] == ',') ++counts[0];
    if (text[i] == ';') ++counts[1];
    if (text[i] == '\t') ++counts[2];
  }
  if (counts[1] > counts[0] && counts[1] >= counts[2]) return ';';
  if (counts[2] > counts[0] && counts[2] > counts[1]) return '\t';
  return ',';
}

namespace {

// The delimiter to read with, from the options and the first bytes, and the
// likely one for the warning.
char ChooseDelimiter(const CsvOptions& options, const char* first, size_t length,
                     char& likely) {
  const char guessed = GuessDelimiter(first, length);
  const char delimiter = options.guessDelimiter ? guessed : options.delimiter;
  // Reading a;b;c with a comma gives likely ';'; it is 0 when the two agree, as they must when
  // guessing is on.
  likely = guessed != delimiter ? guessed : 0;
  return delimiter;
}

// Compares whole cells byte for byte, so "?" does not match " ?". The header is left as it is.
void MarkMissing(CsvTable& table, const CsvOptions& options) {
  if (options.missing.empty()) return;
  for (std::string& cell : table.cells) {
    for (const std::string& missing : options.missing) {
      if (cell == missing) {
        cell.clear();
        break;
      }
    }
  }
}

}  // namespace

CsvTable ReadCsv(std::FILE* stream, const std::string& source, const CsvOptions& options) {
  CsvTable table;
  table.source = source;
  std::vector<char> buffer(1 << 16);
  std::unique_ptr<Parser> parser;
  for (;;) {
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), stream);
    // Created after the first read because the delimiter is guessed from those bytes, and even
    // when nothing was read, so that Finish can report the empty input.
    if (!parser) {
      const char delimiter =
          ChooseDelimiter(options, buffer.data(), got, table.likelyDelimiter);
      parser = std::make_unique<Parser>(&table, delimiter);
    }
    if (got > 0) parser->Feed(buffer.data(), got);
    // A short read means the end or an error, and ferror tells which.
    if (got < buffer.size()) {
      if (std::ferror(stream)) {
        throw ToolError(source + ": cannot read: " + std::strerror(errno));
      }
      break;
    }
  }
  parser->Finish();
  MarkMissing(table, options);
  return table;
}

CsvTable ReadCsvFile(const std::string& path, const CsvOptions& options) {
  if (path == "-") return ReadCsv(stdin, "(standard input)", options);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    // Saved at once, since the folder check below may change errno.
    const int error = errno;
    // Windows refuses to open a folder, POSIX refuses to read it: one message.
    std::error_code unused;
    if (std::filesystem::is_directory(path, unused)) {
      throw ToolError(path + ": cannot read: " + std::strerror(EISDIR));
    }
    throw ToolError(path + ": cannot open: " + std::strerror(error));
  }
  // Closes the file on a throw as well, which is how ReadCsv reports failures.
  struct Closer {
    std::FILE* file;
    ~Closer() { std::fclose(file); }
  } closer{file};
  return ReadCsv(file, path, options);
}

CsvTable ParseCsvText(const std::string& text, const std::string& source,
                      const CsvOptions& options) {
  CsvTable table;
  table.source = source;
  Parser parser(&table, ChooseDelimiter(options, text.data(), text.size(), table.likelyDelimiter));
  parser.Feed(text.data(), text.size());
  parser.Finish();
  MarkMissing(table, options);
  return table;
}

// A header alone is a valid table for ReadCsvFile; the refusal is added here.
CsvTable ReadCsvRecords(const std::string& path, const CsvOptions& options) {
  CsvTable table = ReadCsvFile(path, options);
  if (table.records() == 0) {
    throw ToolError(table.source + ": line 1: no records after the header");
  }
  return table;
}
