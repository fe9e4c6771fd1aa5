/*
 * Builds, searches, prunes and frees the level arrays of the trie, and keeps the memory budget in
 * step with their capacities. A level is either appended node by node between OpenLevel and
 * CloseLevel or handed over whole to AdoptLevel; PruneLastLevel then compacts it in place. These
 * steps share one invariant: a node's run ends where the next node's firstChild begins, so
 * whatever changes a level must also mend the firstChild values of its parents, sentinel included.
 * TrieLevelWalk reads those same runs backwards, from child to parent.
 */
#include "itemsets/mining/itemset_trie.h"

#include <algorithm>

ItemsetTrie::ItemsetTrie(uint32_t transactionCount, MiningMemoryBudget* budget)
    : rootCounter_(transactionCount), budget_(budget) {}

ItemsetTrie::~ItemsetTrie() {
  // Room that AdoptLevel kept was refunded there, yet MemoryBytes still counts it as capacity, so
  // it is subtracted here. The arrays are then released with a null budget, as their charge has
  // already gone back.
  if (budget_ != nullptr) budget_->Release(MemoryBytes() - uncharged_);
  for (std::vector<TrieNode>& level : levels_) ReleaseCharged(level, nullptr);
}

void ItemsetTrie::AddFrequentItems(const std::vector<uint32_t>& supports) {
  OpenLevel(supports.size(), 1);
  for (size_t i = 0; i < supports.size(); ++i) Append(static_cast<uint32_t>(i), supports[i]);
  if (CloseLevel() > 0) depth_ = 1;
}

TrieNodeRef ItemsetTrie::FindChild(TrieNodeRef node, uint32_t item) const {
  const uint32_t level = node.level + 1;
  if (level > levels_.size()) return kNoTrieNode;
  const TrieNode* nodes = levels_[level - 1].data();
  const TrieNode* end = nodes + ChildEnd(node);
  const TrieNode* at =
      std::lower_bound(nodes + ChildBegin(node), end, item,
                       [](const TrieNode& child, uint32_t wanted) { return child.item < wanted; });
  if (at == end || at->item != item) return kNoTrieNode;
  return TrieNodeRef{level, static_cast<uint32_t>(at - nodes)};
}

TrieNodeRef ItemsetTrie::FindItemset(const uint32_t* items, size_t count, size_t skip) const {
  TrieNodeRef node{0, 0};
  for (size_t i = 0; i < count; ++i) {
    if (i == skip) continue;
    node = FindChild(node, items[i]);
    // Going on would wrap the level UINT32_MAX to 0 in FindChild, pass its level check and index
    // before the first level.
    if (node.level == kNoTrieNode.level) break;
  }
  return node;
}

void ItemsetTrie::OpenLevel(size_t expected, uint32_t level) {
  levels_.emplace_back();
  openLevel_ = level;
  // Room for the sentinel too, so that an exact guess needs no regrowth.
  ReserveCharged(levels_.back(), expected + 1, budget_, level);
}

void ItemsetTrie::Append(uint32_t item, uint32_t counter) {
  std::vector<TrieNode>& level = levels_.back();
  // One slot always stays spare for the sentinel, hence the growth to size + 2: the new node and
  // the sentinel.
  if (level.size() + 1 >= level.capacity()) {
    ReserveCharged(level, level.size() + 2, budget_, openLevel_);
  }
  level.push_back(TrieNode{item, counter, 0});
}

size_t ItemsetTrie::CloseLevel() {
  std::vector<TrieNode>& level = levels_.back();
  const size_t count = level.size();
  if (count == 0) {
    ReleaseCharged(level, budget_);
    levels_.pop_back();
    openLevel_ = 0;
    if (!levels_.empty()) {
      // With every firstChild 0, the sentinel's too, each parent has an empty run.
      for (TrieNode& parent : levels_.back()) parent.firstChild = 0;
    }
    return 0;
  }
  if (level.size() == level.capacity())
    ReserveCharged(level, level.size() + 1, budget_, openLevel_);
  level.push_back(TrieNode{0, 0, 0});  // sentinel
  if (levels_.size() >= 2)
    levels_[levels_.size() - 2].back().firstChild = static_cast<uint32_t>(count);
  openLevel_ = 0;
  return count;
}

void ItemsetTrie::DropOpenLevel() {
  ReleaseCharged(levels_.back(), budget_);
  levels_.pop_back();
  openLevel_ = 0;
}

void ItemsetTrie::AdoptLevel(std::vector<TrieNode>& nodes, uint32_t level, bool keepRoom) {
  const size_t count = nodes.size();
  if (count == nodes.capacity()) ReserveCharged(nodes, count + 1, budget_, level);
  nodes.push_back(TrieNode{0, 0, 0});  // sentinel
  // The last element of the parent level is its sentinel, whose firstChild ends the last parent's
  // run.
  levels_.back().back().firstChild = static_cast<uint32_t>(count);
  levels_.push_back(std::move(nodes));
  nodes = std::vector<TrieNode>();
  if (!keepRoom) {
    Trim(levels_.back(), level);
    return;
  }
  // Room never touched holds no memory: its charge goes back.
  const uint64_t room =
      uint64_t(levels_.back().capacity() - levels_.back().size()) * sizeof(TrieNode);
  if (budget_ != nullptr) budget_->Release(room);
  uncharged_ += room;
}

// Kept nodes slide forward over dropped ones; kept never passes c, so no unread node is
// overwritten. With runs [0,2) and [2,4), counters 5, 1, 1, 4 and threshold 2, the nodes left have
// 5 and 4, and the parents' firstChild values become 0, 1 and, in the sentinel, 2.
size_t ItemsetTrie::PruneLastLevel(double threshold) {
  const size_t last = levels_.size();
  std::vector<TrieNode>& parents = levels_[last - 2];
  std::vector<TrieNode>& nodes = levels_[last - 1];
  const size_t parentCount = parents.size() - 1;
  size_t kept = 0;
  size_t begin = parents[0].firstChild;
  for (size_t p = 0; p < parentCount; ++p) {
    // Read the run's end before the next parent's start is rewritten.
    const size_t end = parents[p + 1].firstChild;
    parents[p].firstChild = static_cast<uint32_t>(kept);
    for (size_t c = begin; c < end; ++c) {
      if (static_cast<double>(nodes[c].counter) < threshold) continue;
      nodes[kept++] = nodes[c];
    }
    begin = end;
  }
  parents[parentCount].firstChild = static_cast<uint32_t>(kept);
  if (kept == 0) {
    ReleaseCharged(nodes, budget_);
    levels_.pop_back();
    for (TrieNode& parent : parents) parent.firstChild = 0;
    return 0;
  }
  // This cuts off the old sentinel as well, even when nothing was pruned, so a new one must
  // follow.
  nodes.resize(kept);
  nodes.push_back(TrieNode{0, 0, 0});
  Trim(nodes, last);
  return kept;
}

void ItemsetTrie::TrimLastLevel() {
  if (!levels_.empty()) Trim(levels_.back(), LevelCount());
}

void ItemsetTrie::Trim(std::vector<TrieNode>& nodes, uint32_t level) {
  // Give back what growth and pruning left unused when it is more than an
  // eighth: the copy costs one level, and levels stay to the end of the run.
  if (nodes.capacity() - nodes.size() <= nodes.size() / 8) return;
  std::vector<TrieNode> exact;
  // The copy is charged before the old array is released, so the budget carries both for a moment.
  if (budget_ != nullptr) budget_->Charge(uint64_t(nodes.size()) * sizeof(TrieNode), level);
  exact.reserve(nodes.size());
  exact.assign(nodes.begin(), nodes.end());
  ReleaseCharged(nodes, budget_);
  nodes = std::move(exact);
}

uint64_t ItemsetTrie::MemoryBytes() const {
  uint64_t bytes = 0;
  for (const std::vector<TrieNode>& level : levels_) bytes += level.capacity() * sizeof(TrieNode);
  return bytes;
}

TrieLevelWalk::TrieLevelWalk(const ItemsetTrie& trie, uint32_t level)
    : trie_(trie), level_(level), path_(size_t(level) + 1, 0) {}

// Called for the first node or when the parent changes. Childless parents are stepped over because
// their run ends where it starts: with firstChild values 0, 2, 2, 3 (the last the sentinel's),
// node 2 belongs to parent 2, not 1.
uint32_t TrieLevelWalk::MoveAcross(size_t index) {
  path_[level_] = index;
  if (!started_) {
    started_ = true;
    // First node: find every ancestor from the bottom up.
    for (uint32_t j = level_ - 1; j >= 1; --j) {
      const TrieNode* parents = trie_.LevelNodes(j);
      size_t p = 0;
      while (parents[p + 1].firstChild <= path_[j + 1]) ++p;
      path_[j] = p;
    }
    return 1;
  }
  uint32_t changed = level_;
  for (uint32_t j = level_ - 1; j >= 1; --j) {
    const TrieNode* parents = trie_.LevelNodes(j);
    size_t p = path_[j];
    if (parents[p + 1].firstChild > path_[j + 1]) break;  // same parent: the rest holds too
    do {
      ++p;
    } while (parents[p + 1].firstChild <= path_[j + 1]);
    path_[j] = p;
    changed = j;
  }
  return changed;
}
