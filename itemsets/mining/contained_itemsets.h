// The itemsets of a finished trie that one transaction contains, in the
// export order (by size, lexicographic within a size): what a score over
// "the frequent itemsets the record contains" needs, without testing the
// others. Level by level, the contained itemsets of size L + 1 are the
// children of the contained L-itemsets whose item is among the
// transaction's later codes; expanding them in order keeps the order. The
// cost follows the number of contained itemsets (and the children looked
// at), not the size of the trie.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "itemsets/mining/itemset_trie.h"

class ContainedItemsets {
 public:
  // REQUIRES: `trie` outlives this object and is not changed meanwhile.
  explicit ContainedItemsets(const ItemsetTrie& trie) : trie_(trie) {}

  // For all three: REQUIRES codes ascending, distinct and below the number
  // of frequent items.

  // Calls visit(size, counter) for every itemset of the trie contained in
  // the transaction codes[0..count), in export order.
  template <class Visitor>
  void ForEach(const uint32_t* codes, size_t count, Visitor&& visit);

  // 0.0 plus terms[counter] of each contained itemset, added one at a time
  // in export order (so the sum has the bits of that sequence of additions).
  double SumOfTerms(const uint32_t* codes, size_t count, const double* terms);

  // Adds to perSize[s - 1] the number of contained itemsets of size s.
  void CountBySize(const uint32_t* codes, size_t count, int64_t* perSize);

 private:
  // A contained itemset: its node on its level and the position of its
  // last item among the codes.
  struct Entry {
    uint32_t node;
    uint32_t position;
  };
  static constexpr size_t kSearchFactor = 8;

  // Calls onLevel(size, nodes, entries, n) once per size with the level's
  // nodes and the n contained itemsets of that size, in order.
  template <class OnLevel>
  void Walk(const uint32_t* codes, size_t count, OnLevel&& onLevel);

  const ItemsetTrie& trie_;
  std::vector<Entry> current_;
  std::vector<Entry> next_;
  // Per item code: 1 + its position among the transaction's codes, or 0.
  std::vector<uint32_t> positionOf_;
};

template <class OnLevel>
void ContainedItemsets::Walk(const uint32_t* codes, size_t count, OnLevel&& onLevel) {
  const uint32_t levels = trie_.LevelCount();
  if (levels == 0 || count == 0) return;
  // Level 1 holds every frequent item: node c is code c.
  if (positionOf_.size() < trie_.LevelSize(1)) positionOf_.assign(trie_.LevelSize(1), 0);
  uint32_t* const positionOf = positionOf_.data();
  for (size_t p = 0; p < count; ++p) positionOf[codes[p]] = static_cast<uint32_t>(p + 1);
  if (current_.size() < count) current_.resize(count);
  for (size_t p = 0; p < count; ++p) current_[p] = Entry{codes[p], static_cast<uint32_t>(p)};
  size_t found = count;
  onLevel(size_t{1}, trie_.LevelNodes(1), current_.data(), found);
  for (uint32_t level = 1; level < levels && found > 0; ++level) {
    const TrieNode* nodes = trie_.LevelNodes(level);
    const TrieNode* children = trie_.LevelNodes(level + 1);
    size_t made = 0;
    for (size_t e = 0; e < found; ++e) {
      const Entry entry = current_[e];
      size_t c = nodes[entry.node].firstChild;
      const size_t end = nodes[entry.node + 1].firstChild;
      size_t q = size_t(entry.position) + 1;
      // Room for every child (the loop below writes one slot past the
      // matches), so the loops only write.
      const size_t most = end - c;
      if (next_.size() < made + most + 1) {
        next_.resize(std::max(made + most + 1, 2 * next_.size()));
      }
      Entry* out = next_.data();
      if (end - c > kSearchFactor * (count - q)) {
        // Many children, few codes (sparse data): search each code.
        for (; q < count && c < end; ++q) {
          const TrieNode* at = std::lower_bound(
              children + c, children + end, codes[q],
              [](const TrieNode& node, uint32_t wanted) { return node.item < wanted; });
          c = static_cast<size_t>(at - children);
          if (c < end && children[c].item == codes[q]) {
            out[made++] = Entry{static_cast<uint32_t>(c), static_cast<uint32_t>(q)};
            ++c;
          }
        }
        continue;
      }
      // Every child's item lies above the entry's, so it is contained when
      // it is among the codes at all: one look-up, no branch.
      for (; c < end; ++c) {
        const uint32_t at = positionOf[children[c].item];
        out[made] = Entry{static_cast<uint32_t>(c), at - 1};
        made += at != 0;
      }
    }
    found = made;
    current_.swap(next_);
    onLevel(size_t{level} + 1, children, current_.data(), found);
  }
  for (size_t p = 0; p < count; ++p) positionOf[codes[p]] = 0;
}

template <class Visitor>
void ContainedItemsets::ForEach(const uint32_t* codes, size_t count, Visitor&& visit) {
  Walk(codes, count, [&](size_t size, const TrieNode* nodes, const Entry* entries, size_t n) {
    for (size_t i = 0; i < n; ++i) visit(size, nodes[entries[i].node].counter);
  });
}

inline double ContainedItemsets::SumOfTerms(const uint32_t* codes, size_t count,
                                            const double* terms) {
  double sum = 0.0;
  Walk(codes, count, [&](size_t, const TrieNode* nodes, const Entry* entries, size_t n) {
    // A local, so that the additions chain in a register.
    double level = sum;
    for (size_t i = 0; i < n; ++i) level += terms[nodes[entries[i].node].counter];
    sum = level;
  });
  return sum;
}

inline void ContainedItemsets::CountBySize(const uint32_t* codes, size_t count, int64_t* perSize) {
  Walk(codes, count, [&](size_t size, const TrieNode*, const Entry*, size_t n) {
    perSize[size - 1] += static_cast<int64_t>(n);
  });
}
