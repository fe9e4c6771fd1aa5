#include "itemsets/mining/itemset_trie.h"

#include <algorithm>

namespace {
// Above this ratio of children to remaining codes, binary search beats the
// merge walk.
constexpr size_t kSearchFactor = 8;
}  // namespace

void TrieNode::AddChild(uint32_t item, uint32_t initialCounter) {
  children.push_back(TrieEdge{item, TrieNode{}});
  children.back().child.counter = initialCounter;
}

void TrieNode::CountInSubtree(const uint32_t* codes, uint32_t r, size_t position, size_t limit,
                              uint32_t multiplicity) {
  if (r == 0) {
    counter += multiplicity;
    return;
  }
  if (position >= limit) return;
  // A matched child: descend only into subtrees whose longest path ends
  // exactly at the counted level, the only ones holding candidates.
  auto match = [&](TrieEdge& edge, size_t at) {
    if (edge.child.depth + 1 != r) return;
    if (r == 1) {
      edge.child.counter += multiplicity;
    } else {
      edge.child.CountInSubtree(codes, r - 1, at + 1, limit + 1, multiplicity);
    }
  };
  const size_t childCount = children.size();
  if (childCount > kSearchFactor * (limit - position)) {
    // Many children, few codes (sparse data, wide roots): search each code
    // in the rest of the children instead of walking them all. The matches
    // are those of the merge below.
    auto from = children.begin();
    for (; position < limit; ++position) {
      const uint32_t code = codes[position];
      from = std::lower_bound(
          from, children.end(), code,
          [](const TrieEdge& edge, uint32_t wanted) { return edge.item < wanted; });
      if (from == children.end()) return;
      if (from->item == code) {
        match(*from, position);
        ++from;
      }
    }
    return;
  }
  // Merge of two ascending sequences: the children and the transaction.
  size_t c = 0;
  while (c < childCount && position < limit) {
    TrieEdge& edge = children[c];
    const uint32_t code = codes[position];
    if (edge.item < code) {
      ++c;
    } else if (edge.item > code) {
      ++position;
    } else {
      match(edge, position);
      ++c;
      ++position;
    }
  }
}

void TrieNode::ClearChildren() {
  // The node destructors free the subtrees; swapping releases the storage.
  std::vector<TrieEdge>().swap(children);
}

const TrieNode* TrieNode::FindChild(uint32_t item) const {
  auto at =
      std::lower_bound(children.begin(), children.end(), item,
                       [](const TrieEdge& edge, uint32_t wanted) { return edge.item < wanted; });
  if (at == children.end() || at->item != item) return nullptr;
  return &at->child;
}

ItemsetTrie::ItemsetTrie(uint32_t transactionCount) { counter = transactionCount; }

void ItemsetTrie::AddFrequentItems(const std::vector<uint32_t>& supports) {
  children.reserve(supports.size());
  for (size_t i = 0; i < supports.size(); ++i) {
    AddChild(static_cast<uint32_t>(i), supports[i]);
  }
  if (!children.empty()) depth = 1;
}

const TrieNode* ItemsetTrie::FindItemset(const ItemSet& itemset) const {
  return FindItemset(itemset.Data(), itemset.Size(), itemset.Size());
}

const TrieNode* ItemsetTrie::FindItemset(const uint32_t* items, size_t count, size_t skip) const {
  const TrieNode* node = this;
  for (size_t i = 0; i < count && node != nullptr; ++i) {
    if (i != skip) node = node->FindChild(items[i]);
  }
  return node;
}

void ItemsetTrie::CountTransaction(const uint32_t* codes, size_t count, uint32_t k,
                                   uint32_t multiplicity) {
  if (k == 2) {
    if (count < 2) return;
    for (size_t p = 0; p + 1 < count; ++p) {
      // Row codes[p], offset so that the second code indexes it (unsigned
      // wrap-around cancels out in the sum).
      const size_t row = PairRowStart(codes[p]) - codes[p] - 1;
      for (size_t q = p + 1; q < count; ++q) pairCounts[row + codes[q]] += multiplicity;
    }
    return;
  }
  if (k > count) return;
  CountInSubtree(codes, k, 0, count - k + 1, multiplicity);
}
