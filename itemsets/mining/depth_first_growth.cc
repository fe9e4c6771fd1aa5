#include "itemsets/mining/depth_first_growth.h"

#include <vector>

#include "itemsets/mining/bit_extraction.h"

namespace {

// The members of one class: their items and transaction sets, member i at
// [i * stride, (i + 1) * stride) of `sets`; `source` tells which member of
// the class above each one came from.
struct Class {
  std::vector<uint32_t> items;
  std::vector<uint32_t> source;
  std::vector<uint64_t> sets;
  std::vector<uint32_t> ones;  // per word of the parent's set: its ones
};

// The levels being grown (level L at [L - 3]) and the classes of the path,
// charged to the budget and released however the growth ends.
struct Growth {
  Growth(ItemsetTrie& trie, MiningMemoryBudget* budget)
      : trie(trie), budget(budget), levels(trie.LevelSize(1) + 1), classes(trie.LevelSize(1) + 1) {}
  ~Growth() {
    for (std::vector<TrieNode>& level : levels) ReleaseCharged(level, budget);
    for (Class& c : classes) {
      ReleaseCharged(c.items, budget);
      ReleaseCharged(c.source, budget);
      ReleaseCharged(c.sets, budget);
      ReleaseCharged(c.ones, budget);
    }
  }

  TrieNode& Node(uint32_t level, size_t index) {
    return level == 2 ? trie.Node(2, index) : levels[level - 3][index];
  }
  size_t Size(uint32_t level) const { return levels[level - 3].size(); }
  void Append(uint32_t level, uint32_t item, uint32_t support) {
    std::vector<TrieNode>& nodes = levels[level - 3];
    if (nodes.size() == nodes.capacity()) ReserveCharged(nodes, nodes.size() + 1, budget, level);
    nodes.push_back(TrieNode{item, support, 0});
  }
  // Room for `count` members in the class at `depth`, `stride` words each.
  Class& Make(size_t depth, size_t count, size_t stride, uint32_t level) {
    Class& c = classes[depth];
    if (c.items.size() < count) {
      ReserveCharged(c.items, count, budget, level);
      ReserveCharged(c.source, count, budget, level);
      c.items.resize(c.items.capacity());
      c.source.resize(c.source.capacity());
    }
    if (c.sets.size() < count * stride) {
      ReserveCharged(c.sets, count * stride, budget, level);
      c.sets.resize(c.sets.capacity());
    }
    return c;
  }
  void Ones(Class& c, const uint64_t* parent, size_t words, uint32_t level) {
    if (c.ones.size() < words) {
      ReserveCharged(c.ones, words, budget, level);
      c.ones.resize(c.ones.capacity());
    }
    for (size_t w = 0; w < words; ++w) {
      c.ones[w] = static_cast<uint32_t>(__builtin_popcountll(parent[w]));
    }
  }

  ItemsetTrie& trie;
  MiningMemoryBudget* budget;
  std::vector<std::vector<TrieNode>> levels;
  std::vector<Class> classes;
};

// Packs set[0..words) onto the ones of mask[0..words) (`ones` per word,
// from Growth::Ones) into out[0..stride), a word at a time.
template <class Extractor>
__attribute__((always_inline)) inline void PackOnto(const uint64_t* set, const uint64_t* mask,
                                                    const uint32_t* ones, size_t words,
                                                    uint64_t* out, size_t stride) {
  size_t written = 0;
  uint64_t pending = 0;
  uint32_t fill = 0;  // bits of `pending` in use, below 64
  for (size_t w = 0; w < words; ++w) {
    if (mask[w] == 0) continue;
    const uint64_t bits = Extractor::Extract(set[w], mask[w]);
    pending |= bits << fill;
    fill += ones[w];
    if (fill >= 64) {
      out[written++] = pending;
      fill -= 64;
      // What did not fit (none when the word was placed whole).
      pending = fill == 0 ? 0 : bits >> (ones[w] - fill);
    }
  }
  if (fill > 0) out[written++] = pending;
  while (written < stride) out[written++] = 0;
}

// The class at `depth`: `count` members, nodes [first, first + count) of
// `level`, their sets `stride` words each. Gives each member its run of
// children in level + 1 and grows below it.
using GrowFunction = void (*)(Growth& growth, double threshold, size_t depth, uint32_t level,
                              size_t first, size_t count, size_t stride);

template <class Extractor, GrowFunction Self>
__attribute__((always_inline)) inline void GrowClass(Growth& growth, double threshold,
                                                     size_t depth, uint32_t level, size_t first,
                                                     size_t count, size_t stride) {
  for (size_t i = 0; i < count; ++i) {
    const size_t childFirst = growth.Size(level + 1);
    growth.Node(level, first + i).firstChild = static_cast<uint32_t>(childFirst);
    if (i + 1 == count) break;  // no later sibling
    // Read through the class each time: the store below may move.
    const Class& members = growth.classes[depth];
    const uint64_t* left = members.sets.data() + i * stride;
    size_t children = 0;
    for (size_t q = i + 1; q < count; ++q) {
      const uint64_t support = AndPopcount(left, members.sets.data() + q * stride, stride);
      if (static_cast<double>(support) < threshold) continue;
      growth.Append(level + 1, members.items[q], static_cast<uint32_t>(support));
      ++children;
    }
    if (children == 0) continue;
    if (children == 1) {
      growth.Node(level + 1, childFirst).firstChild = static_cast<uint32_t>(growth.Size(level + 2));
      continue;
    }
    // The children's sets packed onto the transactions of member i.
    const uint32_t support = growth.Node(level, first + i).counter;
    const size_t childStride = (size_t(support) + 63) / 64;
    Class& next = growth.Make(depth + 1, children, childStride, level + 1);
    const Class& current = growth.classes[depth];
    left = current.sets.data() + i * stride;
    growth.Ones(next, left, stride, level + 1);
    size_t r = 0;
    for (size_t q = i + 1; q < count && r < children; ++q) {
      if (current.items[q] != growth.Node(level + 1, childFirst + r).item) continue;
      next.items[r] = current.items[q];
      next.source[r] = static_cast<uint32_t>(q);
      PackOnto<Extractor>(current.sets.data() + q * stride, left, next.ones.data(), stride,
                          next.sets.data() + r * childStride, childStride);
      ++r;
    }
    Self(growth, threshold, depth + 1, level + 1, childFirst, children, childStride);
  }
}

// One function per processor form, each compiled for its own features.
__attribute__((target("popcnt"))) void GrowClassHard(Growth& growth, double threshold,
                                                     size_t depth, uint32_t level, size_t first,
                                                     size_t count, size_t stride) {
  GrowClass<HardBitExtract, GrowClassHard>(growth, threshold, depth, level, first, count, stride);
}

void GrowClassPlain(Growth& growth, double threshold, size_t depth, uint32_t level, size_t first,
                    size_t count, size_t stride) {
  GrowClass<SoftBitExtract, GrowClassPlain>(growth, threshold, depth, level, first, count, stride);
}

template <class Extractor, GrowFunction Grow>
__attribute__((always_inline)) inline void GrowAll(Growth& growth,
                                                   const TransactionBitsets& bitsets,
                                                   double threshold, Interruption* interruption) {
  ItemsetTrie& trie = growth.trie;
  const size_t words = bitsets.Words();
  const size_t items = trie.LevelSize(1);
  for (size_t a = 0; a < items; ++a) {
    const size_t begin = trie.Node(1, a).firstChild;
    const size_t end = trie.Node(1, a + 1).firstChild;
    if (begin == end) continue;
    CheckInterruption(interruption);
    if (end - begin == 1) {
      trie.Node(2, begin).firstChild = static_cast<uint32_t>(growth.Size(3));
      continue;
    }
    // The pairs' sets over the transactions of item a (code a is node a).
    const uint64_t* mask = bitsets.Of(static_cast<uint32_t>(a));
    uint64_t bits = 0;
    for (size_t w = 0; w < words; ++w) bits += __builtin_popcountll(mask[w]);
    const size_t stride = (size_t(bits) + 63) / 64;
    Class& top = growth.Make(0, end - begin, stride, 3);
    growth.Ones(top, mask, words, 3);
    for (size_t c = begin; c < end; ++c) {
      const uint32_t item = trie.Node(2, c).item;
      top.items[c - begin] = item;
      PackOnto<Extractor>(bitsets.Of(item), mask, top.ones.data(), words,
                          top.sets.data() + (c - begin) * stride, stride);
    }
    Grow(growth, threshold, 0, 2, begin, end - begin, stride);
  }
}

__attribute__((target("popcnt"))) void GrowAllHard(Growth& growth,
                                                   const TransactionBitsets& bitsets,
                                                   double threshold, Interruption* interruption) {
  GrowAll<HardBitExtract, GrowClassHard>(growth, bitsets, threshold, interruption);
}

void GrowAllPlain(Growth& growth, const TransactionBitsets& bitsets, double threshold,
                  Interruption* interruption) {
  GrowAll<SoftBitExtract, GrowClassPlain>(growth, bitsets, threshold, interruption);
}

}  // namespace

uint32_t GrowLevelsDepthFirst(ItemsetTrie& trie, const TransactionBitsets& bitsets,
                              double threshold, MiningMemoryBudget* budget,
                              Interruption* interruption) {
  Growth growth(trie, budget);
  try {
    if (HasBitExtraction()) {
      GrowAllHard(growth, bitsets, threshold, interruption);
    } else {
      GrowAllPlain(growth, bitsets, threshold, interruption);
    }
  } catch (...) {
    // Level 2 as it was: no runs into levels that are not there.
    for (size_t i = 0; i <= trie.LevelSize(2); ++i) trie.Node(2, i).firstChild = 0;
    throw;
  }
  for (uint32_t level = 3; level - 3 < growth.levels.size() && growth.Size(level) > 0; ++level) {
    trie.AdoptLevel(growth.levels[level - 3], level);
  }
  return trie.LevelCount();
}
