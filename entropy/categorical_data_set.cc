#include "entropy/categorical_data_set.h"

#include <algorithm>

#include "entropy/code_slots.h"

void CategoricalDataSet::Bind(const double* entries, uint32_t rows, uint32_t columns) {
  data = entries;
  recordCount = rows;
  attributeCount = columns;
  std::vector<ValueCountTable>(columns).swap(valueCounts);
}

void CategoricalDataSet::Release() {
  std::vector<int32_t>().swap(flags);
  std::vector<double>().swap(scores);
  std::vector<ValueCountTable>().swap(valueCounts);
  logFile.Close();
}

void CategoricalDataSet::CountingPass(uint32_t first) {
  if (recordCount == 0) return;
  // Column by column: the entries of one attribute are contiguous. The
  // order of the increments does not change any count.
  for (uint32_t j = 0; j < attributeCount; ++j) {
    const double* column = data + static_cast<size_t>(j) * recordCount;
    int32_t low = INT32_MAX;
    int32_t high = INT32_MIN;
    for (uint32_t i = 0; i < recordCount; ++i) {
      const int32_t code = ValueCode(column[i]);
      low = std::min(low, code);
      high = std::max(high, code);
    }
    // Every record's codes, counted or not: the methods look up the codes
    // of uncounted records too.
    ValueCountTable& table = valueCounts[j];
    table.Prepare(low, high, recordCount);
    for (uint32_t i = first; i < recordCount; ++i) ++table.Count(ValueCode(column[i]));
  }
}

void CategoricalDataSet::CountRecord(uint32_t record) {
  for (uint32_t j = 0; j < attributeCount; ++j) ++valueCounts[j].Count(Code(record, j));
}

void CategoricalDataSet::UncountRecord(uint32_t record) {
  for (uint32_t j = 0; j < attributeCount; ++j) --valueCounts[j].Count(Code(record, j));
}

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

double CategoricalDataSet::Entropy(uint32_t total) const {
  double sum = 0.0;
  for (const ValueCountTable& table : valueCounts) sum = table.AddEntropyTerms(sum, total);
  return sum;
}

void CategoricalDataSet::AllocateFlags() {
  std::vector<int32_t>().swap(flags);
  flags.assign(recordCount, 0);
}

void CategoricalDataSet::AllocateScores() {
  std::vector<double>().swap(scores);
  scores.assign(recordCount, 0.0);
}
