#include "reference/plain_counting.h"

#include <algorithm>
#include <cmath>

#include "entropy/value_code.h"

namespace reference {

void CountingPass(CategoricalDataSet& dataSet, uint32_t first) {
  if (dataSet.recordCount == 0) return;
  // Column by column: the entries of one attribute are contiguous. The
  // order of the increments does not change any count.
  for (uint32_t j = 0; j < dataSet.attributeCount; ++j) {
    const double* column = dataSet.data + static_cast<size_t>(j) * dataSet.recordCount;
    int32_t low = INT32_MAX;
    int32_t high = INT32_MIN;
    for (uint32_t i = 0; i < dataSet.recordCount; ++i) {
      const int32_t code = ValueCode(column[i]);
      if (code == kMissingCode && !std::isnan(column[i])) throw EntryNotACode(column[i], i, j);
      low = std::min(low, code);
      high = std::max(high, code);
    }
    // Every record's codes, counted or not: the methods look up the codes
    // of uncounted records too.
    ValueCountTable& table = dataSet.valueCounts[j];
    table.Prepare(low, high, dataSet.recordCount);
    for (uint32_t i = first; i < dataSet.recordCount; ++i) ++table.Count(ValueCode(column[i]));
  }
}

void CountRecord(CategoricalDataSet& dataSet, uint32_t record) {
  for (uint32_t j = 0; j < dataSet.attributeCount; ++j) ++dataSet.valueCounts[j].Count(dataSet.Code(record, j));
}

}  // namespace reference
