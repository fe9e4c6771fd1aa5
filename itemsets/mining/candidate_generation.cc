#include "itemsets/mining/candidate_generation.h"

#include <algorithm>

void GenerateCandidates(ItemsetTrie& trie, uint32_t k) {
  if (k == 1) {
    BuildPairTable(trie);
    return;
  }
  if (trie.depth != k) return;
  ItemSet prefix;
  prefix.Reserve(k + 1);
  std::vector<uint32_t> scratch;
  ExtendBelow(trie, trie, k - 1, prefix, scratch);
}

void BuildPairTable(ItemsetTrie& trie) {
  const size_t n = trie.children.size();
  if (n == 0) return;
  // Also for a single item: the pair step then runs once and adds nothing.
  trie.depth = 2;
  trie.pairItems = static_cast<uint32_t>(n);
  trie.pairCounts.assign(n * (n - 1) / 2, 0);
}

void ExtendBelow(ItemsetTrie& trie, TrieNode& node, uint32_t r, ItemSet& prefix,
                 std::vector<uint32_t>& scratch) {
  std::vector<TrieEdge>& children = node.children;
  if (r > 0) {
    uint32_t reached = 0;
    for (TrieEdge& edge : children) {
      if (edge.child.depth + 1 >= r) {
        prefix.Insert(edge.item);
        ExtendBelow(trie, edge.child, r - 1, prefix, scratch);
        prefix.Erase(edge.item);
        reached = std::max(reached, edge.child.depth + 1);
      }
      node.depth = std::max(node.depth, reached);
    }
    return;
  }
  for (size_t p = 0; p < children.size(); ++p) {
    TrieNode& left = children[p].child;
    prefix.Insert(children[p].item);
    scratch.clear();
    for (size_t q = p + 1; q < children.size(); ++q) {
      const uint32_t item = children[q].item;
      prefix.Insert(item);
      if (AllSubsetsFrequent(trie, prefix)) scratch.push_back(item);
      prefix.Erase(item);
    }
    if (!scratch.empty()) {
      // Collected first so that the children array gets its exact size in
      // one allocation.
      left.children.reserve(scratch.size());
      for (uint32_t item : scratch) left.AddChild(item, 0);
      left.depth = 1;
      node.depth = 2;
    }
    prefix.Erase(children[p].item);
  }
}

bool AllSubsetsFrequent(const ItemsetTrie& trie, const ItemSet& candidate) {
  const size_t size = candidate.Size();
  if (size < 3) return true;
  // Dropping either of the two largest items gives the joined itemsets
  // themselves; look up the others from the third largest item down.
  for (size_t skip = size - 2; skip-- > 0;) {
    if (trie.FindItemset(candidate.Data(), size, skip) == nullptr) return false;
  }
  return true;
}

void PruneInfrequent(ItemsetTrie& trie, double threshold, uint32_t k) {
  if (k == 2) {
    PrunePairs(trie, threshold);
  } else {
    PruneBelow(trie, threshold, k - 1);
  }
}

void PrunePairs(ItemsetTrie& trie, double threshold) {
  const uint32_t n = trie.pairItems;
  for (uint32_t j = 0; j + 1 < n; ++j) {
    const uint32_t* row = trie.pairCounts.data() + trie.PairRowStart(j);
    const uint32_t width = n - 1 - j;
    size_t frequent = 0;
    for (uint32_t m = 0; m < width; ++m) {
      if (static_cast<double>(row[m]) >= threshold) ++frequent;
    }
    if (frequent == 0) continue;
    TrieNode& first = trie.children[j].child;
    first.children.reserve(frequent);
    for (uint32_t m = 0; m < width; ++m) {
      if (static_cast<double>(row[m]) >= threshold) first.AddChild(j + m + 1, row[m]);
    }
    first.depth = 1;
    trie.depth = 2;
  }
  std::vector<uint32_t>().swap(trie.pairCounts);
  trie.pairItems = 0;
}

void PruneBelow(TrieNode& node, double threshold, uint32_t r) {
  std::vector<TrieEdge>& children = node.children;
  if (r > 0) {
    uint32_t deepest = 0;
    for (TrieEdge& edge : children) {
      if (edge.child.depth == r) PruneBelow(edge.child, threshold, r - 1);
      deepest = std::max(deepest, edge.child.depth);
    }
    if (!children.empty()) node.depth = deepest + 1;
    return;
  }
  // Compact the survivors forward in order; moving an edge onto a removed
  // one frees the removed subtree.
  size_t kept = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    if (static_cast<double>(children[i].child.counter) < threshold) continue;
    if (kept != i) children[kept] = std::move(children[i]);
    ++kept;
  }
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(kept), children.end());
  if (children.empty()) {
    node.ClearChildren();
    node.depth = 0;
  }
}
