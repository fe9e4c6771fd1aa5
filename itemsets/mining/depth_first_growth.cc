#include "itemsets/mining/depth_first_growth.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/worker_threads.h"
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

// Member i of that class: its run of children and the growth below it.
template <class Extractor, GrowFunction Self>
__attribute__((always_inline)) inline void GrowMember(Growth& growth, double threshold,
                                                      size_t depth, uint32_t level, size_t first,
                                                      size_t count, size_t stride, size_t i) {
  const size_t childFirst = growth.Size(level + 1);
  growth.Node(level, first + i).firstChild = static_cast<uint32_t>(childFirst);
  if (i + 1 == count) return;  // no later sibling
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
  if (children == 0) return;
  if (children == 1) {
    growth.Node(level + 1, childFirst).firstChild = static_cast<uint32_t>(growth.Size(level + 2));
    return;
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

template <class Extractor, GrowFunction Self>
__attribute__((always_inline)) inline void GrowClass(Growth& growth, double threshold,
                                                     size_t depth, uint32_t level, size_t first,
                                                     size_t count, size_t stride) {
  for (size_t i = 0; i < count; ++i) {
    GrowMember<Extractor, Self>(growth, threshold, depth, level, first, count, stride, i);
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

// The class at depth 0 for item a: its pairs (level-2 nodes [begin, end))
// with their sets over the transactions of item a (code a is node a).
// Returns the sets' stride.
template <class Extractor>
__attribute__((always_inline)) inline size_t PackPairs(Growth& growth,
                                                       const TransactionBitsets& bitsets,
                                                       size_t a, size_t begin, size_t end) {
  ItemsetTrie& trie = growth.trie;
  const size_t words = bitsets.Words();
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
  return stride;
}

template <class Extractor, GrowFunction Grow>
__attribute__((always_inline)) inline void GrowAll(Growth& growth,
                                                   const TransactionBitsets& bitsets,
                                                   double threshold, Interruption* interruption) {
  ItemsetTrie& trie = growth.trie;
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
    const size_t stride = PackPairs<Extractor>(growth, bitsets, a, begin, end);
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

// Threads: the subtree of each level-2 node (a unit) grows on its own.
// Workers take the units in order from a shared counter, each appending to
// its own levels and noting after each unit where its levels end; the
// calling thread then lays the units' runs end to end in unit order, which
// is the order the one-thread growth appends them in.
constexpr uint64_t kUnitsPerWorker = 8;

struct Worker {
  Worker(ItemsetTrie& trie, MiningMemoryBudget* budget) : growth(trie, budget) {}
  ~Worker() { ReleaseCharged(marks, growth.budget); }

  Growth growth;
  // Per unit grown: the unit, the count h of levels from 3 in use, and the
  // sizes of those h levels after it.
  std::vector<uint32_t> marks;
  size_t levelsUsed = 0;
  size_t item = SIZE_MAX;  // whose pairs the class at depth 0 holds
  size_t stride = 0;
};

void Mark(Worker& worker, size_t unit) {
  const std::vector<std::vector<TrieNode>>& levels = worker.growth.levels;
  while (worker.levelsUsed < levels.size() && !levels[worker.levelsUsed].empty()) {
    ++worker.levelsUsed;
  }
  std::vector<uint32_t>& marks = worker.marks;
  ReserveCharged(marks, marks.size() + 2 + worker.levelsUsed, worker.growth.budget, 3);
  marks.push_back(static_cast<uint32_t>(unit));
  marks.push_back(static_cast<uint32_t>(worker.levelsUsed));
  for (size_t h = 0; h < worker.levelsUsed; ++h) {
    marks.push_back(static_cast<uint32_t>(levels[h].size()));
  }
}

// What the workers share: the level-2 node's item, the next unit, and
// whether one of them has failed (the others then stop at their next unit).
struct Units {
  std::vector<uint32_t> owner;
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
};

template <class Extractor, GrowFunction Grow>
__attribute__((always_inline)) inline void GrowUnits(Worker& worker,
                                                     const TransactionBitsets& bitsets,
                                                     double threshold, Units& units,
                                                     Interruption* interruption) {
  Growth& growth = worker.growth;
  ItemsetTrie& trie = growth.trie;
  while (!units.stop.load(std::memory_order_relaxed)) {
    const size_t u = units.next.fetch_add(1, std::memory_order_relaxed);
    if (u >= units.owner.size()) return;
    CheckInterruption(interruption);
    const size_t a = units.owner[u];
    const size_t begin = trie.Node(1, a).firstChild;
    const size_t end = trie.Node(1, a + 1).firstChild;
    if (u + 1 == end) continue;  // no later sibling: no children
    if (a != worker.item) {
      worker.item = SIZE_MAX;  // until the class is whole
      worker.stride = PackPairs<Extractor>(growth, bitsets, a, begin, end);
      worker.item = a;
    }
    GrowMember<Extractor, Grow>(growth, threshold, 0, 2, begin, end - begin, worker.stride,
                                u - begin);
    Mark(worker, u);
  }
}

__attribute__((target("popcnt"))) void GrowUnitsHard(Worker& worker,
                                                     const TransactionBitsets& bitsets,
                                                     double threshold, Units& units,
                                                     Interruption* interruption) {
  GrowUnits<HardBitExtract, GrowClassHard>(worker, bitsets, threshold, units, interruption);
}

void GrowUnitsPlain(Worker& worker, const TransactionBitsets& bitsets, double threshold,
                    Units& units, Interruption* interruption) {
  GrowUnits<SoftBitExtract, GrowClassPlain>(worker, bitsets, threshold, units, interruption);
}

// The stitched levels, charged, released however the stitching ends.
struct Stitched {
  explicit Stitched(MiningMemoryBudget* budget) : budget(budget) {}
  ~Stitched() {
    for (std::vector<TrieNode>& level : levels) ReleaseCharged(level, budget);
    ReleaseCharged(table, budget);
  }
  MiningMemoryBudget* budget;
  std::vector<std::vector<TrieNode>> levels;
  // Per unit and level from 3 (`columns` a unit): where its run starts in
  // its worker's level, its length, where it starts in the stitched level.
  std::vector<uint32_t> table;
};

// Lays the workers' runs end to end in unit order into `out.levels`, each
// child index moved from its worker's level to the stitched one, and gives
// the level-2 nodes their runs. Each worker level is released once copied.
void Stitch(ItemsetTrie& trie, std::vector<std::unique_ptr<Worker>>& workers,
            MiningMemoryBudget* budget, Stitched& out) {
  const size_t units = trie.LevelSize(2);
  size_t used = 0;
  for (const std::unique_ptr<Worker>& worker : workers) {
    used = std::max(used, worker->levelsUsed);
  }
  const size_t columns = used + 1;
  ReserveCharged(out.table, units * columns * 3, budget, 3);
  out.table.assign(units * columns * 3, 0);
  uint32_t* const start = out.table.data();
  uint32_t* const length = start + units * columns;
  uint32_t* const placed = length + units * columns;
  std::vector<uint32_t> workerOf(units, 0);
  std::vector<uint32_t> size(columns, 0);
  for (size_t w = 0; w < workers.size(); ++w) {
    std::fill(size.begin(), size.end(), 0);
    const std::vector<uint32_t>& marks = workers[w]->marks;
    for (size_t p = 0; p < marks.size(); p += 2 + marks[p + 1]) {
      const size_t u = marks[p];
      workerOf[u] = static_cast<uint32_t>(w);
      for (size_t h = 0; h < marks[p + 1]; ++h) {
        start[u * columns + h] = size[h];
        length[u * columns + h] = marks[p + 2 + h] - size[h];
        size[h] = marks[p + 2 + h];
      }
    }
  }
  std::vector<size_t> totals(columns, 0);
  for (size_t u = 0; u < units; ++u) {
    for (size_t h = 0; h < columns; ++h) {
      placed[u * columns + h] = static_cast<uint32_t>(totals[h]);
      totals[h] += length[u * columns + h];
    }
    trie.Node(2, u).firstChild = placed[u * columns];
  }
  out.levels.resize(used);
  for (size_t h = 0; h < used; ++h) {
    std::vector<TrieNode>& level = out.levels[h];
    // One more for the sentinel the trie adds when it adopts the level.
    ReserveCharged(level, totals[h] + 1, budget, static_cast<uint32_t>(h + 3));
    for (size_t u = 0; u < units; ++u) {
      const uint32_t count = length[u * columns + h];
      if (count == 0) continue;
      const TrieNode* from = workers[workerOf[u]]->growth.levels[h].data() + start[u * columns + h];
      const uint32_t shift = placed[u * columns + h + 1] - start[u * columns + h + 1];
      for (uint32_t n = 0; n < count; ++n) {
        level.push_back(TrieNode{from[n].item, from[n].counter, from[n].firstChild + shift});
      }
    }
    for (std::unique_ptr<Worker>& worker : workers) {
      ReleaseCharged(worker->growth.levels[h], budget);
    }
  }
}

uint32_t GrowThreaded(ItemsetTrie& trie, const TransactionBitsets& bitsets, double threshold,
                      MiningMemoryBudget* budget, Interruption* interruption, int count) {
  Units units;
  units.owner.resize(trie.LevelSize(2));
  for (size_t a = 0; a < trie.LevelSize(1); ++a) {
    for (size_t c = trie.Node(1, a).firstChild; c < trie.Node(1, a + 1).firstChild; ++c) {
      units.owner[c] = static_cast<uint32_t>(a);
    }
  }
  std::vector<std::unique_ptr<Worker>> workers;
  for (int w = 0; w < count; ++w) workers.push_back(std::make_unique<Worker>(trie, budget));
  const bool hard = HasBitExtraction();
  RunOnWorkers(count, [&](int w) {
    // Only the calling thread asks the caller's interruption.
    Interruption* asked = w == 0 ? interruption : nullptr;
    try {
      if (hard) {
        GrowUnitsHard(*workers[w], bitsets, threshold, units, asked);
      } else {
        GrowUnitsPlain(*workers[w], bitsets, threshold, units, asked);
      }
    } catch (...) {
      units.stop.store(true, std::memory_order_relaxed);
      throw;
    }
  });
  Stitched out(budget);
  Stitch(trie, workers, budget, out);
  workers.clear();
  for (size_t h = 0; h < out.levels.size() && !out.levels[h].empty(); ++h) {
    trie.AdoptLevel(out.levels[h], static_cast<uint32_t>(h + 3));
  }
  return trie.LevelCount();
}

}  // namespace

uint32_t GrowLevelsDepthFirst(ItemsetTrie& trie, const TransactionBitsets& bitsets,
                              double threshold, MiningMemoryBudget* budget,
                              Interruption* interruption, int threads) {
  const int workers = WorkersFor(threads, trie.LevelSize(2), kUnitsPerWorker);
  if (workers > 1) {
    try {
      return GrowThreaded(trie, bitsets, threshold, budget, interruption, workers);
    } catch (const MiningMemoryExhausted&) {
      // The threads held more at once than one does: whether the levels fit
      // is the one thread's answer.
      for (size_t i = 0; i <= trie.LevelSize(2); ++i) trie.Node(2, i).firstChild = 0;
    } catch (...) {
      for (size_t i = 0; i <= trie.LevelSize(2); ++i) trie.Node(2, i).firstChild = 0;
      throw;
    }
  }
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
