// Hand-built tries for the mining tests: BuildTrie lays down the given
// itemsets (codes) with their counters and sets every depth; Snapshot lists
// every node below the root with its counter, for before/after comparisons.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "itemsets/mining/item_set.h"
#include "itemsets/mining/itemset_trie.h"

using TrieContents = std::map<std::vector<uint32_t>, uint32_t>;

inline uint32_t RecomputeDepths(TrieNode& node) {
  uint32_t depth = 0;
  for (TrieEdge& edge : node.children) depth = std::max(depth, RecomputeDepths(edge.child) + 1);
  node.depth = depth;
  return depth;
}

// REQUIRES: every proper prefix of an itemset is listed too (a std::map
// visits it first).
inline std::unique_ptr<ItemsetTrie> BuildTrie(uint32_t transactionCount,
                                              const TrieContents& itemsets) {
  auto trie = std::make_unique<ItemsetTrie>(transactionCount);
  for (const auto& [items, counter] : itemsets) {
    TrieNode* node = trie.get();
    for (size_t i = 0; i + 1 < items.size(); ++i) {
      node = const_cast<TrieNode*>(node->FindChild(items[i]));
    }
    node->AddChild(items.back(), counter);
  }
  RecomputeDepths(*trie);
  return trie;
}

inline void CollectNodes(const TrieNode& node, std::vector<uint32_t>& path, TrieContents& out) {
  for (const TrieEdge& edge : node.children) {
    path.push_back(edge.item);
    out[path] = edge.child.counter;
    CollectNodes(edge.child, path, out);
    path.pop_back();
  }
}

inline TrieContents Snapshot(const TrieNode& root) {
  TrieContents out;
  std::vector<uint32_t> path;
  CollectNodes(root, path, out);
  return out;
}

inline ItemSet Set(std::initializer_list<uint32_t> items) {
  ItemSet set;
  for (uint32_t item : items) set.Insert(item);
  return set;
}

inline const TrieNode* Find(const ItemsetTrie& trie, std::initializer_list<uint32_t> items) {
  return trie.FindItemset(Set(items));
}
