#include "entropy/coded_table.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "core/huge_pages.h"
#include "core/worker_threads.h"

namespace {

constexpr uint32_t kByteValues = 256;

// Columns a worker should have at least this many entries of.
constexpr uint64_t kEntriesPerWorker = 1 << 18;

// What the first read of a column found: whether its entries are whole
// numbers (in int32) or NaN, and their range.
struct ColumnShape {
  bool whole = true;
  bool nan = false;
  int64_t low = INT64_MAX;
  int64_t high = INT64_MIN;

  bool FitsBytes() const {
    if (!whole) return false;
    const int64_t values = low > high ? 0 : high - low + 1;
    return values + (nan ? 1 : 0) <= kByteValues;
  }
};

ColumnShape ShapeOf(const double* entries, uint32_t rows) {
  ColumnShape shape;
  for (uint32_t i = 0; i < rows; ++i) {
    const double entry = entries[i];
    if (entry != entry) {
      shape.nan = true;
      continue;
    }
    // Compared first: converting a double outside int32 is undefined.
    if (!(entry > -2147483649.0 && entry < 2147483648.0) ||
        static_cast<double>(static_cast<int32_t>(entry)) != entry) {
      shape.whole = false;
      return shape;
    }
    const int64_t value = static_cast<int32_t>(entry);
    shape.low = std::min(shape.low, value);
    shape.high = std::max(shape.high, value);
  }
  return shape;
}

// Runs visit(j) for every column on up to `workers` threads.
template <class Visit>
void ForColumns(int workers, uint32_t columns, Visit visit) {
  std::atomic<uint32_t> next{0};
  RunOnWorkers(workers, [&](int) {
    for (uint32_t j = next++; j < columns; j = next++) visit(j);
  });
}

}  // namespace

CodedTable::CodedTable(uint32_t rows, uint32_t columns)
    : rows_(rows),
      columns_(columns),
      block_(new uint8_t[HugePageRoom(static_cast<size_t>(rows) * columns)]),
      bytes_(static_cast<uint8_t*>(
          AlignForHugePages(block_.get(), static_cast<size_t>(rows) * columns))),
      bases_(columns, 0),
      nanBytes_(columns, -1),
      entries_(columns) {
  PreferHugePages(bytes_, static_cast<size_t>(rows) * columns);
}

CodedTableView CodedTable::View() const {
  CodedTableView view;
  view.rows = rows_;
  view.columns = columns_;
  view.bytes = bytes_;
  view.bases = bases_.data();
  view.nanBytes = nanBytes_.data();
  view.entries.resize(columns_, nullptr);
  for (uint32_t j = 0; j < columns_; ++j) {
    if (!entries_[j].empty()) view.entries[j] = entries_[j].data();
  }
  return view;
}

void CodedTable::SetByteColumn(uint32_t column, int32_t base, int16_t nanByte) {
  bases_[column] = base;
  nanBytes_[column] = nanByte;
  std::vector<double>().swap(entries_[column]);
}

void CodedTable::KeepEntries(uint32_t column, const double* entries) {
  entries_[column].assign(entries, entries + rows_);
}

CodedTable CodeTable(const TableView& table, int threads) {
  const uint32_t rows = table.rows;
  const uint32_t columns = table.columns;
  CodedTable coded(rows, columns);
  if (rows == 0) return coded;
  const int workers = static_cast<int>(std::min<uint64_t>(
      WorkersFor(threads, static_cast<uint64_t>(rows) * columns, kEntriesPerWorker), columns));
  std::vector<ColumnShape> shapes(columns);
  ForColumns(workers, columns, [&](uint32_t j) {
    shapes[j] = ShapeOf(table.values + static_cast<size_t>(j) * rows, rows);
  });
  // The copies are made here, so that no worker allocates.
  for (uint32_t j = 0; j < columns; ++j) {
    const ColumnShape& shape = shapes[j];
    if (!shape.FitsBytes()) {
      coded.KeepEntries(j, table.values + static_cast<size_t>(j) * rows);
      continue;
    }
    const int64_t values = shape.low > shape.high ? 0 : shape.high - shape.low + 1;
    coded.SetByteColumn(j, values == 0 ? 0 : static_cast<int32_t>(shape.low),
                        shape.nan ? static_cast<int16_t>(values) : int16_t{-1});
  }
  const CodedTableView view = coded.View();
  uint8_t* bytes = coded.Bytes();
  const uint32_t blocks = (rows + kCodeBlock - 1) / kCodeBlock;
  ForColumns(workers, columns, [&](uint32_t j) {
    if (view.entries[j] != nullptr) return;
    const double* entries = table.values + static_cast<size_t>(j) * rows;
    const int32_t base = view.bases[j];
    const uint8_t nanByte = static_cast<uint8_t>(view.nanBytes[j]);
    for (uint32_t block = 0; block < blocks; ++block) {
      const uint32_t first = block * kCodeBlock;
      const uint32_t count = std::min(kCodeBlock, rows - first);
      uint8_t* segment = bytes + SegmentOffset(rows, columns, block, j);
      for (uint32_t i = 0; i < count; ++i) {
        const double entry = entries[first + i];
        segment[i] = entry != entry ? nanByte
                                    : static_cast<uint8_t>(static_cast<int32_t>(entry) - base);
      }
    }
  });
  return coded;
}

bool DecodeTable(const CodedTableView& coded, double* out, std::string& why) {
  const uint32_t rows = coded.rows;
  const uint32_t columns = coded.columns;
  if (coded.entries.size() != columns) {
    why = "the coded table has " + std::to_string(coded.entries.size()) +
          " kept columns for " + std::to_string(columns) + " columns\n";
    return false;
  }
  const uint32_t blocks = (rows + kCodeBlock - 1) / kCodeBlock;
  for (uint32_t j = 0; j < columns; ++j) {
    double* column = out + static_cast<size_t>(j) * rows;
    if (coded.entries[j] != nullptr) {
      std::memcpy(column, coded.entries[j], static_cast<size_t>(rows) * sizeof(double));
      continue;
    }
    const int16_t nanByte = coded.nanBytes[j];
    if (nanByte < -1 || nanByte >= static_cast<int16_t>(kByteValues)) {
      why = "the coded table's column " + std::to_string(j) + " has NaN byte " +
            std::to_string(nanByte) + "; a byte or -1 (none) was expected\n";
      return false;
    }
    double values[kByteValues];
    for (uint32_t b = 0; b < kByteValues; ++b) {
      values[b] = static_cast<double>(int64_t{coded.bases[j]} + b);
    }
    if (nanByte >= 0) values[nanByte] = std::numeric_limits<double>::quiet_NaN();
    for (uint32_t block = 0; block < blocks; ++block) {
      const uint32_t first = block * kCodeBlock;
      const uint32_t count = std::min(kCodeBlock, rows - first);
      const uint8_t* segment = coded.bytes + SegmentOffset(rows, columns, block, j);
      for (uint32_t i = 0; i < count; ++i) column[first + i] = values[segment[i]];
    }
  }
  return true;
}
