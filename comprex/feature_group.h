// A feature group of CompreX: a set of columns with one code table of its
// own. Its patterns are value combinations over some of the group's columns;
// every record's projection onto the group (its tuple) is covered by
// patterns that share no column, and the record is written as their codes.
// Records with the same tuple have the same cover, so the group keeps one
// cover per distinct tuple and the number of records behind it.
#pragma once

#include <cstdint>
#include <vector>

#include "comprex/value_columns.h"

struct Cell {
  uint32_t column;
  uint32_t value;
};

struct Pattern {
  std::vector<Cell> cells;  // ascending columns
  int64_t usage = 0;        // records whose cover holds the pattern
  double cellsLength = 0;   // the standard code lengths of its cells, summed
};

struct FeatureGroup {
  std::vector<uint32_t> columns;              // ascending
  std::vector<uint32_t> tupleOfRecord;        // per record
  std::vector<int64_t> tupleWeight;           // per tuple: its records
  std::vector<std::vector<uint32_t>> covers;  // per tuple: pattern numbers
  std::vector<Pattern> patterns;              // the code table
};

// One column alone: a tuple and a one-cell pattern per value, numbered as
// the values are.
FeatureGroup SingleColumnGroup(const ColumnValues& values, uint32_t column);

// The code of a pattern used u times among the U codes the group writes is
// log2(U / u) bits long. A group's description length is what it writes for
// the records, sum over patterns of u log2(U / u), plus its code table: for
// each used pattern, its code and its cells in their standard codes.
double DescriptionLength(const FeatureGroup& group);

// Per tuple, the bits its cover takes: the sum of its patterns' code lengths.
std::vector<double> TupleCodeLengths(const FeatureGroup& group);

// The empirical entropy of the group's tuples, in bits, times the number of
// records: sum over tuples of w log2(N / w).
double TupleEntropyBits(const std::vector<int64_t>& weights, int64_t records);
