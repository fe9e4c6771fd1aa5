#include "itemsets/mining/itemset_export.h"

#include <string>

void ExportFrequentItemsets(const ItemsetTrie& trie, IAprioriDataProvider& provider) {
  provider.Report("Frequent 0-item sets: \n\n");
  provider.Report("{ } " + std::to_string(trie.counter) + "\n");
  ItemSet prefix;
  prefix.Reserve(trie.Depth());
  for (uint32_t level = 1; level <= trie.Depth(); ++level) {
    provider.Report("\nFrequent " + std::to_string(level) + "-item sets:\n\n");
    ExportLevel(provider, trie, level, prefix);
  }
}

void ExportLevel(IAprioriDataProvider& provider, const TrieNode& node, uint32_t r,
                 ItemSet& prefix) {
  if (r == 0) {
    // Supports never exceed the transaction count.
    provider.AddFrequentItemset(prefix, static_cast<int32_t>(node.counter));
    return;
  }
  for (const TrieEdge& edge : node.children) {
    if (edge.child.depth + 1 < r) continue;
    prefix.Insert(edge.item);
    ExportLevel(provider, edge.child, r - 1, prefix);
    prefix.Erase(edge.item);
  }
}
