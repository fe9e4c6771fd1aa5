// ItemsetTrie: the prefix tree of one mining run over dense item codes
// 0..n-1. Every node stands for the itemset spelled by its path from the
// root (codes strictly increasing along it) and holds that itemset's support
// counter. The 2-item candidates are counted in a flat triangular table
// instead of nodes. Plain data, no host calls.
//
// Storage: a node lives inside the edge that leads to it, so the children
// of a node are one contiguous array of (item, node) records and a node
// costs no allocation of its own; only a node with children owns a block
// (its children array).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "itemsets/mining/item_set.h"

struct TrieEdge;

struct TrieNode {
  // Strictly ascending by item.
  std::vector<TrieEdge> children;
  // Support count of the itemset that the node spells.
  uint32_t counter = 0;
  // Length of the longest downward path; 0 without children. Kept by the
  // operations that grow or shrink the tree, not by AddChild.
  uint32_t depth = 0;

  // Appends a childless child (item, counter) at the end of `children`.
  // REQUIRES: item above every item in `children`.
  void AddChild(uint32_t item, uint32_t counter);

  // Adds `multiplicity` to every node r levels below this one whose itemset
  // is contained in the transaction codes[position..] and whose path lies
  // in subtrees of the right depth. The first of the r codes is taken from
  // positions below `limit` only. REQUIRES: codes ascending and distinct;
  // limit <= the number of codes.
  void CountInSubtree(const uint32_t* codes, uint32_t r, size_t position, size_t limit,
                      uint32_t multiplicity);

  // Destroys every node below this one and releases the children array.
  void ClearChildren();

  // The child reached by `item`, or null.
  const TrieNode* FindChild(uint32_t item) const;
};

struct TrieEdge {
  uint32_t item;
  TrieNode child;  // owned: the node of the itemset extended by `item`
};

class ItemsetTrie : public TrieNode {
 public:
  // The root stands for the empty itemset: its counter is the transaction
  // count N.
  explicit ItemsetTrie(uint32_t transactionCount);
  ItemsetTrie(const ItemsetTrie&) = delete;
  ItemsetTrie& operator=(const ItemsetTrie&) = delete;

  // Adds one root child per frequent item: child i has item code i and
  // counter supports[i]. The root's depth becomes 1 when there is one.
  // REQUIRES: the root has no children yet.
  void AddFrequentItems(const std::vector<uint32_t>& supports);

  // The node that spells `itemset` (codes), inner nodes included; the root
  // for the empty set; null when it is not in the trie.
  const TrieNode* FindItemset(const ItemSet& itemset) const;
  // The same for items[0..count) without items[skip] (skip >= count: none
  // skipped), so that subsets are looked up without building them.
  // REQUIRES: items ascending.
  const TrieNode* FindItemset(const uint32_t* items, size_t count, size_t skip) const;

  // Adds `multiplicity` to every k-item candidate contained in the
  // transaction codes[0..count): for k = 2 to the pair table, otherwise to
  // the nodes k levels down. REQUIRES: codes ascending, distinct and below
  // the number of root children; for k = 2 the pair table is set up.
  void CountTransaction(const uint32_t* codes, size_t count, uint32_t k, uint32_t multiplicity);

  // The size of the longest itemset in the trie (the root's depth).
  uint32_t Depth() const { return depth; }

  // The pair table while level 2 is counted: for pairItems = n frequent
  // items, the counter of the pair (i, j), i < j, is at
  // PairRowStart(i) + (j - i - 1); row i holds n - 1 - i counters. Empty at
  // every other time.
  std::vector<uint32_t> pairCounts;
  uint32_t pairItems = 0;
  size_t PairRowStart(uint32_t i) const {
    const size_t row = i;
    return row * (static_cast<size_t>(pairItems) - 1) - row * (row - 1) / 2;
  }
  uint32_t PairCount(uint32_t i, uint32_t j) const {
    return pairCounts[PairRowStart(i) + (j - i - 1)];
  }
};
