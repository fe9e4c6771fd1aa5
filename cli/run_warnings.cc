/*
 * Looks for signs that a run will say little and returns one message per sign, stopping nothing.
 * TableWarnings reads the text cells of the chosen columns before detection; ResultWarnings reads
 * the category codes and the scores afterwards. Both return their lines in a vector, empty when
 * there is nothing to say, and PrintWarnings puts such lines on standard error, which keeps them
 * out of a result sent to standard output.
 */
#include "cli/run_warnings.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace {

// Below this many records every column of a small example would look like
// an identifier.
constexpr size_t kFewestRecordsForIdentifiers = 10;

std::string ColumnName(const CsvTable& table, size_t column) {
  return "column " + std::to_string(column + 1) + " (" + table.header[column] + ")";
}

std::string DelimiterName(char delimiter) {
  if (delimiter == '\t') return "tab";
  return std::string("'") + delimiter + "'";
}

// strtod must consume the whole text: "12a" stops at the "a" and fails, while "1e3", "-4.5" and
// also "nan" pass. The empty text is refused first, since there the end pointer would match
// without any number.
bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// Identifier-like and numeric-looking columns.
void AddColumnWarnings(const CsvTable& table, size_t column, std::vector<std::string>& out) {
  const size_t n = table.records();
  std::unordered_set<std::string> distinct;
  bool numeric = true;
  size_t present = 0;
  for (size_t i = 0; i < n; ++i) {
    const std::string& cell = table.Cell(i, column);
    // An empty cell is a missing value: it counts neither as present nor as distinct and does not
    // stop a column from looking numeric.
    if (cell.empty()) continue;
    ++present;
    distinct.insert(cell);
    numeric = numeric && IsNumber(cell);
  }
  // As many distinct values as records means that no cell is empty and none repeats; a single
  // missing cell is enough to keep this warning away.
  if (n >= kFewestRecordsForIdentifiers && distinct.size() == n) {
    out.push_back(ColumnName(table, column) +
                  " holds a different value in every record, like an identifier: it makes "
                  "every record as rare as any other; leave it out with --id " +
                  table.header[column]);
    // A numeric identifier would meet the next test as well; returning here leaves it with one
    // warning.
    return;
  }
  // Both bounds must be passed. With 100 cells present the first decides, so 21 distinct values
  // warn; with 300 the second does, and it takes 31, as 30 * 10 is not above 300.
  if (numeric && present > 0 && distinct.size() > 20 && distinct.size() * 10 > present) {
    out.push_back(ColumnName(table, column) + " looks numeric with " +
                  std::to_string(distinct.size()) +
                  " distinct values, each taken as a category of its own: bin it into a few "
                  "ranges first");
  }
}

// Otey's score sums C(M, t) / t over the sizes; a contained itemset of size t
// lowers it by 1 / t, which rounding loses once that is below half the
// spacing of doubles at the sum.
void AddOteyWidthWarning(size_t m, std::vector<std::string>& out) {
  double sum = 0.0;
  double binomial = 1.0;
  for (size_t t = 1; t <= m; ++t) {
    // C(m, t) follows from C(m, t - 1) by the factor (m - t + 1) / t, so no factorial can
    // overflow. For m = 3 the sum is 3/1 + 3/2 + 1/3, about 4.83.
    binomial = binomial * static_cast<double>(m - t + 1) / static_cast<double>(t);
    sum += binomial / static_cast<double>(t);
  }
  const double halfSpacing = (std::nextafter(sum, INFINITY) - sum) / 2;
  // The largest itemset, of m items, changes the score least, by 1 / m; if even that is not below
  // half the spacing, there is nothing to warn of.
  if (1.0 / static_cast<double>(m) >= halfSpacing) return;
  // 1 / t falls below halfSpacing once t exceeds 1 / halfSpacing: at 0.25, itemsets of more than 4
  // items are lost. Above 1 even single items are.
  const std::string lost =
      1.0 < halfSpacing ? "no contained itemset changes a score"
                        : "a contained itemset of more than " +
                              std::to_string(static_cast<long long>(1.0 / halfSpacing)) +
                              " items changes no score";
  char near[32];
  std::snprintf(near, sizeof near, "%.3g", sum);
  out.push_back("otey on " + std::to_string(m) + " columns: the scores are sums near " + near +
                ", where " + lost +
                ", so records tie by rounding. Use fewer columns, or fpof or avf");
}

// The largest count of any one value in its column, with where it is.
struct FrequentValue {
  size_t count = 0;
  size_t column = 0;
  std::string value;
};

// Code 0 stands for a missing value and code c for categories[j][c - 1], so slot 0 of the counts
// is filled but not compared. The strict comparison keeps the first column and lowest code among
// equals; a count of 0 in the answer means no value is present.
FrequentValue MostFrequentValue(const CategoryCoding& coding) {
  FrequentValue best;
  const CodedMatrix& codes = coding.codes;
  for (size_t j = 0; j < codes.columns; ++j) {
    std::vector<size_t> counts(coding.categories[j].size() + 1, 0);
    for (size_t i = 0; i < codes.rows; ++i) ++counts[static_cast<size_t>(codes.At(i, j))];
    for (size_t c = 1; c < counts.size(); ++c) {
      if (counts[c] > best.count) best = FrequentValue{counts[c], j, coding.categories[j][c - 1]};
    }
  }
  return best;
}

size_t RecordsWithAValue(const CodedMatrix& codes) {
  size_t records = 0;
  for (size_t i = 0; i < codes.rows; ++i) {
    bool any = false;
    for (size_t j = 0; j < codes.columns && !any; ++j) any = codes.At(i, j) > 0;
    records += any;
  }
  return records;
}

// Two NaNs count as equal whatever their bits, though == would deny it; 0.0 and -0.0 count as
// different.
bool SameBits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

std::vector<std::string> TableWarnings(const CsvTable& table, const std::vector<size_t>& columns,
                                       const char* method) {
  std::vector<std::string> out;
  if (table.likelyDelimiter != 0 && table.columns() == 1) {
    out.push_back("the header holds no " + DelimiterName(table.delimiter) + " but " +
                  DelimiterName(table.likelyDelimiter) +
                  ": the table may use another delimiter (--delimiter auto)");
  }
  if (columns.size() == 1) {
    out.push_back("only one column, " + ColumnName(table, columns[0]) +
                  ", is left to detect on: its rare values are the outliers");
  }
  for (const size_t column : columns) AddColumnWarnings(table, column, out);
  // Past 66 columns Otey refuses the table anyway.
  if (std::strcmp(method, "otey") == 0 && !columns.empty() && columns.size() <= 66) {
    AddOteyWidthWarning(columns.size(), out);
  }
  return out;
}

std::vector<std::string> ResultWarnings(const CsvTable& table, const CategoryCoding& coding,
                                        const char* method, bool itemsets, double minimumSupport,
                                        const DetectionResult& result) {
  std::vector<std::string> out;
  if (itemsets && result.frequentItemsets == 0) {
    const FrequentValue top = MostFrequentValue(coding);
    const size_t n = RecordsWithAValue(coding.codes);
    std::string hint = " (no value is present at all)";
    if (top.count > 0) {
      char support[32];
      // Rounding down keeps the suggested support from passing the real fraction: 2 of 3 records
      // gives 0.6666, where 0.6667 would ask for more than the value has. A top count above 0 also
      // means that n is not 0.
      std::snprintf(support, sizeof support, "%.4g",
                    std::floor(static_cast<double>(top.count) / n * 1e4) / 1e4);
      hint = "; the most frequent value, " + table.header[coding.sourceColumns[top.column]] +
             " = \"" + top.value + "\", is in " + std::to_string(top.count) + " of " +
             std::to_string(n) + " records: -s " + support + " or lower gives itemsets";
    }
    char given[32];
    std::snprintf(given, sizeof given, "%g", minimumSupport);
    out.push_back(std::string("no itemset reaches the minimum support ") + given +
                  ", so every " + method + " score ties" + hint);
    // The message already says that the scores tie, so the general check below is skipped.
    return out;
  }
  const std::vector<double>& scores = result.scores;
  // A tie takes at least two scores; a method that gives none gets no warning here.
  bool ties = scores.size() > 1;
  for (size_t i = 1; i < scores.size() && ties; ++i) ties = SameBits(scores[i], scores[0]);
  if (ties) {
    out.push_back(std::string("every ") + method +
                  " score is the same: the flags are simply the first records");
  }
  return out;
}

void PrintWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& line : warnings) {
    std::fprintf(stderr, "korvath-outliers: warning: %s\n", line.c_str());
  }
}
