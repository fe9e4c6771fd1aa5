#include "itemsets/mining/scan_counting.h"

#include <algorithm>

namespace {
// Above this ratio of children to remaining codes, searching each code in
// the children beats walking them all.
constexpr size_t kSearchFactor = 8;
}  // namespace

TrieScanCounter::TrieScanCounter(ItemsetTrie& trie, uint32_t k, MiningMemoryBudget* budget)
    : trie_(trie), k_(k), budget_(budget), reach_(k) {
  // Bottom up: a node reaches level k when one of its children does; at
  // level k - 1 when it has a child at all.
  for (uint32_t j = k - 2; j >= 1; --j) {
    std::vector<uint8_t>& reach = reach_[j];
    const size_t count = trie.LevelSize(j);
    ReserveCharged(reach, count, budget_, k);
    reach.assign(count, 0);
    const TrieNode* nodes = trie.LevelNodes(j);
    const TrieNode* below = trie.LevelNodes(j + 1);
    for (size_t i = 0; i < count; ++i) {
      for (size_t c = nodes[i].firstChild; c < nodes[i + 1].firstChild; ++c) {
        const bool reaches =
            j + 1 == k - 1 ? below[c].firstChild < below[c + 1].firstChild : reach_[j + 1][c] != 0;
        if (reaches) {
          reach[i] = 1;
          break;
        }
      }
    }
  }
}

TrieScanCounter::~TrieScanCounter() {
  for (std::vector<uint8_t>& reach : reach_) ReleaseCharged(reach, budget_);
}

bool TrieScanCounter::Reaches(uint32_t level, size_t index) const {
  if (level == k_ - 1) {
    const TrieNode* nodes = trie_.LevelNodes(level);
    return nodes[index].firstChild < nodes[index + 1].firstChild;
  }
  return reach_[level][index] != 0;
}

void TrieScanCounter::Count(const uint32_t* codes, size_t count, uint32_t multiplicity) {
  if (count < k_) return;
  codes_ = codes;
  multiplicity_ = multiplicity;
  // The root's children are all the items: node c of level 1 is code c.
  // The first item of a k-subset stands below position count - k + 1.
  const size_t limit = count - k_ + 1;
  for (size_t p = 0; p < limit; ++p) {
    if (Reaches(1, codes[p])) Descend(1, codes[p], p + 1, limit + 1);
  }
}

void TrieScanCounter::Descend(uint32_t level, size_t index, size_t position, size_t limit) {
  const TrieNode* nodes = trie_.LevelNodes(level);
  TrieNode* children = trie_.LevelNodes(level + 1);
  size_t c = nodes[index].firstChild;
  const size_t end = nodes[index + 1].firstChild;
  const bool last = level + 1 == k_;
  auto match = [&](size_t child, size_t at) {
    if (last) {
      children[child].counter += multiplicity_;
    } else if (Reaches(level + 1, child)) {
      Descend(level + 1, child, at + 1, limit + 1);
    }
  };
  if (end - c > kSearchFactor * (limit - position)) {
    // Many children, few codes (sparse data): search each code.
    for (; position < limit && c < end; ++position) {
      const uint32_t code = codes_[position];
      const TrieNode* at = std::lower_bound(
          children + c, children + end, code,
          [](const TrieNode& node, uint32_t wanted) { return node.item < wanted; });
      c = static_cast<size_t>(at - children);
      if (c < end && children[c].item == code) {
        match(c, position);
        ++c;
      }
    }
    return;
  }
  while (c < end && position < limit) {
    const uint32_t item = children[c].item;
    const uint32_t code = codes_[position];
    if (item < code) {
      ++c;
    } else if (item > code) {
      ++position;
    } else {
      match(c, position);
      ++c;
      ++position;
    }
  }
}

void CountLevelByScan(ItemsetTrie& trie, uint32_t k, const TransactionMultiset& transactions,
                      MiningMemoryBudget* budget) {
  TrieScanCounter counter(trie, k, budget);
  for (size_t e = 0; e < transactions.Size(); ++e) {
    counter.Count(transactions.Codes(e), transactions.Length(e), transactions.Multiplicity(e));
  }
}
