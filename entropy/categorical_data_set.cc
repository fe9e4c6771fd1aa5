/*
 * Binds a borrowed table, fills and reads the per-attribute count tables, and owns the result
 * arrays. Bind comes first, since the other steps take their sizes and tables from it.
 */
#include "entropy/categorical_data_set.h"

#include <algorithm>

#include "core/huge_pages.h"
#include "entropy/code_slots.h"

void CategoricalDataSet::Bind(const double* entries, uint32_t rows, uint32_t columns) {
  data = entries;
  recordCount = rows;
  attributeCount = columns;
  std::vector<ValueCountTable>(columns).swap(valueCounts);
}

// Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
void CategoricalDataSet::Release() {
  std::vector<int32_t>().swap(flags);
  std::vector<double>().swap(scores);
  std::vector<uint32_t>().swap(picks);
  std::vector<ValueCountTable>().swap(valueCounts);
  logFile.Close();
}

// The record must still be in the counts.
void CategoricalDataSet::UncountRecord(uint32_t record) {
  for (uint32_t j = 0; j < attributeCount; ++j) --valueCounts[j].Count(Code(record, j));
}

// Slots are numbered across all attributes, so counts is indexed by the slot itself, not by its
// offset from begin.
void CategoricalDataSet::LoadCounts(const CodeSlots& slots, const int32_t* counts) {
  for (uint32_t j = 0; j < attributeCount; ++j) {
    const uint32_t begin = slots.AttributeBegin(j);
    const uint32_t end = slots.AttributeEnd(j);
    if (begin == end) continue;  // no records
    ValueCountTable& table = valueCounts[j];
    table.Prepare(slots.CodeOf(begin), slots.CodeOf(end - 1), recordCount);
    table.Reserve(end - begin);
    for (uint32_t slot = begin; slot < end; ++slot) {
      if (counts[slot] != 0) table.Count(slots.CodeOf(slot)) = counts[slot];
    }
  }
}

// The running sum is handed from table to table; adding up subtotals could round differently.
double CategoricalDataSet::Entropy(uint32_t total) const {
  double sum = 0.0;
  for (const ValueCountTable& table : valueCounts) sum = table.AddEntropyTerms(sum, total);
  return sum;
}

// Reserved first so that a large array can take huge pages before it is
// first written.
void CategoricalDataSet::AllocateFlags() {
  // Frees the old array before the new one is reserved, so the two are never held together.
  std::vector<int32_t>().swap(flags);
  flags.reserve(recordCount);
  PreferHugePages(flags.data(), flags.capacity() * sizeof(int32_t));
  flags.assign(recordCount, 0);
}

void CategoricalDataSet::AllocateScores() {
  std::vector<double>().swap(scores);
  scores.reserve(recordCount);
  PreferHugePages(scores.data(), scores.capacity() * sizeof(double));
  scores.assign(recordCount, 0.0);
}
