#include "itemsets/mining/scan_counting.h"

#include <algorithm>

#include "itemsets/mining/candidate_generation.h"

namespace {
// Above this ratio of children to remaining codes, searching each code in
// the children beats walking them all.
constexpr size_t kSearchFactor = 8;
}  // namespace

namespace {

// The nodes of `level` below the level-1 nodes [first, end): a run, since
// each level is in lexicographic order. REQUIRES: level <= the deepest
// level whose parents' runs are final.
void RangeBelow(const ItemsetTrie& trie, uint32_t level, size_t first, size_t end, size_t& from,
                size_t& to) {
  from = first;
  to = end;
  for (uint32_t j = 1; j < level; ++j) {
    from = trie.LevelNodes(j)[from].firstChild;
    to = trie.LevelNodes(j)[to].firstChild;
  }
}

}  // namespace

TrieScanCounter::TrieScanCounter(ItemsetTrie& trie, uint32_t k, MiningMemoryBudget* budget,
                                 uint32_t firstItem, uint32_t endItem)
    : trie_(trie),
      k_(k),
      budget_(budget),
      firstItem_(firstItem),
      endItem_(static_cast<uint32_t>(std::min<size_t>(endItem, trie.LevelSize(1)))),
      reach_(k),
      offset_(k, 0) {
  // Bottom up: a node reaches level k when one of its children does; at
  // level k - 1 when it has a child at all.
  for (uint32_t j = k - 2; j >= 1; --j) {
    size_t from = 0;
    size_t to = 0;
    RangeBelow(trie, j, firstItem_, endItem_, from, to);
    offset_[j] = from;
    std::vector<uint8_t>& reach = reach_[j];
    ReserveCharged(reach, to - from, budget_, k);
    reach.assign(to - from, 0);
    const TrieNode* nodes = trie.LevelNodes(j);
    const TrieNode* below = trie.LevelNodes(j + 1);
    for (size_t i = from; i < to; ++i) {
      for (size_t c = nodes[i].firstChild; c < nodes[i + 1].firstChild; ++c) {
        const bool reaches = j + 1 == k - 1 ? below[c].firstChild < below[c + 1].firstChild
                                            : reach_[j + 1][c - offset_[j + 1]] != 0;
        if (reaches) {
          reach[i - from] = 1;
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
  return reach_[level][index - offset_[level]] != 0;
}

void TrieScanCounter::Count(const uint32_t* codes, size_t count, uint32_t multiplicity) {
  if (count < k_) return;
  codes_ = codes;
  multiplicity_ = multiplicity;
  // The root's children are all the items: node c of level 1 is code c.
  // The first item of a k-subset stands below position count - k + 1.
  const size_t limit = count - k_ + 1;
  size_t p = firstItem_ == 0 ? 0 : std::lower_bound(codes, codes + limit, firstItem_) - codes;
  for (; p < limit && codes[p] < endItem_; ++p) {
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
  transactions.ForEach([&counter](const uint32_t* codes, size_t length, uint32_t multiplicity) {
    counter.Count(codes, length, multiplicity);
  });
}

uint64_t MakeLevelByScanInBlocks(ItemsetTrie& trie, uint32_t k,
                                 const TransactionMultiset& transactions, double threshold,
                                 MiningMemoryBudget* budget, uint64_t blockCandidates) {
  const size_t items = trie.LevelSize(1);
  // Every pair of siblings below each first item: what its block may make.
  std::vector<uint64_t> pairsBelow(items, 0);
  for (size_t a = 0; a < items; ++a) {
    size_t from = 0;
    size_t to = 0;
    RangeBelow(trie, k - 1, a, a + 1, from, to);
    const TrieNode* parents = trie.LevelNodes(k - 1);
    for (size_t p = from; p < to; ++p) {
      const uint64_t children = parents[p + 1].firstChild - parents[p].firstChild;
      pairsBelow[a] += children * (children - (children > 0 ? 1 : 0)) / 2;
    }
  }
  std::vector<TrieNode> kept;
  uint64_t made = 0;
  trie.OpenLevel(0, k + 1);
  TrieNode* const level = trie.LevelNodes(k);
  try {
    for (size_t first = 0; first < items;) {
      size_t end = first + 1;
      for (uint64_t pairs = pairsBelow[first]; end < items && pairs + pairsBelow[end] <= blockCandidates;
           ++end) {
        pairs += pairsBelow[end];
      }
      size_t parentFrom = 0, parentTo = 0, nodeFrom = 0, nodeTo = 0;
      RangeBelow(trie, k - 1, first, end, parentFrom, parentTo);
      RangeBelow(trie, k, first, end, nodeFrom, nodeTo);
      trie.ClearOpenLevel();
      const uint64_t candidates = AppendCandidatesOf(trie, k, parentFrom, parentTo).candidates;
      trie.BeginChildren(nodeTo);  // closes the block's last run
      made += candidates;
      if (candidates > 0) {
        TrieScanCounter counter(trie, k + 1, budget, static_cast<uint32_t>(first),
                                static_cast<uint32_t>(end));
        transactions.ForEach(
            [&counter](const uint32_t* codes, size_t length, uint32_t multiplicity) {
              counter.Count(codes, length, multiplicity);
            });
      }
      // The block's frequent candidates join the level; each node's run
      // moves with them (read its end before its start is rewritten).
      const TrieNode* block = trie.LevelNodes(k + 1);
      size_t begin = level[nodeFrom].firstChild;
      for (size_t i = nodeFrom; i < nodeTo; ++i) {
        const size_t runEnd = level[i + 1].firstChild;
        level[i].firstChild = static_cast<uint32_t>(kept.size());
        for (size_t c = begin; c < runEnd; ++c) {
          if (static_cast<double>(block[c].counter) < threshold) continue;
          if (kept.size() == kept.capacity()) ReserveCharged(kept, kept.size() + 1, budget, k + 1);
          kept.push_back(block[c]);
          kept.back().firstChild = 0;
        }
        begin = runEnd;
      }
      first = end;
    }
  } catch (...) {
    ReleaseCharged(kept, budget);
    throw;
  }
  trie.DropOpenLevel();
  if (kept.empty()) {
    for (size_t i = 0; i <= trie.LevelSize(k); ++i) level[i].firstChild = 0;
    return made;
  }
  trie.AdoptLevel(kept, k + 1);
  return made;
}
