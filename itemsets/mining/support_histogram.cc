/*
 * Tallies itemsets by support and turns the tally into a lower bound for the next support
 * threshold worth trying. Counts enter singly, from the trie's levels or from another histogram,
 * and LowestFitting then sums them from the highest support down. Memory stays bounded because a
 * large run shares each bin among several supports.
 */
#include "itemsets/mining/support_histogram.h"

namespace {
// With 3,000,000 transactions the width is 3 and there are 1,000,001 bins.
constexpr uint32_t kExactBins = uint32_t{1} << 20;
}  // namespace

SupportHistogram::SupportHistogram(uint32_t transactions)
    : transactions_(transactions),
      width_(transactions < kExactBins ? 1 : transactions / kExactBins + 1),
      bins_(transactions / width_ + 1, 0) {}

void SupportHistogram::AddTrie(const ItemsetTrie& trie, uint32_t levels) {
  for (uint32_t level = 1; level <= levels && level <= trie.LevelCount(); ++level) {
    const TrieNode* nodes = trie.LevelNodes(level);
    const size_t held = trie.NodesHeld(level);
    for (size_t i = 0; i < held; ++i) Add(nodes[i].counter);
  }
}

void SupportHistogram::Merge(const SupportHistogram& other) {
  for (size_t bin = 0; bin < bins_.size() && bin < other.bins_.size(); ++bin) {
    bins_[bin] += other.bins_[bin];
  }
}

uint64_t SupportHistogram::LowestFitting(uint64_t threshold, uint64_t bytesPerItemset,
                                         uint64_t fixedBytes, uint64_t budget) const {
  // Must precede the unsigned subtraction, which would wrap.
  if (fixedBytes >= budget) return uint64_t{transactions_} + 1;
  const uint64_t fitting = (budget - fixedBytes) / bytesPerItemset;
  // From the top down: the itemsets of support >= the bin's low edge. The
  // first edge where they pass the budget passes it at every lower
  // threshold too.
  uint64_t atOrAbove = 0;
  for (size_t bin = bins_.size(); bin-- > 0;) {
    atOrAbove += bins_[bin];
    if (atOrAbove <= fitting) continue;
    // With width 3, passing at bin 6 (supports 18 to 20) gives 19.
    const uint64_t lowest = uint64_t(bin) * width_ + 1;
    return lowest > threshold ? lowest : threshold + 1;
  }
  return threshold + 1;
}
