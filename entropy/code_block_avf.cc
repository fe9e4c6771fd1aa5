#include "entropy/code_block_avf.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "entropy/learned_avf_scoring.h"
#include "entropy/value_count_table.h"

namespace {

// Attributes whose counts go into the scores in one pass over them.
constexpr uint32_t kGroup = 4;

template <class Code>
void Range(const Code* column, uint32_t rows, int32_t& low, int32_t& high) {
  low = INT32_MAX;
  high = INT32_MIN;
  for (uint32_t i = 0; i < rows; ++i) {
    low = std::min<int32_t>(low, column[i]);
    high = std::max<int32_t>(high, column[i]);
  }
}

}  // namespace

template <class Code>
void CountCodeBlock(const Code* codes, uint32_t rows, uint32_t columns,
                    PartitionValueCounts& counts) {
  counts.records = rows;
  counts.attributes.assign(columns, {});
  std::vector<int32_t> wide(rows);
  ValueCountTable table;
  for (uint32_t j = 0; j < columns && rows != 0; ++j) {
    const Code* column = codes + static_cast<size_t>(j) * rows;
    std::copy(column, column + rows, wide.begin());
    int32_t low = 0;
    int32_t high = 0;
    Range(column, rows, low, high);
    table.Prepare(low, high, rows);
    table.CountCodes(wide.data(), rows);
    auto& attribute = counts.attributes[j];
    table.ForEachAscending([&attribute](int32_t code, int32_t count) {
      attribute.emplace_back(code, static_cast<uint64_t>(count));
    });
  }
}

template <class Code>
RecordScores ScoreCodeBlock(const LearnedValueCounts& learned, const Code* codes, uint32_t rows,
                            uint32_t columns) {
  // The learned counts are checked as the float64 path checks them: on an
  // empty block, which reads no entry.
  RecordScores result = ScoreAvfRecords(learned, TableView{nullptr, 0, columns});
  if (result.Refused()) return result;
  result.scores.assign(rows, 0.0);
  std::vector<ValueCountTable> tables(kGroup);
  for (uint32_t first = 0; first < columns && rows != 0; first += kGroup) {
    const uint32_t size = std::min(kGroup, columns - first);
    for (uint32_t g = 0; g < size; ++g) {
      const uint32_t j = first + g;
      int32_t low = 0;
      int32_t high = 0;
      Range(codes + static_cast<size_t>(j) * rows, rows, low, high);
      const uint64_t begin = learned.offsets[j];
      const uint64_t end = learned.offsets[j + 1];
      if (begin != end) {
        low = std::min(low, learned.codes[begin]);
        high = std::max(high, learned.codes[end - 1]);
      }
      tables[g].Prepare(low, high, rows);
      for (uint64_t e = begin; e < end; ++e) tables[g].Count(learned.codes[e]) = learned.counts[e];
    }
    // Counts added record by record in attribute order: every partial sum
    // is a whole number, exact in a double, as one machine's.
    bool allDense = size == kGroup;
    for (uint32_t g = 0; g < size; ++g) allDense = allDense && tables[g].IsDense();
    double* scores = result.scores.data();
    if (allDense) {
      const Code* column[kGroup];
      const int32_t* counts[kGroup];
      int32_t low[kGroup];
      for (uint32_t g = 0; g < kGroup; ++g) {
        column[g] = codes + static_cast<size_t>(first + g) * rows;
        counts[g] = tables[g].DenseCounts();
        low[g] = tables[g].DenseLow();
      }
      for (uint32_t i = 0; i < rows; ++i) {
        double score = scores[i];
        for (uint32_t g = 0; g < kGroup; ++g) {
          score += static_cast<double>(counts[g][static_cast<int32_t>(column[g][i]) - low[g]]);
        }
        scores[i] = score;
      }
      continue;
    }
    for (uint32_t g = 0; g < size; ++g) {
      const Code* column = codes + static_cast<size_t>(first + g) * rows;
      for (uint32_t i = 0; i < rows; ++i) {
        scores[i] += static_cast<double>(tables[g].Count(static_cast<int32_t>(column[i])));
      }
    }
  }
  const double entries = static_cast<double>(static_cast<uint64_t>(learned.records) * columns);
  for (double& score : result.scores) score /= entries;
  return result;
}

template void CountCodeBlock<int16_t>(const int16_t*, uint32_t, uint32_t, PartitionValueCounts&);
template void CountCodeBlock<int32_t>(const int32_t*, uint32_t, uint32_t, PartitionValueCounts&);
template RecordScores ScoreCodeBlock<int16_t>(const LearnedValueCounts&, const int16_t*, uint32_t,
                                              uint32_t);
template RecordScores ScoreCodeBlock<int32_t>(const LearnedValueCounts&, const int32_t*, uint32_t,
                                              uint32_t);
