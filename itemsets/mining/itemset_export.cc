#include "itemsets/mining/itemset_export.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/worker_threads.h"
#include "itemsets/gateway/frequent_itemset_list.h"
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
  // What Run kept for the next level.
  Parents& Kept() { return next_; }
  // The least shared prefix of the runs before the first node kept, and of
  // those since the last (of all runs when none was kept).
  size_t HeadCommon() const { return headCommon_; }
  size_t Common() const { return common_; }
  // Starts a level; `withChildren`: its nodes may have children to keep.
  // `common`: SIZE_MAX for a piece of a level (what its first kept node
  // shares is the join's to find).
  void Start(bool withChildren, size_t common = 0) {
    next_.Clear();
    withChildren_ = withChildren;
    common_ = common;
    headCommon_ = common;
  }
  // The nodes [begin, end) of the level, children of the node spelled by
  // itemset_; `shared`: what the first shares with the itemset before,
  // which the provider is told if `tell`.
  void Run(const TrieNode* nodes, size_t begin, size_t end, size_t shared, bool tell = true) {
    items_.resize(end - begin);
    supports_.resize(end - begin);
    for (size_t i = begin; i < end; ++i) {
      items_[i - begin] = nodes[i].item;
      // Supports never exceed the transaction count.
      supports_[i - begin] = static_cast<int32_t>(nodes[i].counter);
    }
    provider_.AddFrequentItemsets(itemset_, items_.data(), supports_.data(), items_.size(),
                                  tell ? shared : IAprioriDataProvider::kUnknownShared);
    if (!withChildren_) return;
    // What a kept node shares with the one kept before: the least shared
    // prefix of the runs since (the whole prefix within a run).
    common_ = std::min(common_, shared);
    for (size_t i = begin; i < end; ++i) {
      if (nodes[i + 1].firstChild == nodes[i].firstChild) continue;
      if (next_.nodes.empty()) headCommon_ = common_;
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
  size_t headCommon_ = 0;
  std::vector<uint32_t> items_;
  std::vector<int32_t> supports_;
};

// What a worker fills: a piece of the list through a provider of its own.
class PieceProvider : public IAprioriDataProvider {
 public:
  void AddFrequentItemsets(ItemSet& prefix, const uint32_t* lastItems, const int32_t* supports,
                           size_t count, size_t shared) override {
    piece.AddRun(prefix.Data(), prefix.Size(), lastItems, supports, count, shared);
  }
  FrequentItemsetList piece;
};

// One worker's share of a level: the parents [begin, end), the first of
// which spells `prefix`, its tail items from `tail` on.
struct Share {
  size_t begin = 0;
  size_t end = 0;
  size_t tail = 0;
  std::vector<uint32_t> prefix;
};

struct Worker {
  PieceProvider provider;
  ItemSet itemset;
  LevelExport out{provider, itemset};
};

// Splits the level's parents into `workers` ranges of about as many
// children each, with the prefix each starts from.
std::vector<Share> SplitParents(const Parents& parents, const TrieNode* up, uint32_t level,
                                int workers) {
  const uint64_t total = up[parents.nodes.back() + 1].firstChild - up[parents.nodes[0]].firstChild;
  std::vector<Share> shares;
  std::vector<uint32_t> prefix(level - 1);
  size_t tail = 0;
  uint64_t done = 0;
  for (size_t k = 0; k < parents.nodes.size(); ++k) {
    if (shares.empty() ||
        (shares.size() < size_t(workers) && done * workers >= total * shares.size())) {
      if (!shares.empty()) shares.back().end = k;
      shares.push_back(Share{k, 0, tail, {}});
    }
    const uint32_t shared = parents.shared[k];
    for (size_t j = shared; j + 1 < level; ++j) prefix[j] = parents.tails[tail++];
    if (shares.back().begin == k) shares.back().prefix = prefix;
    const uint32_t parent = parents.nodes[k];
    done += up[parent + 1].firstChild - up[parent].firstChild;
  }
  shares.back().end = parents.nodes.size();
  return shares;
}

// Appends what a piece kept after what `out` kept, its first node
// front-coded against the last one before as one Run would have.
void JoinKept(Parents& into, size_t& common, LevelExport& piece) {
  Parents& kept = piece.Kept();
  if (kept.nodes.empty()) {
    common = std::min(common, piece.Common());
    return;
  }
  const size_t shared = into.nodes.empty() ? 0 : std::min(common, piece.HeadCommon());
  kept.shared[0] = static_cast<uint32_t>(shared);
  into.nodes.insert(into.nodes.end(), kept.nodes.begin(), kept.nodes.end());
  into.shared.insert(into.shared.end(), kept.shared.begin(), kept.shared.end());
  into.tails.insert(into.tails.end(), kept.tails.begin() + shared, kept.tails.end());
  common = piece.Common();
}

}  // namespace

void ExportFrequentItemsets(const ItemsetTrie& trie, IAprioriDataProvider& provider, int threads,
                            uint64_t perWorker) {
  FrequentItemsetList* list = threads > 1 ? provider.ListForPieces() : nullptr;
  std::vector<std::unique_ptr<Worker>> workers;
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
      const int count = list == nullptr ? 1 : WorkersFor(threads, trie.LevelSize(level), perWorker);
      if (count > 1 && parents.nodes.size() >= size_t(count)) {
        const std::vector<Share> shares = SplitParents(parents, up, level, count);
        while (workers.size() < shares.size()) workers.push_back(std::make_unique<Worker>());
        const bool withChildren = level < trie.LevelCount();
        RunOnWorkers(static_cast<int>(shares.size()), [&](int w) {
          const Share& share = shares[w];
          Worker& worker = *workers[w];
          worker.out.Start(withChildren, SIZE_MAX);
          worker.itemset.Clear();
          for (uint32_t item : share.prefix) worker.itemset.Append(item);
          size_t tail = share.tail + (level - 1 - parents.shared[share.begin]);
          for (size_t k = share.begin; k < share.end; ++k) {
            const uint32_t shared = parents.shared[k];
            if (k != share.begin) {
              worker.itemset.Truncate(shared);
              for (size_t j = shared; j + 1 < level; ++j)
                worker.itemset.Append(parents.tails[tail++]);
            }
            const uint32_t parent = parents.nodes[k];
            // A piece starts whole: the join front-codes its first itemset.
            worker.out.Run(nodes, up[parent].firstChild, up[parent + 1].firstChild,
                           k == 0 ? IAprioriDataProvider::kUnknownShared : shared,
                           k != share.begin);
          }
        });
        size_t common = 0;
        for (size_t w = 0; w < shares.size(); ++w) {
          list->Append(std::move(workers[w]->provider.piece));
          JoinKept(out.Kept(), common, workers[w]->out);
        }
        out.Finish();
        continue;
      }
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
