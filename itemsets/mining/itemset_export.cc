#include "itemsets/mining/itemset_export.h"

#include <algorithm>
#include <string>

#include "itemsets/mining/item_set.h"

void ExportFrequentItemsets(const ItemsetTrie& trie, IAprioriDataProvider& provider) {
  provider.Report("Frequent 0-item sets: \n\n");
  provider.Report("{ } " + std::to_string(trie.RootCounter()) + "\n");
  // One prefix set, rewritten from the first changed ancestor on.
  ItemSet itemset;
  itemset.Reserve(trie.Depth());
  for (uint32_t level = 1; level <= trie.Depth(); ++level) {
    provider.Report("\nFrequent " + std::to_string(level) + "-item sets:\n\n");
    if (level > trie.LevelCount()) continue;  // a level 2 without pairs
    TrieLevelWalk walk(trie, level);
    const TrieNode* nodes = trie.LevelNodes(level);
    const size_t count = trie.LevelSize(level);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t changed = walk.MoveTo(i);
      itemset.Truncate(std::min<size_t>(itemset.Size(), changed - 1));
      for (uint32_t j = changed; j <= level; ++j) itemset.Append(walk.Item(j));
      // Supports never exceed the transaction count.
      provider.AddFrequentItemset(itemset, static_cast<int32_t>(nodes[i].counter));
    }
    itemset.Clear();
  }
}
