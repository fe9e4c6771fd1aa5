// ItemsetTrie: the prefix tree of one mining run over dense item codes
// 0..n-1. Every node stands for the itemset spelled by its path from the
// root (codes strictly increasing along it) and holds that itemset's support
// counter. Plain data, no host calls.
//
// Storage: flat, one array per level. Level L holds the nodes of the
// L-itemsets in lexicographic order of their codes, which is also the order
// in which the export hands them over; the children of a node are a run of
// consecutive nodes of the next level, ascending by item, from the node's
// firstChild up to the next node's firstChild. Each level array ends in a
// sentinel node that closes the last run. A node is 12 bytes and the whole
// trie takes one allocation per level, however many itemsets it holds.
//
// Level 1 holds one node per frequent item, so the node of code c is node c
// of level 1. The trie grows by whole levels (the frequent pairs,
// pair_counting.h; the candidates, candidate_generation.h), and only the
// newest level is ever pruned; the counters are set by the counting steps
// (scan_counting.h, vertical_counting.h). Every node keeps its item and
// place once its level is final.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "itemsets/mining/item_set.h"
#include "itemsets/mining/mining_memory_budget.h"

struct TrieNode {
  uint32_t item;        // the code this node adds to its parent's itemset
  uint32_t counter;     // support count of the node's itemset
  uint32_t firstChild;  // index in the next level of the first child
};

// A node by level (0: the root, which stands for the empty itemset) and
// index within the level.
struct TrieNodeRef {
  uint32_t level;
  uint32_t index;
  bool operator==(const TrieNodeRef& other) const {
    return level == other.level && index == other.index;
  }
};
constexpr TrieNodeRef kNoTrieNode{UINT32_MAX, UINT32_MAX};

class ItemsetTrie {
 public:
  // The root stands for the empty itemset: its counter is the transaction
  // count N. `budget` (optional, not owned) is charged for the level arrays.
  explicit ItemsetTrie(uint32_t transactionCount, MiningMemoryBudget* budget = nullptr);
  ~ItemsetTrie();
  ItemsetTrie(const ItemsetTrie&) = delete;
  ItemsetTrie& operator=(const ItemsetTrie&) = delete;

  // Makes level 1: node i has item code i and counter supports[i]. The
  // root's depth becomes 1 when there is a frequent item.
  // REQUIRES: the trie is empty.
  void AddFrequentItems(const std::vector<uint32_t>& supports);

  // The size of the longest itemset the mining run has reached (the root's
  // depth). After the pair step it is 2 whenever there is a frequent item,
  // also when no pair is frequent (level 2 is then empty); the export walks
  // levels 1 to Depth().
  uint32_t Depth() const { return depth_; }
  void SetDepth(uint32_t depth) { depth_ = depth; }
  uint32_t RootCounter() const { return rootCounter_; }

  // Levels 1..LevelCount() exist (LevelCount() <= Depth()).
  uint32_t LevelCount() const { return static_cast<uint32_t>(levels_.size()); }
  // The number of nodes of `level` (0 for a level that does not exist; 1
  // for the root level).
  size_t LevelSize(uint32_t level) const {
    if (level == 0) return 1;
    return level <= levels_.size() ? levels_[level - 1].size() - 1 : 0;
  }
  // REQUIRES: 1 <= level <= LevelCount(), index < LevelSize(level).
  const TrieNode& Node(uint32_t level, size_t index) const { return levels_[level - 1][index]; }
  TrieNode& Node(uint32_t level, size_t index) { return levels_[level - 1][index]; }
  // The nodes a level holds now: LevelSize, or for a level still open the
  // nodes appended so far. REQUIRES: 1 <= level <= LevelCount().
  size_t NodesHeld(uint32_t level) const {
    const size_t stored = levels_[level - 1].size();
    return openLevel_ != 0 && level == levels_.size() ? stored : stored - 1;
  }
  // The nodes of `level` and, after them, the sentinel.
  const TrieNode* LevelNodes(uint32_t level) const { return levels_[level - 1].data(); }
  TrieNode* LevelNodes(uint32_t level) { return levels_[level - 1].data(); }

  // The children of a node: indices [ChildBegin, ChildEnd) of the next
  // level; empty when that level does not exist.
  size_t ChildBegin(TrieNodeRef node) const {
    if (node.level >= levels_.size()) return 0;
    return node.level == 0 ? 0 : levels_[node.level - 1][node.index].firstChild;
  }
  size_t ChildEnd(TrieNodeRef node) const {
    if (node.level >= levels_.size()) return 0;
    return node.level == 0 ? LevelSize(1) : levels_[node.level - 1][node.index + 1].firstChild;
  }

  // The child of `node` reached by `item`, or kNoTrieNode.
  TrieNodeRef FindChild(TrieNodeRef node, uint32_t item) const;
  // The node that spells items[0..count) without items[skip] (skip >= count:
  // none skipped), inner nodes included; the root for the empty set;
  // kNoTrieNode when it is not in the trie. REQUIRES: items ascending.
  TrieNodeRef FindItemset(const uint32_t* items, size_t count, size_t skip) const;
  TrieNodeRef FindItemset(const ItemSet& itemset) const {
    return FindItemset(itemset.Data(), itemset.Size(), itemset.Size());
  }
  // The counter of a node (the root's is N).
  uint32_t Counter(TrieNodeRef node) const {
    return node.level == 0 ? rootCounter_ : Node(node.level, node.index).counter;
  }

  // Opens level LevelCount() + 1 for appending: `expected` nodes are
  // reserved (more may follow). BeginChildren must then be called for every
  // node of the parent level, in order, each before its children are
  // appended; CloseLevel ends the level.
  void OpenLevel(size_t expected, uint32_t level);
  void BeginChildren(size_t parent) {
    levels_[levels_.size() - 2][parent].firstChild = static_cast<uint32_t>(levels_.back().size());
  }
  // Appends a node to the open level. The budget is charged as it grows.
  void Append(uint32_t item, uint32_t counter);
  // Closes the open level: adds its sentinel and closes the parent level's
  // last run. An empty level is dropped. Returns its number of nodes.
  size_t CloseLevel();
  // Empties the open level, keeping its room (the next block of a level
  // made in blocks), or drops it with its room.
  void ClearOpenLevel() { levels_.back().clear(); }
  void DropOpenLevel();
  // Appends `nodes` (charged to the trie's budget) as level LevelCount() + 1:
  // the last level's nodes already hold their runs in it. Adds the sentinel
  // and trims, unless `keepRoom`: room reserved and never touched costs no
  // memory (nor budget, from then on), while the trim's copy would hold the
  // level twice for a moment and leave the old array's pages resident in
  // the heap. A level adopted with its room stays to the end of the run.
  // REQUIRES: `nodes` not empty; no level open.
  void AdoptLevel(std::vector<TrieNode>& nodes, uint32_t level, bool keepRoom = false);
  // Gives back the last level's unused room when it is more than an eighth
  // (a level of candidates gets this when it is pruned).
  void TrimLastLevel();

  // Removes every node of the last level (L >= 2) whose counter is below
  // `threshold`, keeping the order, and fixes the parents' runs; trims the
  // level. An emptied level is dropped. Returns the number of nodes left.
  size_t PruneLastLevel(double threshold);

  // Payload bytes of the level arrays (capacities).
  uint64_t MemoryBytes() const;

 private:
  void Trim(std::vector<TrieNode>& nodes, uint32_t level);

  uint32_t rootCounter_;
  uint32_t depth_ = 0;
  std::vector<std::vector<TrieNode>> levels_;  // levels_[L - 1]: level L, then a sentinel
  MiningMemoryBudget* budget_;
  uint32_t openLevel_ = 0;  // the level being appended, 0 when none
  uint64_t uncharged_ = 0;  // bytes of the room kept at adoption (not charged)
};

// Walks the nodes of one level in order and keeps the path of their
// ancestors: MoveTo(i) makes node i of the level current and tells from
// which level on the path changed, so that work done per ancestor (its
// items, its transaction set) is redone only where needed.
class TrieLevelWalk {
 public:
  // REQUIRES: 1 <= level <= trie.LevelCount().
  TrieLevelWalk(const ItemsetTrie& trie, uint32_t level);

  // Makes node `index` of the level current; returns the lowest level
  // (1..level) whose ancestor differs from the previous node's (1 on the
  // first call). REQUIRES: indices ascend from call to call.
  uint32_t MoveTo(size_t index) {
    // Mostly the parent stays: one comparison.
    if (started_ &&
        (level_ == 1 || trie_.LevelNodes(level_ - 1)[path_[level_ - 1] + 1].firstChild > index)) {
      path_[level_] = index;
      return level_;
    }
    return MoveAcross(index);
  }
  // The index of the current node's ancestor at `level` (the node itself at
  // the walk's level). REQUIRES: 1 <= level <= the walk's level.
  size_t Ancestor(uint32_t level) const { return path_[level]; }
  // The item of that ancestor: the level-th smallest code of the itemset.
  uint32_t Item(uint32_t level) const { return trie_.Node(level, path_[level]).item; }

 private:
  uint32_t MoveAcross(size_t index);

  const ItemsetTrie& trie_;
  uint32_t level_;
  bool started_ = false;
  std::vector<size_t> path_;  // path_[j]: index at level j; path_[0] unused
};
