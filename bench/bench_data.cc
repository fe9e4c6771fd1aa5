/*
 * Turns data files and seeds into the in-memory tables the benchmarks run on. Text is read whole
 * and parsed by hand: transactions into one flat item array with offsets, CSV records into
 * per-column codes. FimiTable, CsvTable and ZipfTable keep what they build in function-local
 * static maps and hand out references, so a repeated request costs a lookup. The generators carry
 * their random state in a local variable started from the seed, so a result depends on the
 * arguments and not on earlier calls.
 */
#include "bench/bench_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#ifndef KORVATH_BENCH_DATA_DIR
#define KORVATH_BENCH_DATA_DIR "bench/data"
#endif

namespace bench {
namespace {

// Ends the process with status 2. Being noreturn, it lets callers go straight on after a failed
// check without a return value.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "benchmark data: %s\n", what.c_str());
  std::exit(2);
}

std::string ReadFile(const std::string& path) {
  // Binary mode passes line ends through unchanged, so both parsers deal with '\r' themselves.
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot open " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Advances the caller's state by a fixed step and returns a mixed copy of it. Unsigned arithmetic
// wraps by definition, so a seed gives the same sequence everywhere.
uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace

std::string DataDirectory() {
  const char* overridden = std::getenv("KORVATH_BENCH_DATA");
  // A variable that is set but empty counts as unset.
  return overridden != nullptr && *overridden != '\0' ? overridden : KORVATH_BENCH_DATA_DIR;
}

TransactionTable LoadFimi(const std::string& path) {
  const std::string text = ReadFile(path);
  TransactionTable table;
  table.name = path.substr(path.find_last_of('/') + 1);
  // The leading 0 makes Count() come out as 0 for a file without transactions, and lets
  // transaction t end where t + 1 begins.
  table.offsets.push_back(0);
  // A guess at the item count to save regrowth; shrink_to_fit returns the excess at the end.
  table.items.reserve(text.size() / 3);
  bool usesZero = false;
  size_t position = 0;
  std::vector<uint32_t> line;
  while (position < text.size()) {
    line.clear();
    while (position < text.size() && text[position] != '\n') {
      const char c = text[position];
      if (c >= '0' && c <= '9') {
        uint64_t value = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
          value = value * 10 + static_cast<uint64_t>(text[position] - '0');
          // Tested after each digit, so value cannot overflow on a long digit run. The largest
          // item accepted is 2^31 - 2, which leaves room for the shift by 1 below.
          if (value >= 0x7fffffffull) Fail(path + ": item value too large");
          ++position;
        }
        usesZero = usesZero || value == 0;
        line.push_back(static_cast<uint32_t>(value));
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++position;
      } else {
        Fail(path + ": unexpected character");
      }
    }
    // At the end of a text without a final newline this steps one past the size, which the loop
    // condition tolerates.
    ++position;  // the line end
    // A blank line makes no transaction, so none stored here is empty.
    if (line.empty()) continue;
    std::sort(line.begin(), line.end());
    // unique drops only adjacent repeats and so needs the sort first: "3 1 3" becomes 1 3.
    line.erase(std::unique(line.begin(), line.end()), line.end());
    table.items.insert(table.items.end(), line.begin(), line.end());
    table.offsets.push_back(table.items.size());
    table.longest = std::max(table.longest, line.size());
  }
  // The shift waits until the whole file is read, because a 0 may first turn up on the last line.
  // Adding 1 to all items keeps them ascending and distinct.
  if (usesZero) {
    for (uint32_t& item : table.items) ++item;
    table.shifted = true;
  }
  table.items.shrink_to_fit();
  return table;
}

// Without an '@', find gives npos and substr returns the whole name.
std::string FimiFile(const std::string& name) { return name.substr(0, name.find('@')); }

const TransactionTable& FimiTable(const std::string& name) {
  static std::map<std::string, std::unique_ptr<TransactionTable>> loaded;
  // The full name is the key, so "mushroom" and "mushroom@200000000" are separate tables and the
  // added item never reaches the plain one. Later loads do not move a table already handed out, as
  // map nodes and the owned objects stay put.
  std::unique_ptr<TransactionTable>& slot = loaded[name];
  if (!slot) {
    slot = std::make_unique<TransactionTable>(
        LoadFimi(DataDirectory() + "/" + FimiFile(name) + ".dat"));
    slot->name = name;
    const size_t at = name.find('@');
    if (at != std::string::npos) {
      const unsigned long value = std::strtoul(name.c_str() + at + 1, nullptr, 10);
      // strtoul gives 0 when no digits follow the '@', so that case is refused here too.
      if (value == 0 || value >= 0x80000000ul) Fail(name + ": the added item must be in 1..2^31-1");
      TransactionTable& table = *slot;
      const uint32_t item = static_cast<uint32_t>(value);
      const uint32_t* first = table.Begin(0);
      // The value is compared with the items as stored, after any shift. If the first transaction
      // already holds it, nothing is added.
      if (!std::binary_search(first, first + table.Length(0), item)) {
        const auto position =
            std::upper_bound(table.items.begin(), table.items.begin() + table.offsets[1], item);
        table.items.insert(position, item);
        // The first transaction still starts at 0, but its end and all later bounds move up by
        // one: offsets 0, 3, 5 become 0, 4, 6.
        for (size_t t = 1; t < table.offsets.size(); ++t) ++table.offsets[t];
        table.longest = std::max(table.longest, table.Length(0));
      }
    }
  }
  return *slot;
}

std::vector<double> PaddedMatrix(const TransactionTable& table) {
  const size_t rows = table.Count();
  std::vector<double> entries(rows * table.longest, 0.0);
  for (size_t t = 0; t < rows; ++t) {
    const uint32_t* items = table.Begin(t);
    // Transactions {1, 3} and {2, 4, 5} give 2 rows and 3 columns, stored as 1, 2, 3, 4, 0, 5.
    for (size_t j = 0; j < table.Length(t); ++j) entries[t + j * rows] = items[j];
  }
  return entries;
}

CategoricalTable LoadCategoricalCsv(const std::string& path) {
  const std::string text = ReadFile(path);
  std::vector<std::vector<std::string>> records;
  std::istringstream lines(text);
  std::string line;
  size_t fieldCount = 0;
  bool header = true;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
      const size_t comma = line.find(',', start);
      fields.push_back(
          line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      // Leaving after the push keeps a trailing empty field: "a,b," has three fields, the last one
      // empty.
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (header) {
      fieldCount = fields.size();
      // One column is the label that gets dropped, so at least one more is needed for data.
      if (fieldCount < 2) Fail(path + ": fewer than two columns");
      header = false;
      continue;
    }
    if (fields.size() != fieldCount) Fail(path + ": a row with a different field count");
    records.push_back(std::move(fields));
  }

  CategoricalTable table;
  table.name = path.substr(path.find_last_of('/') + 1);
  table.rows = static_cast<uint32_t>(records.size());
  table.columns = static_cast<uint32_t>(fieldCount - 1);
  table.entries.assign(static_cast<size_t>(table.rows) * table.columns, 0.0);
  for (uint32_t j = 0; j < table.columns; ++j) {
    std::map<std::string, uint32_t> codes;
    for (uint32_t i = 0; i < table.rows; ++i) {
      const std::string& field = records[i][j];
      if (field.empty()) continue;  // missing: code 0
      // emplace leaves a known string's code alone, and the size is read before the insertion. A
      // column y, n, empty, y becomes 1, 2, 0, 1.
      const auto inserted = codes.emplace(field, static_cast<uint32_t>(codes.size() + 1));
      table.entries[static_cast<size_t>(i) + static_cast<size_t>(j) * table.rows] =
          inserted.first->second;
    }
  }
  return table;
}

const CategoricalTable& CsvTable(const std::string& name) {
  static std::map<std::string, std::unique_ptr<CategoricalTable>> loaded;
  std::unique_ptr<CategoricalTable>& slot = loaded[name];
  if (!slot) {
    slot = std::make_unique<CategoricalTable>(
        LoadCategoricalCsv(DataDirectory() + "/" + name + ".csv"));
    slot->name = name;
  }
  return *slot;
}

CategoricalTable GenerateZipfTable(uint32_t rows, uint32_t columns, uint32_t categories,
                                   double exponent, uint64_t seed) {
  if (categories == 0) Fail("a generated table needs at least one category");
  std::vector<double> cumulative(categories);
  double total = 0.0;
  for (uint32_t c = 0; c < categories; ++c) {
    // For exponent 1 plain division is enough, so the result does not hang on the library's pow.
    total += exponent == 1.0 ? 1.0 / (c + 1.0) : 1.0 / std::pow(c + 1.0, exponent);
    cumulative[c] = total;
  }
  for (double& bound : cumulative) bound /= total;
  // The draws stay below 1, so with a last bound of exactly 1 upper_bound always finds a category.
  cumulative.back() = 1.0;

  CategoricalTable table;
  table.name = "zipf" + std::to_string(rows) + "x" + std::to_string(columns);
  table.rows = rows;
  table.columns = columns;
  table.entries.resize(static_cast<size_t>(rows) * columns);
  uint64_t state = seed;
  for (size_t e = 0; e < table.entries.size(); ++e) {
    // The top 53 bits fit a double exactly, giving u in [0, 1). With 3 categories and exponent 1
    // the bounds are about 0.545, 0.818 and 1, so u = 0.6 picks category 2.
    const double u = static_cast<double>(SplitMix64(state) >> 11) * 0x1.0p-53;
    const auto at = std::upper_bound(cumulative.begin(), cumulative.end(), u);
    table.entries[e] = static_cast<double>(at - cumulative.begin()) + 1.0;
  }
  return table;
}

const CategoricalTable& ZipfTable(uint32_t rows, uint32_t columns) {
  static std::map<std::pair<uint32_t, uint32_t>, std::unique_ptr<CategoricalTable>> generated;
  // Categories, exponent and seed are fixed below, so the shape alone identifies a table.
  std::unique_ptr<CategoricalTable>& slot = generated[{rows, columns}];
  if (!slot) {
    slot = std::make_unique<CategoricalTable>(GenerateZipfTable(rows, columns, 10, 1.0, 20240501));
  }
  return *slot;
}

std::vector<double> AwkwardScores(uint32_t n, uint64_t seed) {
  std::vector<double> scores(n);
  uint64_t state = seed;
  for (double& score : scores) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the upper 31 bits, since the low bits of such a generator repeat with short periods.
    const uint32_t draw = static_cast<uint32_t>(state >> 33);
    const uint32_t kind = draw % 100;
    if (kind == 0) {
      score = std::numeric_limits<double>::quiet_NaN();
    } else if (kind == 1) {
      score = 0.0;
    } else if (kind == 2) {
      score = -0.0;
    } else {
      // Multiples of 1/4096 from -0.25 up to just below 0.75, all exact in a double, so large
      // inputs are full of ties. A draw of 204803 has kind 3 and gives 2048 / 4096 - 0.25 = 0.25.
      score = static_cast<double>((draw / 100) % 4096) / 4096.0 - 0.25;
    }
  }
  return scores;
}

}  // namespace bench
