#include "entropy/avf.h"

#include <algorithm>
#include <memory>

#include "core/flag_most_extreme.h"

namespace {

// Attributes counted before their counts are added to the scores: each
// pass over the scores then takes this many counts per record.
constexpr uint32_t kGroup = 4;

// scores[i] += the count of codes[g][i] in tables[g], for g = 0 to G - 1 in
// order, when every table is dense.
template <uint32_t G>
void AddDenseCounts(const int32_t* const* codes, const ValueCountTable* const* tables, uint32_t n,
                    double* scores) {
  const int32_t* counts[G];
  uint32_t low[G];
  for (uint32_t g = 0; g < G; ++g) {
    counts[g] = tables[g]->DenseCounts();
    low[g] = static_cast<uint32_t>(tables[g]->DenseLow());
  }
  for (uint32_t i = 0; i < n; ++i) {
    double score = scores[i];
    for (uint32_t g = 0; g < G; ++g) {
      score += static_cast<double>(counts[g][static_cast<uint32_t>(codes[g][i]) - low[g]]);
    }
    scores[i] = score;
  }
}

}  // namespace

bool Avf(CategoricalDataSet& dataSet, uint32_t k) {
  const uint32_t n = dataSet.recordCount;
  const uint32_t m = dataSet.attributeCount;
  if (k > n) return false;
  dataSet.AllocateFlags();
  dataSet.AllocateScores();
  int32_t* flags = dataSet.flags.data();
  double* scores = dataSet.scores.data();

  // A few attributes at a time: each column is read once, its codes kept
  // and counted; then the group's counts go into the scores, each record
  // still taking its counts in attribute order, so every score keeps its
  // bits.
  const std::unique_ptr<int32_t[]> codeBlock(
      new int32_t[static_cast<size_t>(std::min(m, kGroup)) * n]);
  for (uint32_t first = 0; first < m && n != 0; first += kGroup) {
    const uint32_t size = std::min(kGroup, m - first);
    const int32_t* codes[kGroup];
    const ValueCountTable* tables[kGroup];
    bool dense = true;
    for (uint32_t g = 0; g < size; ++g) {
      const uint32_t j = first + g;
      const double* column = dataSet.data + static_cast<size_t>(j) * n;
      int32_t* columnCodes = codeBlock.get() + static_cast<size_t>(g) * n;
      int32_t low = INT32_MAX;
      int32_t high = INT32_MIN;
      for (uint32_t i = 0; i < n; ++i) {
        const int32_t code = CategoricalDataSet::ValueCode(column[i]);
        columnCodes[i] = code;
        low = std::min(low, code);
        high = std::max(high, code);
      }
      CheckColumnCodes(column, n, j, low);
      ValueCountTable& table = dataSet.valueCounts[j];
      table.Prepare(low, high, n);
      table.CountCodes(columnCodes, n);
      codes[g] = columnCodes;
      tables[g] = &table;
      dense = dense && table.IsDense();
    }
    if (dense && size == kGroup) {
      AddDenseCounts<kGroup>(codes, tables, n, scores);
    } else {
      for (uint32_t g = 0; g < size; ++g) {
        dataSet.valueCounts[first + g].AddCounts(codes[g], n, scores);
      }
    }
  }
  // Opened once every entry has proved a code: a refused table leaves no log.
  if (dataSet.logEnabled) dataSet.logFile.Open("avf ");
  dataSet.logFile.Printf("AVF Scores:\n\n");

  // Formed in 64 bits: a 32-bit product would wrap for tables of 2^32
  // entries or more, and is the same number below that.
  const double entries = static_cast<double>(static_cast<uint64_t>(n) * m);
  for (uint32_t i = 0; i < n; ++i) scores[i] /= entries;

  FlagMostExtreme(scores, n, k, ScoreDirection::kLowerIsOutlying, flags);

  for (uint32_t i = 0; i < k; ++i) {
    dataSet.logFile.Printf("Point %d\t\tScore: %f\t\tFlag: %d\n", static_cast<int>(i), scores[i],
                           flags[i]);
  }
  return true;
}
