// AvfColumns: AVF's counting pass and the per-record sums of counts that
// its scores divide, laid out so that each is one streaming pass.
//
// A column whose codes span at most 256 values is kept as one byte per
// entry (its code less a base of the column's) with a 256-entry count
// table, found in one read of the column: scoring then reads those bytes
// and one small table instead of the doubles and a lookup. Any other
// column (a wide range of codes, NaN among codes) is counted into its
// ValueCountTable and scored from its entries again.
//
// The sums are of integers and exact (a table holds fewer than 2^53
// entries), so the order in which they are formed changes no bit: columns
// may be surveyed and counted, and blocks of records summed, on any
// threads in any order.
//
// The calls come in phases: Survey every piece of every column (several
// threads at once on distinct pieces), then Join every column (the same),
// then PrepareTables (one thread),
// then CountWide of
// the columns that need it (WideIsDense ones on any thread, the others on
// one), then SumCounts (any threads). Only PrepareTables and CountWide of a
// column that is not WideIsDense allocate.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "entropy/categorical_data_set.h"
#include "entropy/coded_table.h"

class AvfColumns {
 public:
  // Records per call of SumCounts at most: the blocks of the bytes' layout.
  static constexpr uint32_t kBlock = kCodeBlock;
  // The codes a byte column holds at most.
  static constexpr uint32_t kByteValues = 256;
  // Blocks of a column that one Survey reads: small enough that the pieces
  // spread evenly over the workers (a column is 8 MB at 10^6 records),
  // long enough to stream.
  static constexpr uint32_t kPieceBlocks = 16;

  // Allocates N x M bytes and M x 256 counts for the data set's columns;
  // with keepCodes, the survey also notes which byte columns hold whole
  // numbers only, for TakeCodes.
  // REQUIRES: the data set's tables exist (Bind) and stay untouched but
  // through this object until SumCounts is done.
  AvfColumns(CategoricalDataSet& dataSet, bool keepCodes);
  AvfColumns(const AvfColumns&) = delete;
  AvfColumns& operator=(const AvfColumns&) = delete;

  // The pieces to survey: kPieceBlocks blocks of each column in turn.
  uint32_t Pieces() const { return columns_ * piecesPerColumn_; }
  // Reads a piece once: counts it as bytes when its codes span at most 256
  // values, else notes its lowest and highest codes.
  void Survey(uint32_t piece);
  // Joins column j's pieces: the column is bytes when all of them are and
  // its codes span at most 256 values, onto one base to which their bytes
  // and counts are moved. Several threads at once on distinct columns.
  void Join(uint32_t column);
  // In column order, every column joined: throws
  // EntryNotACode for the first entry of the lowest column that holds an
  // entry that is no code; otherwise lays out
  // every column's table for its codes, fills those of the byte columns,
  // and returns true when some column still needs CountWide.
  bool PrepareTables();
  // Whether column j needs CountWide, and whether its table is dense (then
  // counting it allocates nothing).
  bool NeedsWide(uint32_t column) const { return !narrow_[column]; }
  bool WideIsDense(uint32_t column) const;
  // Counts column j into its table, one lookup per entry.
  void CountWide(uint32_t column);

  // sums[i] = the sum over the columns of the count of the code of record
  // first + i, for i from 0 to count - 1. REQUIRES: first a multiple of
  // kBlock, count = min(kBlock, N - first), every column counted. Sum is uint32_t when N x M < 2^32, else uint64_t.
  template <class Sum>
  void SumCounts(uint32_t first, uint32_t count, Sum* sums) const;

  // The table as its bytes (coded_table.h): the byte columns of whole
  // numbers as they are, every other column coded as CodeTable codes it
  // (NaN among codes as bytes too). Last: it takes the bytes. REQUIRES:
  // constructed with keepCodes, every column counted and scored.
  CodedTable TakeCodes();

 private:
  template <bool kWhole>
  bool CountBytes(uint32_t column, uint32_t part);
  // Moves the bytes of a piece so far (its blocks from firstBlock before
  // `block`, and `done` entries of it) to a base that also covers `code`;
  // false when the codes met and `code` span more than 256 values.
  bool Rebase(uint32_t column, uint32_t firstBlock, uint32_t block, uint32_t done, int64_t code,
              uint32_t (*lanes)[kByteValues], int32_t& base);
  // The bytes of column j in block b: the blocks of kBlock records follow
  // one another, each holding its segment of every column in turn, so that
  // scoring a block reads one run of memory.
  uint8_t* Segment(uint32_t block, uint32_t column) const;

  CategoricalDataSet& dataSet_;
  const uint32_t rows_;
  const uint32_t columns_;
  const bool keepCodes_;
  const uint32_t piecesPerColumn_;
  CodedTable codes_;
  uint8_t* bytes_;  // in codes_: narrow columns' code - base per entry (Segment)
  std::unique_ptr<uint32_t[]> counts_;  // 256 per column: the count of each byte
  std::unique_ptr<bool[]> narrow_;
  std::unique_ptr<bool[]> whole_;       // keepCodes: every entry equals its code
  std::unique_ptr<int32_t[]> bases_;    // narrow: the code of byte 0
  std::unique_ptr<int32_t[]> lows_;     // the lowest and highest code
  std::unique_ptr<int32_t[]> highs_;
  std::vector<uint32_t> narrowColumns_;  // in column order
  // Per piece (column by column): its counts by byte, base, whether it is
  // bytes and its entries whole, its lowest and highest code.
  std::unique_ptr<uint32_t[]> pieceCounts_;
  std::unique_ptr<int32_t[]> pieceBases_;
  std::unique_ptr<bool[]> pieceNarrow_;
  std::unique_ptr<bool[]> pieceWhole_;
  std::unique_ptr<int32_t[]> pieceLows_;
  std::unique_ptr<int32_t[]> pieceHighs_;
};
