#include "itemsets/mining/itemset_export.h"

#include <algorithm>
#include <string>
#include <vector>

#include "itemsets/mining/item_set.h"

namespace {

// One run of siblings (the children of one node) as the provider takes it.
struct SiblingRun {
  std::vector<uint32_t> items;
  std::vector<int32_t> supports;

  void Fill(const TrieNode* nodes, size_t begin, size_t end) {
    items.resize(end - begin);
    supports.resize(end - begin);
    for (size_t i = begin; i < end; ++i) {
      items[i - begin] = nodes[i].item;
      // Supports never exceed the transaction count.
      supports[i - begin] = static_cast<int32_t>(nodes[i].counter);
    }
  }
  void HandTo(IAprioriDataProvider& provider, ItemSet& prefix, size_t shared) {
    provider.AddFrequentItemsets(prefix, items.data(), supports.data(), items.size(), shared);
  }
};

}  // namespace

void ExportFrequentItemsets(const ItemsetTrie& trie, IAprioriDataProvider& provider) {
  provider.Report("Frequent 0-item sets: \n\n");
  provider.Report("{ } " + std::to_string(trie.RootCounter()) + "\n");
  ItemSet itemset;
  itemset.Reserve(trie.Depth());
  SiblingRun run;
  for (uint32_t level = 1; level <= trie.Depth(); ++level) {
    provider.Report("\nFrequent " + std::to_string(level) + "-item sets:\n\n");
    if (level > trie.LevelCount()) continue;  // a level 2 without pairs
    const TrieNode* nodes = trie.LevelNodes(level);
    const size_t count = trie.LevelSize(level);
    if (level == 1) {
      itemset.Clear();
      run.Fill(nodes, 0, count);
      run.HandTo(provider, itemset, IAprioriDataProvider::kUnknownShared);
      continue;
    }
    // A run of children at a time: the prefix (the parent's itemset, kept
    // by a walk over the parents' level, rewritten from the first changed
    // ancestor on) is set once per run; it is also what the run's first
    // itemset shares with the one before (the previous run's last), except
    // for a level's first run.
    TrieLevelWalk parents(trie, level - 1);
    const TrieNode* up = trie.LevelNodes(level - 1);
    size_t parent = 0;
    bool first = true;
    for (size_t i = 0; i < count;) {
      while (up[parent + 1].firstChild <= i) ++parent;  // over the childless
      const uint32_t changed = parents.MoveTo(parent);
      itemset.Truncate(std::min<size_t>(itemset.Size(), changed - 1));
      for (uint32_t j = changed; j < level; ++j) itemset.Append(parents.Item(j));
      const size_t end = up[parent + 1].firstChild;
      run.Fill(nodes, i, end);
      run.HandTo(provider, itemset, first ? IAprioriDataProvider::kUnknownShared : changed - 1);
      first = false;
      i = end;
      ++parent;
    }
    itemset.Clear();
  }
}
