#include "entropy/code_block_avf.h"

#include <algorithm>
#include <vector>

#include "entropy/learned_avf_scoring.h"
#include "entropy/value_count_table.h"

namespace {

// Attributes whose counts go into the scores in one pass over them.
constexpr uint32_t kGroup = 4;

// Entry (r, c) of a block in either layout.
template <class Code>
struct Entries {
  const Code* codes;
  uint32_t rows;
  uint32_t columns;
  bool rowMajor;

  int32_t At(uint32_t r, uint32_t c) const {
    return rowMajor ? codes[static_cast<size_t>(r) * columns + c]
                    : codes[r + static_cast<size_t>(c) * rows];
  }
  // The lowest and highest code of every column, in one pass.
  void Ranges(std::vector<int32_t>& low, std::vector<int32_t>& high) const {
    low.assign(columns, INT32_MAX);
    high.assign(columns, INT32_MIN);
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < columns; ++c) {
        const int32_t code = At(r, c);
        low[c] = std::min(low[c], code);
        high[c] = std::max(high[c], code);
      }
    }
  }
};

// Column ranges small enough for a plain count array each (int16 codes
// always are).
bool SmallRanges(const std::vector<int32_t>& low, const std::vector<int32_t>& high) {
  for (size_t c = 0; c < low.size(); ++c) {
    if (int64_t{high[c]} - low[c] >= int64_t{1} << 16) return false;
  }
  return true;
}

bool AllDense(const std::vector<ValueCountTable>& tables) {
  for (const ValueCountTable& table : tables) {
    if (!table.IsDense()) return false;
  }
  return true;
}

}  // namespace

template <class Code>
void CountCodeBlock(const Code* codes, uint32_t rows, uint32_t columns, bool rowMajor,
                    PartitionValueCounts& counts) {
  counts.records = rows;
  counts.attributes.assign(columns, {});
  if (rows == 0) return;
  const Entries<Code> entries{codes, rows, columns, rowMajor};
  std::vector<int32_t> low;
  std::vector<int32_t> high;
  entries.Ranges(low, high);
  if (rowMajor && SmallRanges(low, high)) {
    // Plain arrays over each column's range: one load and one increment
    // per entry.
    std::vector<std::vector<uint32_t>> dense(columns);
    for (uint32_t c = 0; c < columns; ++c)
      dense[c].assign(size_t(int64_t{high[c]} - low[c]) + 1, 0);
    std::vector<uint32_t*> slots(columns);
    for (uint32_t c = 0; c < columns; ++c) slots[c] = dense[c].data();
    for (uint32_t r = 0; r < rows; ++r) {
      const Code* row = codes + static_cast<size_t>(r) * columns;
      for (uint32_t c = 0; c < columns; ++c) ++slots[c][static_cast<int32_t>(row[c]) - low[c]];
    }
    for (uint32_t c = 0; c < columns; ++c) {
      for (size_t e = 0; e < dense[c].size(); ++e) {
        if (dense[c][e] != 0) {
          counts.attributes[c].emplace_back(static_cast<int32_t>(low[c] + int64_t(e)),
                                            static_cast<uint64_t>(dense[c][e]));
        }
      }
    }
    return;
  }
  std::vector<ValueCountTable> tables(columns);
  for (uint32_t c = 0; c < columns; ++c) tables[c].Prepare(low[c], high[c], rows);
  if (rowMajor) {
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < columns; ++c) ++tables[c].Count(entries.At(r, c));
    }
  } else {
    std::vector<int32_t> wide(rows);
    for (uint32_t c = 0; c < columns; ++c) {
      const Code* column = codes + static_cast<size_t>(c) * rows;
      std::copy(column, column + rows, wide.begin());
      tables[c].CountCodes(wide.data(), rows);
    }
  }
  for (uint32_t c = 0; c < columns; ++c) {
    auto& attribute = counts.attributes[c];
    tables[c].ForEachAscending([&attribute](int32_t code, int32_t count) {
      attribute.emplace_back(code, static_cast<uint64_t>(count));
    });
  }
}

template <class Code>
RecordScores ScoreCodeBlock(const LearnedValueCounts& learned, const Code* codes, uint32_t rows,
                            uint32_t columns, bool rowMajor) {
  // The learned counts are checked as the float64 path checks them: on an
  // empty block, which reads no entry.
  RecordScores result = ScoreAvfRecords(learned, TableView{nullptr, 0, columns});
  if (result.Refused()) return result;
  result.scores.assign(rows, 0.0);
  if (rows == 0) return result;
  const Entries<Code> entries{codes, rows, columns, rowMajor};
  std::vector<int32_t> low;
  std::vector<int32_t> high;
  entries.Ranges(low, high);
  std::vector<ValueCountTable> tables(columns);
  for (uint32_t c = 0; c < columns; ++c) {
    const uint64_t begin = learned.offsets[c];
    const uint64_t end = learned.offsets[c + 1];
    if (begin != end) {
      low[c] = std::min(low[c], learned.codes[begin]);
      high[c] = std::max(high[c], learned.codes[end - 1]);
    }
    tables[c].Prepare(low[c], high[c], rows);
    for (uint64_t e = begin; e < end; ++e) tables[c].Count(learned.codes[e]) = learned.counts[e];
  }
  // Every record adds its counts in attribute order; every partial sum is
  // a whole number, exact in a double, as one machine's.
  double* scores = result.scores.data();
  if (rowMajor && AllDense(tables)) {
    // The counts summed as integers: every partial sum of the doubles one
    // machine adds is a whole number below 2^53, so the double of the
    // integer sum has the very same bits.
    std::vector<const int32_t*> counts(columns);
    std::vector<int32_t> base(columns);
    for (uint32_t c = 0; c < columns; ++c) {
      counts[c] = tables[c].DenseCounts();
      base[c] = tables[c].DenseLow();
    }
    for (uint32_t r = 0; r < rows; ++r) {
      const Code* row = codes + static_cast<size_t>(r) * columns;
      int64_t sum = 0;
      for (uint32_t c = 0; c < columns; ++c)
        sum += counts[c][static_cast<int32_t>(row[c]) - base[c]];
      scores[r] = static_cast<double>(sum);
    }
  } else if (rowMajor) {
    for (uint32_t r = 0; r < rows; ++r) {
      double score = 0.0;
      for (uint32_t c = 0; c < columns; ++c) {
        score += static_cast<double>(tables[c].Count(entries.At(r, c)));
      }
      scores[r] = score;
    }
  } else {
    // A few columns at a time, so that each pass over the scores takes
    // several counts per record.
    for (uint32_t first = 0; first < columns; first += kGroup) {
      const uint32_t size = std::min(kGroup, columns - first);
      for (uint32_t r = 0; r < rows; ++r) {
        double score = scores[r];
        for (uint32_t c = first; c < first + size; ++c) {
          score += static_cast<double>(tables[c].Count(entries.At(r, c)));
        }
        scores[r] = score;
      }
    }
  }
  const double records = static_cast<double>(static_cast<uint64_t>(learned.records) * columns);
  for (double& score : result.scores) score /= records;
  return result;
}

template void CountCodeBlock<int16_t>(const int16_t*, uint32_t, uint32_t, bool,
                                      PartitionValueCounts&);
template void CountCodeBlock<int32_t>(const int32_t*, uint32_t, uint32_t, bool,
                                      PartitionValueCounts&);
template RecordScores ScoreCodeBlock<int16_t>(const LearnedValueCounts&, const int16_t*, uint32_t,
                                              uint32_t, bool);
template RecordScores ScoreCodeBlock<int32_t>(const LearnedValueCounts&, const int32_t*, uint32_t,
                                              uint32_t, bool);
