#include "entropy/avf_columns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace {

constexpr uint32_t kByteValues = AvfColumns::kByteValues;
// Independent copies of the byte counts: consecutive increments of one
// count would otherwise wait for each other through memory.
constexpr uint32_t kLanes = 4;

// The lowest and highest byte with a count in any lane, or false when none.
bool OccupiedBytes(const uint32_t (*lanes)[kByteValues], uint32_t& low, uint32_t& high) {
  bool any = false;
  for (uint32_t b = 0; b < kByteValues; ++b) {
    if ((lanes[0][b] | lanes[1][b] | lanes[2][b] | lanes[3][b]) == 0) continue;
    if (!any) low = b;
    high = b;
    any = true;
  }
  return any;
}

// The entry truncated toward zero as a 64-bit integer, where that is what
// ValueCode (value_code.h) gives for every code from -2147483647 to
// 2147483647; NaN and other entries give a value outside that range.
inline int64_t WideCode(double entry) {
  const int32_t code = ValueCode(entry);
  return code == kMissingCode ? INT64_MIN : code;
}

// bytes[i] = ValueCode(entries[i]) - base, counted in lane i % 4, for
// i = 0, 1, ... while four entries at a time all fall in the bytes' range;
// returns how many it took (a multiple of four). With kWhole, clears
// `whole` when one of them is not its code exactly (a fraction). REQUIRES:
// base <= INT32_MAX - 255, so that the differences taken modulo 2^32 fall
// in the range exactly when they do.
template <bool kWhole>
size_t CodeBytes(const double* entries, size_t n, int32_t base, uint8_t* bytes,
                 uint32_t (*lanes)[kByteValues], bool& whole) {
  size_t i = 0;
#if defined(__SSE2__)
  // The conversion's own result for NaN and entries beyond the codes is
  // INT32_MIN, which is ValueCode's too.
  const __m128i bases = _mm_set1_epi32(base);
  const __m128i flip = _mm_set1_epi32(INT32_MIN);
  const __m128i highest = _mm_set1_epi32(INT32_MIN + static_cast<int32_t>(kByteValues) - 1);
  // The bytes go around the caches: scoring reads them only after every
  // column's doubles have streamed through, and a cached store would first
  // read its line from memory. At four threads that traffic is what bounds
  // the survey. i stays a multiple of four, so one test covers every store.
  const bool aligned = reinterpret_cast<uintptr_t>(bytes) % sizeof(int) == 0;
  // All ones while every entry equals its code.
  __m128d exact = _mm_castsi128_pd(_mm_set1_epi32(-1));
  for (; i + 4 <= n; i += 4) {
    const __m128d lowPair = _mm_loadu_pd(entries + i);
    const __m128d highPair = _mm_loadu_pd(entries + i + 2);
    const __m128i low = _mm_cvttpd_epi32(lowPair);
    const __m128i high = _mm_cvttpd_epi32(highPair);
    if (kWhole) {
      exact = _mm_and_pd(exact, _mm_and_pd(_mm_cmpeq_pd(_mm_cvtepi32_pd(low), lowPair),
                                           _mm_cmpeq_pd(_mm_cvtepi32_pd(high), highPair)));
    }
    const __m128i offsets = _mm_sub_epi32(_mm_unpacklo_epi64(low, high), bases);
    // Unsigned offset > 255, as a signed comparison of the flipped values.
    const __m128i outside = _mm_cmpgt_epi32(_mm_xor_si128(offsets, flip), highest);
    if (_mm_movemask_epi8(outside) != 0) break;
    const __m128i words = _mm_packs_epi32(offsets, offsets);
    const uint32_t four = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    if (aligned) {
      _mm_stream_si32(reinterpret_cast<int*>(bytes + i), static_cast<int>(four));
    } else {
      std::memcpy(bytes + i, &four, sizeof four);
    }
    ++lanes[0][four & 0xFF];
    ++lanes[1][(four >> 8) & 0xFF];
    ++lanes[2][(four >> 16) & 0xFF];
    ++lanes[3][four >> 24];
  }
  // The entries from i on are the caller's to check.
  if (kWhole && _mm_movemask_pd(exact) != 3) whole = false;
#else
  for (; i + 4 <= n; i += 4) {
    uint32_t offsets[4];
    for (int e = 0; e < 4; ++e) {
      offsets[e] = static_cast<uint32_t>(ValueCode(entries[i + e])) - static_cast<uint32_t>(base);
    }
    if ((offsets[0] | offsets[1] | offsets[2] | offsets[3]) >= kByteValues) break;
    for (int e = 0; e < 4; ++e) {
      bytes[i + e] = static_cast<uint8_t>(offsets[e]);
      ++lanes[e][offsets[e]];
      if (kWhole && static_cast<double>(ValueCode(entries[i + e])) != entries[i + e]) whole = false;
    }
  }
#endif
  return i;
}

// A base for codes from low to high (high - low < 256): they sit in the
// middle of the bytes, and base + 255 stays a code.
int32_t CenteredBase(int64_t low, int64_t high) {
  const int64_t base = low - (static_cast<int64_t>(kByteValues) - 1 - (high - low)) / 2;
  return static_cast<int32_t>(
      std::min<int64_t>(std::max<int64_t>(base, INT32_MIN), INT32_MAX - (kByteValues - 1)));
}

}  // namespace

AvfColumns::AvfColumns(CategoricalDataSet& dataSet, bool keepCodes)
    : dataSet_(dataSet),
      rows_(dataSet.recordCount),
      columns_(dataSet.attributeCount),
      keepCodes_(keepCodes),
      piecesPerColumn_((rows_ + kPieceBlocks * kBlock - 1) / (kPieceBlocks * kBlock)),
      codes_(rows_, columns_),
      bytes_(codes_.Bytes()),
      counts_(new uint32_t[static_cast<size_t>(columns_) * kByteValues]),
      narrow_(new bool[columns_]()),
      whole_(new bool[columns_]()),
      bases_(new int32_t[columns_]()),
      lows_(new int32_t[columns_]()),
      highs_(new int32_t[columns_]()),
      pieceCounts_(new uint32_t[static_cast<size_t>(Pieces()) * kByteValues]),
      pieceBases_(new int32_t[Pieces()]()),
      pieceNarrow_(new bool[Pieces()]()),
      pieceWhole_(new bool[Pieces()]()),
      pieceLows_(new int32_t[Pieces()]()),
      pieceHighs_(new int32_t[Pieces()]()) {}

void AvfColumns::Survey(uint32_t piece) {
  const uint32_t column = piece / piecesPerColumn_;
  const uint32_t part = piece % piecesPerColumn_;
  pieceNarrow_[piece] = keepCodes_ ? CountBytes<true>(column, part) : CountBytes<false>(column, part);
#if defined(__SSE2__)
  _mm_sfence();  // the bytes' streaming stores are seen by the scoring threads
#endif
  if (pieceNarrow_[piece]) return;
  const uint32_t first = part * kPieceBlocks * kBlock;
  const uint32_t end = std::min<uint64_t>(rows_, uint64_t{first} + kPieceBlocks * kBlock);
  const double* entries = dataSet_.data + static_cast<size_t>(column) * rows_;
  int32_t low = INT32_MAX;
  int32_t high = INT32_MIN;
  for (uint32_t i = first; i < end; ++i) {
    const int32_t code = ValueCode(entries[i]);
    low = std::min(low, code);
    high = std::max(high, code);
  }
  pieceLows_[piece] = low;
  pieceHighs_[piece] = high;
}

uint8_t* AvfColumns::Segment(uint32_t block, uint32_t column) const {
  return bytes_ + SegmentOffset(rows_, columns_, block, column);
}

template <bool kWhole>
bool AvfColumns::CountBytes(uint32_t column, uint32_t part) {
  bool whole = true;
  const double* entries = dataSet_.data + static_cast<size_t>(column) * rows_;
  uint32_t lanes[kLanes][kByteValues];
  std::memset(lanes, 0, sizeof lanes);
  // The column's first code in the middle of the bytes, for every piece
  // (so that their bases mostly agree); moved when a code falls outside
  // them, as long as all the codes met still fit.
  const int64_t first = WideCode(entries[0]);
  if (first < -INT32_MAX || first > INT32_MAX) return false;
  int32_t base = CenteredBase(first, first);
  const uint32_t firstBlock = part * kPieceBlocks;
  const uint32_t blocks =
      std::min((rows_ + kBlock - 1) / kBlock, firstBlock + kPieceBlocks);
  for (uint32_t block = firstBlock; block < blocks; ++block) {
    const double* source = entries + static_cast<size_t>(block) * kBlock;
    const uint32_t count = std::min(kBlock, rows_ - block * kBlock);
    uint8_t* bytes = Segment(block, column);
    uint32_t i = 0;
    while (i < count) {
      i += static_cast<uint32_t>(
          CodeBytes<kWhole>(source + i, count - i, base, bytes + i, lanes, whole));
      // The last few entries, or a group with a code outside the bytes.
      for (const uint32_t stop = std::min(count, i + 4); i < stop; ++i) {
        const int64_t code = WideCode(source[i]);
        if (code < -INT32_MAX || code > INT32_MAX) return false;
        if (static_cast<uint64_t>(code - base) >= kByteValues) {
          if (!Rebase(column, firstBlock, block, i, code, lanes, base)) return false;
        }
        bytes[i] = static_cast<uint8_t>(code - base);
        ++lanes[0][bytes[i]];
        if (kWhole && static_cast<double>(code) != source[i]) whole = false;
      }
    }
  }
  uint32_t lowByte = 0;
  uint32_t highByte = 0;
  OccupiedBytes(lanes, lowByte, highByte);
  // NaN and entries beyond the codes convert to INT32_MIN, which the bytes
  // may cover: the other path tells them apart.
  if (static_cast<int64_t>(base) + lowByte < -INT32_MAX) return false;
  const size_t piece = static_cast<size_t>(column) * piecesPerColumn_ + part;
  uint32_t* counts = pieceCounts_.get() + piece * kByteValues;
  for (uint32_t b = 0; b < kByteValues; ++b) {
    counts[b] = lanes[0][b] + lanes[1][b] + lanes[2][b] + lanes[3][b];
  }
  pieceBases_[piece] = base;
  pieceWhole_[piece] = whole;
  pieceLows_[piece] = static_cast<int32_t>(base + lowByte);
  pieceHighs_[piece] = static_cast<int32_t>(base + highByte);
  return true;
}

void AvfColumns::Join(uint32_t column) {
  const size_t first = static_cast<size_t>(column) * piecesPerColumn_;
  const size_t end = first + piecesPerColumn_;
  int64_t low = INT64_MAX;
  int64_t high = INT64_MIN;
  bool narrow = rows_ != 0;
  bool whole = true;
  bool oneBase = true;
  for (size_t piece = first; piece < end; ++piece) {
    low = std::min<int64_t>(low, pieceLows_[piece]);
    high = std::max<int64_t>(high, pieceHighs_[piece]);
    narrow = narrow && pieceNarrow_[piece];
    whole = whole && pieceWhole_[piece];
    oneBase = oneBase && pieceBases_[piece] == pieceBases_[first];
  }
  if (rows_ == 0) return;
  lows_[column] = static_cast<int32_t>(low);
  highs_[column] = static_cast<int32_t>(high);
  narrow_[column] = narrow && high - low < kByteValues;
  if (!narrow_[column]) return;
  // The pieces' common base when there is one, else one for all the codes:
  // the bytes of the pieces on another base move onto it.
  int32_t base = pieceBases_[first];
  if (!oneBase || low < base || high > int64_t{base} + kByteValues - 1) {
    base = CenteredBase(low, high);
  }
  uint32_t* counts = counts_.get() + static_cast<size_t>(column) * kByteValues;
  std::fill(counts, counts + kByteValues, 0u);
  for (size_t piece = first; piece < end; ++piece) {
    const int64_t shift = int64_t{pieceBases_[piece]} - base;  // occupied bytes stay in range
    const uint32_t* pieceCounts = pieceCounts_.get() + piece * kByteValues;
    for (uint32_t b = 0; b < kByteValues; ++b) {
      if (pieceCounts[b] != 0) counts[b + shift] += pieceCounts[b];
    }
    if (shift == 0) continue;
    const uint32_t firstBlock = static_cast<uint32_t>(piece - first) * kPieceBlocks;
    const uint32_t blocks = std::min((rows_ + kBlock - 1) / kBlock, firstBlock + kPieceBlocks);
    for (uint32_t block = firstBlock; block < blocks; ++block) {
      uint8_t* bytes = Segment(block, column);
      const uint32_t count = std::min(kBlock, rows_ - block * kBlock);
      for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(bytes[i] + shift);
    }
  }
  bases_[column] = base;
  whole_[column] = whole;
}

bool AvfColumns::Rebase(uint32_t column, uint32_t firstBlock, uint32_t block, uint32_t done,
                        int64_t code, uint32_t (*lanes)[kByteValues], int32_t& base) {
  // The codes met so far are those counted in the lanes.
  int64_t low = code;
  int64_t high = code;
  uint32_t lowByte = 0;
  uint32_t highByte = 0;
  if (OccupiedBytes(lanes, lowByte, highByte)) {
    low = std::min<int64_t>(low, static_cast<int64_t>(base) + lowByte);
    high = std::max<int64_t>(high, static_cast<int64_t>(base) + highByte);
  }
  if (high - low >= kByteValues) return false;
  const int32_t newBase = CenteredBase(low, high);
  const int64_t shift = static_cast<int64_t>(base) - newBase;  // |shift| < 256
  for (uint32_t earlier = firstBlock; earlier <= block; ++earlier) {
    uint8_t* bytes = Segment(earlier, column);
    const uint32_t count =
        earlier < block ? std::min(kBlock, rows_ - earlier * kBlock) : done;
    for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(bytes[i] + shift);
  }
  for (uint32_t lane = 0; lane < kLanes; ++lane) {
    uint32_t moved[kByteValues] = {};
    for (uint32_t b = 0; b < kByteValues; ++b) {
      if (lanes[lane][b] != 0) moved[b + shift] = lanes[lane][b];
    }
    std::memcpy(lanes[lane], moved, sizeof moved);
  }
  base = newBase;
  return true;
}

bool AvfColumns::PrepareTables() {
  bool wide = false;
  narrowColumns_.clear();
  for (uint32_t j = 0; j < columns_ && rows_ != 0; ++j) {
    CheckColumnCodes(dataSet_.data + static_cast<size_t>(j) * rows_, rows_, j, lows_[j]);
    ValueCountTable& table = dataSet_.valueCounts[j];
    table.Prepare(lows_[j], highs_[j], rows_);
    if (!narrow_[j]) {
      wide = true;
      continue;
    }
    narrowColumns_.push_back(j);
    const uint32_t* counts = counts_.get() + static_cast<size_t>(j) * kByteValues;
    for (uint32_t b = 0; b < kByteValues; ++b) {
      if (counts[b] != 0) table.Count(static_cast<int32_t>(bases_[j] + b)) = static_cast<int32_t>(counts[b]);
    }
  }
  return wide;
}

bool AvfColumns::WideIsDense(uint32_t column) const { return dataSet_.valueCounts[column].IsDense(); }

void AvfColumns::CountWide(uint32_t column) {
  const double* entries = dataSet_.data + static_cast<size_t>(column) * rows_;
  ValueCountTable& table = dataSet_.valueCounts[column];
  for (uint32_t i = 0; i < rows_; ++i) ++table.Count(ValueCode(entries[i]));
}

template <class Sum>
void AvfColumns::SumCounts(uint32_t first, uint32_t count, Sum* sums) const {
  std::fill(sums, sums + count, Sum{0});
  // Four byte columns a pass: the sums are read and written once per four
  // columns, and each entry costs two loads and an add.
  const uint32_t narrow = static_cast<uint32_t>(narrowColumns_.size());
  uint32_t g = 0;
  for (; g + 4 <= narrow; g += 4) {
    const uint8_t* bytes[4];
    const uint32_t* counts[4];
    for (uint32_t c = 0; c < 4; ++c) {
      const uint32_t j = narrowColumns_[g + c];
      bytes[c] = Segment(first / kBlock, j);
      counts[c] = counts_.get() + static_cast<size_t>(j) * kByteValues;
    }
    for (uint32_t i = 0; i < count; ++i) {
      sums[i] += (Sum{counts[0][bytes[0][i]]} + counts[1][bytes[1][i]]) +
                 (Sum{counts[2][bytes[2][i]]} + counts[3][bytes[3][i]]);
    }
  }
  for (; g < narrow; ++g) {
    const uint32_t j = narrowColumns_[g];
    const uint8_t* bytes = Segment(first / kBlock, j);
    const uint32_t* counts = counts_.get() + static_cast<size_t>(j) * kByteValues;
    for (uint32_t i = 0; i < count; ++i) sums[i] += counts[bytes[i]];
  }
  for (uint32_t j = 0; j < columns_; ++j) {
    if (narrow_[j]) continue;
    const double* entries = dataSet_.data + static_cast<size_t>(j) * rows_ + first;
    const ValueCountTable& table = dataSet_.valueCounts[j];
    for (uint32_t i = 0; i < count; ++i) {
      sums[i] += static_cast<uint32_t>(table.CountOf(ValueCode(entries[i])));
    }
  }
}

template void AvfColumns::SumCounts<uint32_t>(uint32_t, uint32_t, uint32_t*) const;
template void AvfColumns::SumCounts<uint64_t>(uint32_t, uint32_t, uint64_t*) const;

CodedTable AvfColumns::TakeCodes() {
  const TableView table{dataSet_.data, rows_, columns_};
  for (uint32_t j = 0; j < columns_; ++j) {
    if (rows_ != 0 && narrow_[j] && whole_[j]) {
      codes_.SetByteColumn(j, bases_[j]);
    } else {
      // NaN among the codes, a wide span or fractions: read once more.
      codes_.CodeColumn(table, j);
    }
  }
  return std::move(codes_);
}
