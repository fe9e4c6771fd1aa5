// CodedTable: a float64 table kept as one byte per entry where a column
// allows it, for what reads the table again after a detection (the
// explanations) once the caller's array may have changed: 8 times smaller
// than a copy, and for AVF made by its counting pass at no extra cost.
//
// A byte column holds whole numbers (and perhaps NaN) spanning at most 256
// values: each entry is its value less the column's base, turned by the
// column's rotation (byte = (value - base + rotation) mod 256), or the
// column's NaN byte. Any other column is kept as a copy of its doubles. Decoding
// gives every entry back as it was, except that -0 comes back as +0 and
// every NaN as the default quiet NaN: no explanation tells those apart
// (each reads an entry through its truncation, or NaN as missing).
//
// The bytes of all columns lie in blocks of kBlock records, each block
// holding its segment of every column in turn (AVF scores a block from one
// run of memory); SegmentOffset places them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/table_view.h"

// Records per block of the byte layout.
constexpr uint32_t kCodeBlock = 4096;

// Where the bytes of column `column` in block `block` start, in a table of
// rows x columns bytes.
inline size_t SegmentOffset(uint32_t rows, uint32_t columns, uint32_t block, uint32_t column) {
  const size_t first = static_cast<size_t>(block) * kCodeBlock;
  const size_t count = rows - first < kCodeBlock ? rows - first : kCodeBlock;
  return first * columns + column * count;
}

// The parts of a coded table, wherever they are held (in a CodedTable, or in
// the arrays a door keeps them in).
struct CodedTableView {
  uint32_t rows = 0;
  uint32_t columns = 0;
  const uint8_t* bytes = nullptr;  // rows x columns, laid out by SegmentOffset
  const int32_t* bases = nullptr;  // per column: the value of byte 0
  const int16_t* nanBytes = nullptr;        // per column: the byte of NaN, or -1
  const uint8_t* rotations = nullptr;       // per column: the byte of the base
  std::vector<const double*> entries;       // per column: its doubles, or null (bytes)
};

class CodedTable {
 public:
  CodedTable() = default;
  CodedTable(uint32_t rows, uint32_t columns);

  uint32_t Rows() const { return rows_; }
  uint32_t Columns() const { return columns_; }
  CodedTableView View() const;

  // The bytes, to be filled by SegmentOffset (AVF's counting fills them in
  // place), and the block that owns them.
  uint8_t* Bytes() { return bytes_; }
  std::unique_ptr<uint8_t[]> TakeBlock() { return std::move(block_); }

  // Column j as bytes: entry = base + ((byte - rotation) mod 256), or NaN
  // for nanByte (-1: none).
  void SetByteColumn(uint32_t column, int32_t base, int16_t nanByte = -1, uint8_t rotation = 0);
  // Codes column j of `table` (of this table's shape) as CodeTable does.
  void CodeColumn(const TableView& table, uint32_t column);
  // Column j as a copy of its n doubles.
  void KeepEntries(uint32_t column, const double* entries);
  // Column j's copy (empty for a byte column), taken out of the table.
  std::vector<double> TakeEntries(uint32_t column) { return std::move(entries_[column]); }

 private:
  uint32_t rows_ = 0;
  uint32_t columns_ = 0;
  std::unique_ptr<uint8_t[]> block_;
  uint8_t* bytes_ = nullptr;  // in block_, aligned for huge pages
  std::vector<int32_t> bases_;
  std::vector<int16_t> nanBytes_;
  std::vector<uint8_t> rotations_;
  std::vector<std::vector<double>> entries_;  // empty for a byte column
};

// Codes `table` on up to `threads` threads: a column of whole numbers and
// NaN spanning at most 256 values (NaN taking one) as bytes, any other as
// a copy.
CodedTable CodeTable(const TableView& table, int threads);

// Writes every entry of the coded table, column-major (rows x columns
// doubles). Returns false, with the reason in `why`, when the parts do not
// fit together (a column neither bytes nor doubles; a NaN byte out of
// range).
bool DecodeTable(const CodedTableView& coded, double* out, std::string& why);
