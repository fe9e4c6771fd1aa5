/*
 * Flattens a data set's count tables into plain arrays, attribute after attribute.
 */
#include "entropy/learned_value_counts.h"

#include "entropy/categorical_data_set.h"

LearnedValueCounts LearnValueCounts(const CategoricalDataSet& dataSet) {
  LearnedValueCounts learned;
  learned.records = dataSet.recordCount;
  learned.offsets.reserve(size_t(dataSet.attributeCount) + 1);
  learned.offsets.push_back(0);
  for (const ValueCountTable& table : dataSet.valueCounts) {
    table.ForEachAscending([&learned](int32_t code, int32_t count) {
      learned.codes.push_back(code);
      learned.counts.push_back(count);
    });
    // Pushed once per table, even an empty one, which then gets two equal offsets.
    learned.offsets.push_back(learned.codes.size());
  }
  return learned;
}
