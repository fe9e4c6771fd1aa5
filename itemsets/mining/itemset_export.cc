#include "itemsets/mining/itemset_export.h"

#include <algorithm>
#include <string>

#include "itemsets/mining/item_set.h"

void ExportFrequentItemsets(const ItemsetTrie& trie, IAprioriDataProvider& provider) {
  provider.Report("Frequent 0-item sets: \n\n");
  provider.Report("{ } " + std::to_string(trie.RootCounter()) + "\n");
  ItemSet itemset;
  itemset.Reserve(trie.Depth());
  for (uint32_t level = 1; level <= trie.Depth(); ++level) {
    provider.Report("\nFrequent " + std::to_string(level) + "-item sets:\n\n");
    if (level > trie.LevelCount()) continue;  // a level 2 without pairs
    const TrieNode* nodes = trie.LevelNodes(level);
    const size_t count = trie.LevelSize(level);
    if (level == 1) {
      for (size_t i = 0; i < count; ++i) {
        itemset.Clear();
        itemset.Append(nodes[i].item);
        // Supports never exceed the transaction count.
        provider.AddFrequentItemset(itemset, static_cast<int32_t>(nodes[i].counter));
      }
      itemset.Clear();
      continue;
    }
    // A run of children at a time: the prefix (the parent's itemset, kept
    // by a walk over the parents' level, rewritten from the first changed
    // ancestor on) is set once per run, then only the last item changes.
    TrieLevelWalk parents(trie, level - 1);
    const TrieNode* up = trie.LevelNodes(level - 1);
    size_t parent = 0;
    for (size_t i = 0; i < count;) {
      while (up[parent + 1].firstChild <= i) ++parent;  // over the childless
      const uint32_t changed = parents.MoveTo(parent);
      itemset.Truncate(std::min<size_t>(itemset.Size(), changed - 1));
      for (uint32_t j = changed; j < level; ++j) itemset.Append(parents.Item(j));
      for (const size_t end = up[parent + 1].firstChild; i < end; ++i) {
        itemset.Append(nodes[i].item);
        provider.AddFrequentItemset(itemset, static_cast<int32_t>(nodes[i].counter));
        itemset.Truncate(level - 1);
      }
      ++parent;
    }
    itemset.Clear();
  }
}
