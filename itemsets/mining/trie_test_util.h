// Hand-built tries for the mining tests: BuildTrie lays down the given
// itemsets (codes) with their counters level by level; Snapshot lists every
// node below the root with its counter, for before/after comparisons.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "itemsets/mining/item_set.h"
#include "itemsets/mining/itemset_trie.h"

using TrieContents = std::map<std::vector<uint32_t>, uint32_t>;

// REQUIRES: the 1-itemsets are {0}, {1}, ..., {n-1}, and every proper
// prefix of a listed itemset is listed too. The depth is the largest size.
inline std::unique_ptr<ItemsetTrie> BuildTrie(uint32_t transactionCount,
                                              const TrieContents& itemsets) {
  auto trie = std::make_unique<ItemsetTrie>(transactionCount);
  // By size; a std::map keeps each size lexicographic, the trie's order.
  std::vector<std::vector<std::pair<std::vector<uint32_t>, uint32_t>>> bySize;
  for (const auto& entry : itemsets) {
    if (bySize.size() <= entry.first.size()) bySize.resize(entry.first.size() + 1);
    bySize[entry.first.size()].push_back(entry);
  }
  for (size_t size = 1; size < bySize.size(); ++size) {
    trie->OpenLevel(bySize[size].size(), static_cast<uint32_t>(size));
    if (size == 1) {
      for (const auto& [items, counter] : bySize[1]) trie->Append(items[0], counter);
    } else {
      size_t next = 0;
      for (size_t p = 0; p < bySize[size - 1].size(); ++p) {
        trie->BeginChildren(p);
        const std::vector<uint32_t>& prefix = bySize[size - 1][p].first;
        while (next < bySize[size].size() &&
               std::equal(prefix.begin(), prefix.end(), bySize[size][next].first.begin())) {
          trie->Append(bySize[size][next].first.back(), bySize[size][next].second);
          ++next;
        }
      }
    }
    trie->CloseLevel();
  }
  trie->SetDepth(static_cast<uint32_t>(bySize.empty() ? 0 : bySize.size() - 1));
  return trie;
}

inline TrieContents Snapshot(const ItemsetTrie& trie) {
  TrieContents out;
  for (uint32_t level = 1; level <= trie.LevelCount(); ++level) {
    TrieLevelWalk walk(trie, level);
    for (size_t i = 0; i < trie.LevelSize(level); ++i) {
      walk.MoveTo(i);
      std::vector<uint32_t> items;
      for (uint32_t j = 1; j <= level; ++j) items.push_back(walk.Item(j));
      out[items] = trie.Node(level, i).counter;
    }
  }
  return out;
}

inline ItemSet Set(std::initializer_list<uint32_t> items) {
  ItemSet set;
  for (uint32_t item : items) set.Insert(item);
  return set;
}

// The counter of the node spelling `items`, or -1 when there is none.
inline int64_t CounterOf(const ItemsetTrie& trie, std::initializer_list<uint32_t> items) {
  const TrieNodeRef node = trie.FindItemset(Set(items));
  if (node == kNoTrieNode) return -1;
  return trie.Counter(node);
}
