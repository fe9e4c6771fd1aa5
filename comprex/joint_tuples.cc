/*
 * Numbers the distinct tuple pairs of two groups by sorting packed keys, and measures the groups'
 * shared bits from the resulting weights.
 */
#include "comprex/joint_tuples.h"

#include <algorithm>

namespace {

// With first in the upper half, ascending keys order by first, then second: (1, 2) becomes
// 4294967298.
uint64_t PairKey(uint32_t first, uint32_t second) {
  return (static_cast<uint64_t>(first) << 32) | second;
}

}  // namespace

JointTuples JoinTuples(const FeatureGroup& a, const FeatureGroup& b) {
  // Both groups must describe the same records, as a's count bounds the reads of b too.
  const size_t records = a.tupleOfRecord.size();
  std::vector<uint64_t> keys(records);
  for (size_t r = 0; r < records; ++r) keys[r] = PairKey(a.tupleOfRecord[r], b.tupleOfRecord[r]);
  std::vector<uint64_t> distinct = keys;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

  JointTuples joint;
  joint.tupleOfRecord.resize(records);
  joint.weight.assign(distinct.size(), 0);
  joint.first.resize(distinct.size());
  joint.second.resize(distinct.size());
  for (size_t t = 0; t < distinct.size(); ++t) {
    joint.first[t] = static_cast<uint32_t>(distinct[t] >> 32);
    joint.second[t] = static_cast<uint32_t>(distinct[t]);
  }
  for (size_t r = 0; r < records; ++r) {
    // Every key is in distinct, so the search lands on it and each weight ends at 1 or more.
    const uint32_t t = static_cast<uint32_t>(
        std::lower_bound(distinct.begin(), distinct.end(), keys[r]) - distinct.begin());
    joint.tupleOfRecord[r] = t;
    ++joint.weight[t];
  }
  return joint;
}

double SharedBits(const FeatureGroup& a, const FeatureGroup& b) {
  const int64_t records = static_cast<int64_t>(a.tupleOfRecord.size());
  if (records == 0) return 0;
  const JointTuples joint = JoinTuples(a, b);
  return TupleEntropyBits(a.tupleWeight, records) + TupleEntropyBits(b.tupleWeight, records) -
         TupleEntropyBits(joint.weight, records);
}
