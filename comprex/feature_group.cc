/*
 * Turns one column into a starting group and prices groups in bits from pattern usages and tuple
 * weights. The functions keep no state, so each figure is computed afresh from the arguments.
 */
#include "comprex/feature_group.h"

#include <cmath>

#include "comprex/code_table_totals.h"

FeatureGroup SingleColumnGroup(const ColumnValues& values, uint32_t column) {
  FeatureGroup group;
  group.columns = {column};
  group.tupleOfRecord = values.Column(column);
  const uint32_t distinct = values.DistinctValues(column);
  group.tupleWeight.resize(distinct);
  group.covers.resize(distinct);
  group.patterns.resize(distinct);
  for (uint32_t v = 0; v < distinct; ++v) {
    group.tupleWeight[v] = values.Count(column, v);
    group.covers[v] = {v};
    Pattern& pattern = group.patterns[v];
    pattern.cells = {Cell{column, v}};
    pattern.usage = values.Count(column, v);
    pattern.cellsLength = values.StandardCodeLength(column, v);
  }
  return group;
}

double DescriptionLength(const FeatureGroup& group) {
  CodeTableTotals totals;
  for (const Pattern& pattern : group.patterns) totals.Add(pattern.usage, pattern.cellsLength);
  return totals.Length();
}

std::vector<double> TupleCodeLengths(const FeatureGroup& group) {
  int64_t total = 0;
  for (const Pattern& pattern : group.patterns) total += pattern.usage;
  const double logTotal = std::log2(static_cast<double>(total));
  std::vector<double> lengths(group.covers.size(), 0.0);
  for (size_t t = 0; t < group.covers.size(); ++t) {
    for (uint32_t p : group.covers[t]) {
      // With usages 6 and 2 the total is 8, so the codes take about 0.415 and 2 bits. A pattern in
      // a cover needs a usage above 0, or the length becomes infinite.
      lengths[t] += logTotal - std::log2(static_cast<double>(group.patterns[p].usage));
    }
  }
  return lengths;
}

double TupleEntropyBits(const std::vector<int64_t>& weights, int64_t records) {
  const double logRecords = std::log2(static_cast<double>(records));
  double bits = 0;
  // Weights must be above 0, since 0 times an infinite logarithm gives NaN. Weights 3 and 1 of 4
  // records give about 3 * 0.415 + 2 = 3.245 bits.
  for (int64_t w : weights) bits += static_cast<double>(w) * (logRecords - std::log2(static_cast<double>(w)));
  return bits;
}
