#include "entropy/coded_table.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "core/huge_pages.h"
#include "core/worker_threads.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kByteValues = 256;

// Columns a worker should have at least this many entries of.
constexpr uint64_t kEntriesPerWorker = 1 << 18;

// What the read of a column found: whether its entries are whole numbers
// (in int32) or NaN, and the range of the whole numbers.
struct ColumnShape {
  bool whole = true;
  bool nan = false;
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();

  int64_t Values() const {
    return low > high ? 0 : static_cast<int64_t>(high) - static_cast<int64_t>(low) + 1;
  }
  bool FitsBytes() const { return whole && Values() + (nan ? 1 : 0) <= kByteValues; }
};

// One entry: its code's low byte into `byte`, its kind into `shape`.
inline void ShapeEntry(double entry, uint8_t& byte, ColumnShape& shape) {
  if (entry != entry) {
    shape.nan = true;
    return;
  }
  // Compared first: converting a double outside int32 is undefined.
  if (!(entry > -2147483649.0 && entry < 2147483648.0) ||
      static_cast<double>(static_cast<int32_t>(entry)) != entry) {
    shape.whole = false;
    return;
  }
  byte = static_cast<uint8_t>(static_cast<int32_t>(entry));
  shape.low = std::min(shape.low, entry);
  shape.high = std::max(shape.high, entry);
}

// Reads column j once: bytes[i] = the low byte of entry i's value (for
// whole numbers; anything for the others), and the column's shape. A
// column spanning at most 256 values is told apart by its low bytes alone:
// value = low + ((byte - low) mod 256).
ColumnShape ReadColumn(const TableView& table, uint32_t j, uint8_t* bytes) {
  const uint32_t rows = table.rows;
  const double* entries = table.values + static_cast<size_t>(j) * rows;
  ColumnShape shape;
#if defined(__SSE2__)
  // Whole or NaN, entry by entry (NaN compares unordered); min and max
  // return their second operand for NaN, so NaN leaves the range alone.
  __m128d exact = _mm_castsi128_pd(_mm_set1_epi32(-1));
  __m128d nan = _mm_setzero_pd();
  __m128d low = _mm_set1_pd(shape.low);
  __m128d high = _mm_set1_pd(shape.high);
  const __m128i lowBytes = _mm_set1_epi32(0xFF);
#endif
  const uint32_t blocks = (rows + kCodeBlock - 1) / kCodeBlock;
  for (uint32_t block = 0; block < blocks; ++block) {
    const double* source = entries + static_cast<size_t>(block) * kCodeBlock;
    const uint32_t count = std::min(kCodeBlock, rows - block * kCodeBlock);
    uint8_t* segment = bytes + SegmentOffset(rows, table.columns, block, j);
    uint32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
      const __m128d first = _mm_loadu_pd(source + i);
      const __m128d second = _mm_loadu_pd(source + i + 2);
      // Beyond int32 converts to INT32_MIN, which converts back unequal.
      const __m128i firstCodes = _mm_cvttpd_epi32(first);
      const __m128i secondCodes = _mm_cvttpd_epi32(second);
      exact = _mm_and_pd(exact, _mm_or_pd(_mm_cmpeq_pd(_mm_cvtepi32_pd(firstCodes), first),
                                          _mm_cmpunord_pd(first, first)));
      exact = _mm_and_pd(exact, _mm_or_pd(_mm_cmpeq_pd(_mm_cvtepi32_pd(secondCodes), second),
                                          _mm_cmpunord_pd(second, second)));
      nan = _mm_or_pd(nan, _mm_or_pd(_mm_cmpunord_pd(first, first), _mm_cmpunord_pd(second, second)));
      low = _mm_min_pd(first, _mm_min_pd(second, low));
      high = _mm_max_pd(first, _mm_max_pd(second, high));
      const __m128i four = _mm_and_si128(_mm_unpacklo_epi64(firstCodes, secondCodes), lowBytes);
      const __m128i words = _mm_packs_epi32(four, four);
      const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
      std::memcpy(segment + i, &packed, sizeof packed);
    }
#endif
    for (; i < count; ++i) ShapeEntry(source[i], segment[i], shape);
  }
#if defined(__SSE2__)
  double lanes[2];
  _mm_storeu_pd(lanes, low);
  shape.low = std::min({shape.low, lanes[0], lanes[1]});
  _mm_storeu_pd(lanes, high);
  shape.high = std::max({shape.high, lanes[0], lanes[1]});
  shape.whole = shape.whole && _mm_movemask_pd(exact) == 3;
  shape.nan = shape.nan || _mm_movemask_pd(nan) != 0;
#endif
  return shape;
}

// bytes[i] = nanByte for every NaN entry of column j.
void MarkNan(const TableView& table, uint32_t j, uint8_t nanByte, uint8_t* bytes) {
  const uint32_t rows = table.rows;
  const double* entries = table.values + static_cast<size_t>(j) * rows;
  const uint32_t blocks = (rows + kCodeBlock - 1) / kCodeBlock;
  for (uint32_t block = 0; block < blocks; ++block) {
    const double* source = entries + static_cast<size_t>(block) * kCodeBlock;
    const uint32_t count = std::min(kCodeBlock, rows - block * kCodeBlock);
    uint8_t* segment = bytes + SegmentOffset(rows, table.columns, block, j);
    for (uint32_t i = 0; i < count; ++i) {
      if (source[i] != source[i]) segment[i] = nanByte;
    }
  }
}

// Makes column j bytes or a copy as its shape allows; returns its NaN
// byte, or -1 when it has none (or is a copy).
int16_t Settle(CodedTable& coded, const TableView& table, uint32_t j, const ColumnShape& shape) {
  if (!shape.FitsBytes()) {
    coded.KeepEntries(j, table.values + static_cast<size_t>(j) * table.rows);
    return -1;
  }
  // NaN takes the low byte just above the highest value's.
  const int64_t low = shape.Values() == 0 ? 0 : static_cast<int64_t>(shape.low);
  const int16_t nanByte =
      shape.nan ? static_cast<int16_t>((low + shape.Values()) & 0xFF) : int16_t{-1};
  coded.SetByteColumn(j, static_cast<int32_t>(low), nanByte, static_cast<uint8_t>(low & 0xFF));
  return nanByte;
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
      rotations_(columns, 0),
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
  view.rotations = rotations_.data();
  view.entries.resize(columns_, nullptr);
  for (uint32_t j = 0; j < columns_; ++j) {
    if (!entries_[j].empty()) view.entries[j] = entries_[j].data();
  }
  return view;
}

void CodedTable::SetByteColumn(uint32_t column, int32_t base, int16_t nanByte, uint8_t rotation) {
  bases_[column] = base;
  nanBytes_[column] = nanByte;
  rotations_[column] = rotation;
  std::vector<double>().swap(entries_[column]);
}

void CodedTable::KeepEntries(uint32_t column, const double* entries) {
  entries_[column].assign(entries, entries + rows_);
}

void CodedTable::CodeColumn(const TableView& table, uint32_t column) {
  if (rows_ == 0) return;
  const int16_t nanByte = Settle(*this, table, column, ReadColumn(table, column, bytes_));
  if (nanByte >= 0) MarkNan(table, column, static_cast<uint8_t>(nanByte), bytes_);
}

CodedTable CodeTable(const TableView& table, int threads) {
  const uint32_t rows = table.rows;
  const uint32_t columns = table.columns;
  CodedTable coded(rows, columns);
  if (rows == 0) return coded;
  const int workers = static_cast<int>(std::min<uint64_t>(
      WorkersFor(threads, static_cast<uint64_t>(rows) * columns, kEntriesPerWorker), columns));
  std::vector<ColumnShape> shapes(columns);
  uint8_t* bytes = coded.Bytes();
  ForColumns(workers, columns, [&](uint32_t j) { shapes[j] = ReadColumn(table, j, bytes); });
  // The copies are made here, so that no worker allocates.
  std::vector<int16_t> nanBytes(columns, -1);
  for (uint32_t j = 0; j < columns; ++j) nanBytes[j] = Settle(coded, table, j, shapes[j]);
  ForColumns(workers, columns, [&](uint32_t j) {
    if (nanBytes[j] >= 0) MarkNan(table, j, static_cast<uint8_t>(nanBytes[j]), bytes);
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
      values[b] = static_cast<double>(int64_t{coded.bases[j]} + ((b - coded.rotations[j]) & 0xFF));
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
