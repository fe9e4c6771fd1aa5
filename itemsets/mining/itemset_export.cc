#include "itemsets/mining/itemset_export.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "itemsets/mining/item_set.h"

namespace {

// The nodes of one level that have children, in order, each with its
// itemset front-coded against the one before: the prefixes of the next
// level's runs, so that no walk over the levels above (and over their
// childless nodes) is needed.
struct Parents {
  std::vector<uint32_t> nodes;   // index in their level
  std::vector<uint32_t> shared;  // leading items shared with the one before
  std::vector<uint32_t> tails;   // the items after those, back to back

  void Clear() {
    nodes.clear();
    shared.clear();
    tails.clear();
  }
};

// Hands over one level's nodes, a run of children at a time, and keeps
// those of them that have children for the next level. The buffers are
// kept from level to level.
class LevelExport {
 public:
  LevelExport(IAprioriDataProvider& provider, ItemSet& itemset)
      : provider_(provider), itemset_(itemset) {}

  // What the level's parents are, kept by the level before.
  const Parents& LevelParents() const { return parents_; }
  // Starts a level; `withChildren`: its nodes may have children to keep.
  void Start(bool withChildren) {
    next_.Clear();
    withChildren_ = withChildren;
    common_ = 0;
  }
  // The nodes [begin, end) of the level, children of the node spelled by
  // itemset_; `shared`: what the first shares with the itemset before.
  void Run(const TrieNode* nodes, size_t begin, size_t end, size_t shared) {
    items_.resize(end - begin);
    supports_.resize(end - begin);
    for (size_t i = begin; i < end; ++i) {
      items_[i - begin] = nodes[i].item;
      // Supports never exceed the transaction count.
      supports_[i - begin] = static_cast<int32_t>(nodes[i].counter);
    }
    provider_.AddFrequentItemsets(itemset_, items_.data(), supports_.data(), items_.size(), shared);
    if (!withChildren_) return;
    // What a kept node shares with the one kept before: the least shared
    // prefix of the runs since (the whole prefix within a run).
    common_ = std::min(common_, shared);
    for (size_t i = begin; i < end; ++i) {
      if (nodes[i + 1].firstChild == nodes[i].firstChild) continue;
      const size_t kept = next_.nodes.empty() ? 0 : common_;
      next_.nodes.push_back(static_cast<uint32_t>(i));
      next_.shared.push_back(static_cast<uint32_t>(kept));
      for (size_t j = kept; j < itemset_.Size(); ++j) next_.tails.push_back(itemset_[j]);
      next_.tails.push_back(nodes[i].item);
      common_ = itemset_.Size();
    }
  }
  // Ends a level: what it kept becomes the next level's parents.
  void Finish() { std::swap(parents_, next_); }

 private:
  IAprioriDataProvider& provider_;
  ItemSet& itemset_;
  Parents parents_;
  Parents next_;
  bool withChildren_ = false;
  size_t common_ = 0;
  std::vector<uint32_t> items_;
  std::vector<int32_t> supports_;
};

}  // namespace

void ExportFrequentItemsets(const ItemsetTrie& trie, IAprioriDataProvider& provider) {
  provider.Report("Frequent 0-item sets: \n\n");
  provider.Report("{ } " + std::to_string(trie.RootCounter()) + "\n");
  ItemSet itemset;
  itemset.Reserve(trie.Depth());
  LevelExport out(provider, itemset);
  for (uint32_t level = 1; level <= trie.Depth(); ++level) {
    provider.Report("\nFrequent " + std::to_string(level) + "-item sets:\n\n");
    if (level > trie.LevelCount()) continue;  // a level 2 without pairs
    const TrieNode* nodes = trie.LevelNodes(level);
    out.Start(level < trie.LevelCount());
    itemset.Clear();
    if (level == 1) {
      out.Run(nodes, 0, trie.LevelSize(1), IAprioriDataProvider::kUnknownShared);
    } else {
      // A run of children at a time, its prefix rebuilt from the parent's
      // shared items on; what the parents share is also what a run's first
      // itemset shares with the previous run's last (not known for the
      // level's first run, whose predecessor is one item shorter).
      const Parents& parents = out.LevelParents();
      const TrieNode* up = trie.LevelNodes(level - 1);
      size_t tail = 0;
      for (size_t k = 0; k < parents.nodes.size(); ++k) {
        const uint32_t shared = parents.shared[k];
        itemset.Truncate(shared);
        for (size_t j = shared; j + 1 < level; ++j) itemset.Append(parents.tails[tail++]);
        const uint32_t parent = parents.nodes[k];
        out.Run(nodes, up[parent].firstChild, up[parent + 1].firstChild,
                k == 0 ? IAprioriDataProvider::kUnknownShared : shared);
      }
    }
    out.Finish();
  }
}
