#include "itemsets/mining/itemset_export.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/worker_threads.h"
#include "itemsets/gateway/frequent_itemset_list.h"
#include "itemsets/mining/item_set.h"
#include "itemsets/mining/ordered_varint.h"

namespace {

// Bytes written at the end of a block that grows by doubling; room that is
// not written yet is never touched (so it takes no memory).
class CodeBytes {
 public:
  const uint8_t* Data() const { return bytes_.get(); }
  size_t Size() const { return size_; }
  void Clear() { size_ = 0; }
  // Where to write up to `count` bytes; Written(end) keeps them.
  uint8_t* Room(size_t count) {
    if (size_ + count > room_) {
      room_ = std::max(2 * room_, size_ + count);
      std::unique_ptr<uint8_t[]> grown(new uint8_t[room_]);
      if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
      bytes_ = std::move(grown);
    }
    return bytes_.get() + size_;
  }
  void Written(const uint8_t* end) { size_ = static_cast<size_t>(end - bytes_.get()); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t room_ = 0;
  size_t size_ = 0;
};

// The nodes of one level that have children, in order, each with its
// itemset front-coded against the one before: the prefixes of the next
// level's runs, so that no walk over the levels above (and over their
// childless nodes) is needed. The codes are varints (ordered_varint.h): a
// number of leading items shared with the node before, then the items
// after those; mostly a byte each, where 32-bit numbers took most of the
// export's memory on the largest levels.
struct Parents {
  std::vector<uint32_t> nodes;  // index in their level
  CodeBytes codes;              // per node: what it shares, then its tail items

  void Clear() {
    nodes.clear();
    codes.Clear();
  }
};

// The most bytes a code takes.
constexpr size_t kCodeBytes = 5;

inline uint8_t* PutCode(uint8_t* out, uint32_t value) {
  if (value < 0x80) {
    *out = static_cast<uint8_t>(value);
    return out + 1;
  }
  return PutOrderedVarint(value, out);
}

uint32_t GetCode(const uint8_t*& code) {
  uint32_t value;
  code = GetOrderedVarint(code, value);
  return value;
}

// Reads a parent's codes at `code` into `itemset` (spelling the parent
// before it): its shared items kept, its tail items of a `level`-itemset
// prefix appended. Returns what it shares.
uint32_t ReadParent(const uint8_t*& code, ItemSet& itemset, uint32_t level) {
  const uint32_t shared = GetCode(code);
  itemset.Truncate(shared);
  for (size_t j = shared; j + 1 < level; ++j) itemset.Append(GetCode(code));
  return shared;
}

// Hands over one level's nodes, a run of children at a time, and keeps
// those of them that have children for the next level. The buffers are
// kept from level to level.
class LevelExport {
 public:
  // The runs go to `list` where there is one (read from the nodes in
  // place), or else to the provider.
  LevelExport(IAprioriDataProvider* provider, FrequentItemsetList* list, ItemSet& itemset)
      : provider_(provider), list_(list), itemset_(itemset) {}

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
    const size_t told = tell ? shared : IAprioriDataProvider::kUnknownShared;
    // Supports never exceed the transaction count.
    if (list_ != nullptr) {
      list_->AddRunOfNodes(itemset_.Data(), itemset_.Size(), nodes + begin, end - begin, told);
    } else {
      items_.resize(end - begin);
      supports_.resize(end - begin);
      for (size_t i = begin; i < end; ++i) {
        items_[i - begin] = nodes[i].item;
        supports_[i - begin] = static_cast<int32_t>(nodes[i].counter);
      }
      provider_->AddFrequentItemsets(itemset_, items_.data(), supports_.data(), items_.size(),
                                     told);
    }
    if (!withChildren_) return;
    // What a kept node shares with the one kept before: the least shared
    // prefix of the runs since (the whole prefix within a run).
    common_ = std::min(common_, shared);
    for (size_t i = begin; i < end; ++i) {
      if (nodes[i + 1].firstChild == nodes[i].firstChild) continue;
      if (next_.nodes.empty()) headCommon_ = common_;
      const size_t kept = next_.nodes.empty() ? 0 : common_;
      next_.nodes.push_back(static_cast<uint32_t>(i));
      uint8_t* out = next_.codes.Room(kCodeBytes * (itemset_.Size() - kept + 2));
      out = PutCode(out, static_cast<uint32_t>(kept));
      for (size_t j = kept; j < itemset_.Size(); ++j) out = PutCode(out, itemset_[j]);
      next_.codes.Written(PutCode(out, nodes[i].item));
      common_ = itemset_.Size();
    }
  }
  // Ends a level: what it kept becomes the next level's parents.
  void Finish() { std::swap(parents_, next_); }

 private:
  IAprioriDataProvider* provider_;
  FrequentItemsetList* list_;
  ItemSet& itemset_;
  Parents parents_;
  Parents next_;
  bool withChildren_ = false;
  size_t common_ = 0;
  size_t headCommon_ = 0;
  std::vector<uint32_t> items_;
  std::vector<int32_t> supports_;
};

// What a worker fills: a piece of the list.
struct Worker {
  FrequentItemsetList piece;
  ItemSet itemset;
  LevelExport out{nullptr, &piece, itemset};
};

// A level's parents as the pieces the workers kept at the level before,
// in order, each whole in itself (its first node not front-coded), with
// what each piece's first node shares with the node before it (the
// shared a joined list would hold there), so that no piece is copied to
// join them.
struct Pieces {
  std::vector<const Parents*> of;
  std::vector<size_t> firstShared;
};

// Where a worker's share of a level's parents starts: the parent `index`
// of piece `piece`.
struct Cut {
  size_t piece = 0;
  size_t index = 0;
  bool operator<(const Cut& other) const {
    return piece != other.piece ? piece < other.piece : index < other.index;
  }
};

// Cuts the parents into `workers` shares of about as many children each
// (the children of the parents before a parent are its firstChild on,
// which grows with the parent): workers + 1 cuts, the last past the end.
std::vector<Cut> CutParents(const Pieces& pieces, const TrieNode* up, int workers) {
  const size_t first = up[pieces.of.front()->nodes.front()].firstChild;
  const size_t total = up[pieces.of.back()->nodes.back() + 1].firstChild - first;
  std::vector<Cut> cuts(size_t(workers) + 1);
  cuts.back() = Cut{pieces.of.size(), 0};
  size_t p = 0;
  for (int w = 1; w < workers; ++w) {
    const size_t target = first + total * size_t(w) / size_t(workers);
    while (p < pieces.of.size() && up[pieces.of[p]->nodes.back() + 1].firstChild <= target) ++p;
    Cut cut{pieces.of.size(), 0};
    if (p < pieces.of.size()) {
      const std::vector<uint32_t>& nodes = pieces.of[p]->nodes;
      const size_t k = static_cast<size_t>(
          std::lower_bound(nodes.begin(), nodes.end(), target,
                           [&](uint32_t parent, size_t t) { return up[parent].firstChild < t; }) -
          nodes.begin());
      cut = k == nodes.size() ? Cut{p + 1, 0} : Cut{p, k};
    }
    cuts[size_t(w)] = std::max(cuts[size_t(w) - 1], cut);
  }
  return cuts;
}

// Runs worker `worker`'s share [from, to) of a level (children `nodes`,
// parents in `up`): its prefix rebuilt from the start of its first piece,
// each run told what it shares with the itemset before as one thread
// would, but for the share's first run, whose piece the join front-codes.
void RunShare(const Pieces& pieces, Cut from, Cut to, const TrieNode* up, const TrieNode* nodes,
              uint32_t level, bool withChildren, Worker& worker) {
  worker.out.Start(withChildren, SIZE_MAX);
  worker.itemset.Clear();
  for (size_t p = from.piece; p < pieces.of.size() && !(to < Cut{p, 0}) && Cut{p, 0} < to; ++p) {
    const Parents& parents = *pieces.of[p];
    const size_t end = p == to.piece ? to.index : parents.nodes.size();
    const uint8_t* code = parents.codes.Data();
    for (size_t k = 0; k < end; ++k) {
      const uint32_t shared = ReadParent(code, worker.itemset, level);
      if (p == from.piece && k < from.index) continue;  // the prefix of the share's first
      const bool first = p == from.piece && k == from.index;
      const size_t told = p == 0 && k == 0 ? IAprioriDataProvider::kUnknownShared
                          : k == 0         ? pieces.firstShared[p]
                                           : shared;
      const uint32_t parent = parents.nodes[k];
      worker.out.Run(nodes, up[parent].firstChild, up[parent + 1].firstChild, told, !first);
    }
  }
}

// The workers' kept nodes, in order, as the next level's pieces (each
// worker's LevelParents from here on).
Pieces KeptPieces(std::vector<std::unique_ptr<Worker>>& workers, size_t count) {
  Pieces pieces;
  size_t common = 0;
  for (size_t w = 0; w < count; ++w) {
    LevelExport& piece = workers[w]->out;
    piece.Finish();
    if (piece.LevelParents().nodes.empty()) {
      common = std::min(common, piece.Common());
      continue;
    }
    pieces.firstShared.push_back(pieces.of.empty() ? 0 : std::min(common, piece.HeadCommon()));
    pieces.of.push_back(&piece.LevelParents());
    common = piece.Common();
  }
  return pieces;
}

// The pieces joined into `into` (empty): what one thread would have kept.
void JoinPieces(Parents& into, const Pieces& pieces) {
  for (size_t p = 0; p < pieces.of.size(); ++p) {
    const Parents& piece = *pieces.of[p];
    const size_t shared = pieces.firstShared[p];
    // The piece kept its first node whole (sharing 0): its first `shared`
    // items give way to that count.
    const uint8_t* code = piece.codes.Data();
    const uint8_t* const end = code + piece.codes.Size();
    GetCode(code);
    for (size_t j = 0; j < shared; ++j) GetCode(code);
    const size_t rest = static_cast<size_t>(end - code);
    uint8_t* out = PutCode(into.codes.Room(kCodeBytes + rest), static_cast<uint32_t>(shared));
    std::memcpy(out, code, rest);
    into.codes.Written(out + rest);
    into.nodes.insert(into.nodes.end(), piece.nodes.begin(), piece.nodes.end());
  }
}

}  // namespace

void ExportFrequentItemsets(const ItemsetTrie& trie, IAprioriDataProvider& provider, int threads,
                            uint64_t perWorker) {
  // The itemsets go to the provider's list, where it has one, on any
  // thread count.
  FrequentItemsetList* list = provider.ListForPieces();
  std::vector<std::unique_ptr<Worker>> workers;
  // After a level on threads: the next level's parents, as its workers
  // kept them.
  bool onThreads = false;
  Pieces threaded;
  provider.Report("Frequent 0-item sets: \n\n");
  provider.Report("{ } " + std::to_string(trie.RootCounter()) + "\n");
  ItemSet itemset;
  itemset.Reserve(trie.Depth());
  LevelExport out(list == nullptr ? &provider : nullptr, list, itemset);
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
      if (count > 1) {
        if (!onThreads) threaded = Pieces{{&parents}, {0}};
        const std::vector<Cut> cuts = CutParents(threaded, up, count);
        while (workers.size() < size_t(count)) workers.push_back(std::make_unique<Worker>());
        const bool withChildren = level < trie.LevelCount();
        // The pieces stay where they are: each worker keeps into another buffer.
        RunOnWorkers(count, [&](int w) {
          RunShare(threaded, cuts[size_t(w)], cuts[size_t(w) + 1], up, nodes, level, withChildren,
                   *workers[w]);
        });
        for (int w = 0; w < count; ++w) list->Append(std::move(workers[w]->piece));
        threaded = KeptPieces(workers, size_t(count));
        onThreads = true;
        continue;
      }
      if (onThreads) {
        // One thread from here: the pieces joined into one.
        JoinPieces(out.Kept(), threaded);
        onThreads = false;
        threaded = Pieces();
        out.Finish();
        out.Start(level < trie.LevelCount());
      }
      const uint8_t* code = parents.codes.Data();
      for (size_t k = 0; k < parents.nodes.size(); ++k) {
        const uint32_t shared = ReadParent(code, itemset, level);
        const uint32_t parent = parents.nodes[k];
        out.Run(nodes, up[parent].firstChild, up[parent + 1].firstChild,
                k == 0 ? IAprioriDataProvider::kUnknownShared : shared);
      }
    }
    out.Finish();
  }
}
