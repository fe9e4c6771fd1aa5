// The data sets of the benchmarks: the FIMI transaction files, the
// categorical CSV tables and a seeded generator of categorical tables, in
// the shapes the modules take (column-major double matrices), and the
// scores the selection is measured on.
//
// Loaders abort the process with a message on a missing or malformed file:
// a benchmark without its data has nothing to measure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The folder holding the data files: $KORVATH_BENCH_DATA when set, else the
// bench/data folder of the source tree.
std::string DataDirectory();

// A transaction file in memory. Each transaction is ascending and free of
// repeats; all are stored back to back.
struct TransactionTable {
  std::string name;
  std::vector<uint32_t> items;
  std::vector<size_t> offsets;  // transaction t is items[offsets[t], offsets[t + 1])
  size_t longest = 0;           // items in the longest transaction
  bool shifted = false;         // every item was raised by 1 (the file uses item 0)

  size_t Count() const { return offsets.size() - 1; }
  const uint32_t* Begin(size_t t) const { return items.data() + offsets[t]; }
  size_t Length(size_t t) const { return offsets[t + 1] - offsets[t]; }
};

// Reads a FIMI file: one transaction per line, items as non-negative
// integers separated by blanks. Item 0 is no item for the modules (only
// positive entries are), so when the file uses it every item is shifted by
// +1; the itemset counts do not change.
TransactionTable LoadFimi(const std::string& path);
// LoadFimi of DataDirectory()/NAME.dat, loaded once per process. The name
// "FILE@VALUE" gives FILE with the item VALUE added to its first
// transaction: one large item value of support 1, which leaves every
// itemset count unchanged (for the cost of item tables sized by the largest
// value).
const TransactionTable& FimiTable(const std::string& name);
// The file part of such a name.
std::string FimiFile(const std::string& name);

// The matrix a module receives for a transaction file: one row per
// transaction, `longest` columns, the items in ascending order from column
// 0 and zeros after them. Column-major.
std::vector<double> PaddedMatrix(const TransactionTable& table);

// A categorical table as the modules take it: rows x columns value codes
// stored as doubles, column-major.
struct CategoricalTable {
  std::string name;
  uint32_t rows = 0;
  uint32_t columns = 0;
  std::vector<double> entries;

  double At(uint32_t row, uint32_t column) const {
    return entries[static_cast<size_t>(row) + static_cast<size_t>(column) * rows];
  }
};

// Reads a CSV table (header row, no quoting). The last column, the class
// label, is left out. Each column is coded on its own: its distinct strings
// get the codes 1, 2, ... in order of first appearance, and an empty field
// (a missing value) gets the code 0.
CategoricalTable LoadCategoricalCsv(const std::string& path);
// LoadCategoricalCsv of DataDirectory()/NAME.csv, loaded once per process.
const CategoricalTable& CsvTable(const std::string& name);

// A seeded table of `rows` x `columns` categories: in every column the
// category c = 1..categories has probability proportional to 1 / c^exponent
// (Zipf). The same arguments give the same table on every platform (the
// generator's arithmetic is written out, no library distribution is used).
CategoricalTable GenerateZipfTable(uint32_t rows, uint32_t columns, uint32_t categories,
                                   double exponent, uint64_t seed);
// The benchmarks' standard generated table (10 categories per column,
// exponent 1, seed 20240501), generated once per process and shape.
const CategoricalTable& ZipfTable(uint32_t rows, uint32_t columns);

// Seeded scores made to stress the outlier selection: few distinct values
// (many ties), NaN, +0 and -0 mixed in.
std::vector<double> AwkwardScores(uint32_t n, uint64_t seed);

}  // namespace bench
