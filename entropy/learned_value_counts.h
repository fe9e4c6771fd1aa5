// LearnedValueCounts: what an AVF fit keeps so that records it was not
// fitted on can be scored later (learned_avf_scoring.h): per attribute, the
// value codes of the fit's records (value_code.h), ascending, each with its
// count over all of them, and the fit's record count. Plain arrays, so that
// a door can hand them to its caller and back.
#pragma once

#include <cstdint>
#include <vector>

class CategoricalDataSet;

struct LearnedValueCounts {
  uint32_t records = 0;  // N of the fit
  // M + 1 entries: attribute j's codes and counts are entries offsets[j] to
  // offsets[j + 1] - 1 of the two arrays below.
  std::vector<uint64_t> offsets;
  std::vector<int32_t> codes;
  std::vector<int32_t> counts;

  uint32_t Attributes() const {
    return offsets.empty() ? 0 : static_cast<uint32_t>(offsets.size() - 1);
  }
};

// The counts of the data set's tables, as Avf leaves them: over every record.
LearnedValueCounts LearnValueCounts(const CategoricalDataSet& dataSet);
