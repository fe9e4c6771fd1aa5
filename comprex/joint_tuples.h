// The tuples of two groups taken together: the distinct pairs (tuple in a,
// tuple in b) that the records hold, numbered in ascending pair order, so
// that the numbering depends on the values alone, never on the row order.
#pragma once

#include <cstdint>
#include <vector>

#include "comprex/feature_group.h"

struct JointTuples {
  std::vector<uint32_t> tupleOfRecord;  // per record
  std::vector<int64_t> weight;          // per joint tuple: its records
  std::vector<uint32_t> first;          // per joint tuple: its tuple in a
  std::vector<uint32_t> second;         // per joint tuple: its tuple in b
};

JointTuples JoinTuples(const FeatureGroup& a, const FeatureGroup& b);

// How many bits knowing one group's tuples saves on the other's over all
// records: N times their mutual information, H(a) + H(b) - H(a, b).
double SharedBits(const FeatureGroup& a, const FeatureGroup& b);
