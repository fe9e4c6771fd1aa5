#include "itemsets/mining/depth_first_growth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/huge_pages.h"
#include "core/worker_threads.h"
#include "itemsets/mining/bit_extraction.h"
#include "itemsets/mining/candidate_generation.h"
#include "itemsets/mining/item_buckets.h"

namespace {

// The members of one class: their items and transaction sets, member i at
// [i * stride, (i + 1) * stride) of `sets`; `source` tells which member of
// the class above each one came from.
struct Class {
  std::vector<uint32_t> items;
  std::vector<uint32_t> source;
  std::vector<uint32_t> supports;  // the members' supports
  uint32_t universe = 0;           // the class's transactions: the bits of a member's set
  std::vector<uint64_t> sets;
  std::vector<uint32_t> ones;  // per word of the parent's set: its ones
};

// A level being grown, in chunks: growing never copies or touches again
// what is stored (a level of millions of nodes grown as one array would be
// copied about twice over and its pages faulted in again each time). The
// first chunk is an array with room for 4 MiB of nodes, taken at once
// where the budget has room for it (room never used is never touched, so
// it costs no memory, and the array is never outgrown and copied: the
// arrays it outgrew stayed resident in the heap). Under a tight budget it
// grows as usual up to 512 KiB, and seven more chunks of that size follow.
// A level that fits in the first chunk is adopted as it is, with its
// unused room; blocks of 4 MiB on huge pages follow the chunks (a fault
// per 2 MiB, not per 4 KiB). Every chunk but the last is full.
class GrowingLevel {
 public:
  static constexpr size_t kBlockBytes = size_t{4} << 20;
  static constexpr size_t kBlockNodes = kBlockBytes / sizeof(TrieNode);
  static constexpr size_t kSmallNodes = (size_t{512} << 10) / sizeof(TrieNode);
  static constexpr size_t kSmallChunks = 7;  // after a small first chunk

  GrowingLevel() = default;
  GrowingLevel(GrowingLevel&&) = default;
  GrowingLevel& operator=(GrowingLevel&&) = default;

  size_t Size() const { return size_; }
  // Forced inline: the growth reads it per member, and whether the compiler
  // inlines it (and, with it, how deep it unrolls the class recursion)
  // otherwise turns on unrelated code in this file.
  __attribute__((always_inline)) TrieNode& operator[](size_t index) {
    if (index < firstNodes_) return chunks_[0][index];
    if (index < inSmall_) {
      const size_t rest = index - firstNodes_;
      return chunks_[1 + rest / kSmallNodes][rest % kSmallNodes];
    }
    const size_t rest = index - inSmall_;
    return chunks_[1 + smallChunks_ + rest / kBlockNodes][rest % kBlockNodes];
  }
  // Once per node grown: inline, its rare steps out of line.
  __attribute__((always_inline)) void Append(uint32_t item, uint32_t support,
                                             MiningMemoryBudget* budget, uint32_t level) {
    if (blocks_.empty()) {
      if (first_.size() == first_.capacity()) GrowFirst(budget, level);
      if (blocks_.empty()) {
        first_.push_back(TrieNode{item, support, 0});
        ++size_;
        return;
      }
    }
    if (next_ == end_) Grow(budget, level);
    *next_++ = TrieNode{item, support, 0};
    ++size_;
  }
  // Calls copy(nodes, count) for the nodes [first, first + count), a run
  // of one chunk at a time.
  template <class Copy>
  void ForRuns(size_t first, size_t count, Copy&& copy) {
    while (count > 0) {
      const size_t room = first < firstNodes_ ? firstNodes_ - first
                          : first < inSmall_  ? kSmallNodes - (first - firstNodes_) % kSmallNodes
                                              : kBlockNodes - (first - inSmall_) % kBlockNodes;
      const size_t run = std::min(count, room);
      copy(&(*this)[first], run);
      first += run;
      count -= run;
    }
  }
  // Moves the nodes into `nodes` (empty, nothing charged), with room for
  // the sentinel the trie adds where they were in more than one chunk.
  void MoveTo(std::vector<TrieNode>& nodes, MiningMemoryBudget* budget, uint32_t level) {
    if (blocks_.empty()) {
      nodes = std::move(first_);  // its charge goes with it
      first_ = std::vector<TrieNode>();
      Release(budget);
      return;
    }
    ReserveCharged(nodes, size_ + 1, budget, level);
    PreferHugePages(nodes.data(), nodes.capacity() * sizeof(TrieNode));
    const uint64_t charged = ChargedBytes();
    // Each chunk freed as soon as it is copied (each run is a whole chunk),
    // so that the allocator may reuse it for what follows.
    size_t chunk = 0;
    ForRuns(0, size_, [&](const TrieNode* run, size_t count) {
      nodes.insert(nodes.end(), run, run + count);
      FreeChunk(chunk++);
    });
    if (budget != nullptr) budget->Release(charged);
    Release(nullptr);
  }
  // Room in the first chunk for `nodes` (at most a chunk): a level that
  // stays in it then grows by no moves. Room never used is never touched.
  void Reserve(size_t nodes, MiningMemoryBudget* budget, uint32_t level) {
    const size_t capacity = first_.capacity();
    const size_t wanted = std::min(nodes, kBlockNodes);
    if (!blocks_.empty() || wanted <= capacity) return;
    if (budget != nullptr) budget->Charge(uint64_t(wanted) * sizeof(TrieNode), level);
    first_.reserve(wanted);
    if (wanted > kSmallNodes) Place(kBlockNodes);
    if (budget != nullptr) budget->Release(uint64_t(capacity) * sizeof(TrieNode));
    chunks_.assign(1, first_.data());
  }
  void Release(MiningMemoryBudget* budget) {
    if (budget != nullptr) budget->Release(ChargedBytes());
    first_ = std::vector<TrieNode>();
    blocks_.clear();
    chunks_.clear();
    next_ = end_ = nullptr;
    size_ = 0;
    Place(kSmallNodes);
  }

 private:
  // Where the chunks fall for a first chunk of `firstNodes`: small chunks
  // follow a small first chunk only.
  void Place(size_t firstNodes) {
    firstNodes_ = firstNodes;
    smallChunks_ = firstNodes == kSmallNodes ? kSmallChunks : 0;
    inSmall_ = firstNodes_ + smallChunks_ * kSmallNodes;
  }
  uint64_t ChargedBytes() const {
    uint64_t bytes = uint64_t(first_.capacity()) * sizeof(TrieNode);
    const uint64_t small = std::min(blocks_.size(), smallChunks_);
    return bytes + small * kSmallNodes * sizeof(TrieNode) + (blocks_.size() - small) * kBlockBytes;
  }
  size_t ChunkBytes(size_t chunk) const {
    return chunk <= smallChunks_ ? kSmallNodes * sizeof(TrieNode) : kBlockBytes;
  }
  void FreeChunk(size_t chunk) {
    if (chunk == 0) {
      first_ = std::vector<TrieNode>();
    } else {
      blocks_[chunk - 1].reset();
    }
  }
  // Room for more in the first chunk, or the first block once it is full.
  __attribute__((noinline)) void GrowFirst(MiningMemoryBudget* budget, uint32_t level) {
    const size_t capacity = first_.capacity();
    if (capacity == firstNodes_) {
      chunks_.assign(1, first_.data());
      Grow(budget, level);
      return;
    }
    // The whole 4 MiB at once where that is at most a sixteenth of what the
    // budget has left; else by half again, capped at the first chunk.
    size_t grown = std::min(firstNodes_, std::max<size_t>(16, capacity + capacity / 2));
    if (capacity == 0 &&
        (budget == nullptr || budget->InUse() + 16 * kBlockBytes <= budget->Limit())) {
      grown = kBlockNodes;
      Place(kBlockNodes);
    }
    if (budget != nullptr) budget->Charge(uint64_t(grown) * sizeof(TrieNode), level);
    first_.reserve(grown);
    if (budget != nullptr) budget->Release(uint64_t(capacity) * sizeof(TrieNode));
    chunks_.assign(1, first_.data());
  }
  // A chunk after the first (blocks_ holds those).
  __attribute__((noinline)) void Grow(MiningMemoryBudget* budget, uint32_t level) {
    const size_t bytes = ChunkBytes(blocks_.size() + 1);
    if (budget != nullptr) budget->Charge(bytes, level);
    // Uninitialised room: what is never appended is never touched.
    blocks_.emplace_back(new unsigned char[HugePageRoom(bytes)]);
    TrieNode* nodes = static_cast<TrieNode*>(AlignForHugePages(blocks_.back().get(), bytes));
    PreferHugePages(nodes, bytes);
    chunks_.push_back(nodes);
    next_ = nodes;
    end_ = nodes + bytes / sizeof(TrieNode);
  }

  std::vector<TrieNode> first_;                           // chunk 0
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;  // the chunks after it
  std::vector<TrieNode*> chunks_;                         // where each chunk's nodes start
  TrieNode* next_ = nullptr;  // where the next node goes in the last chunk (from chunk 1 on)
  TrieNode* end_ = nullptr;
  size_t size_ = 0;
  size_t firstNodes_ = kSmallNodes;  // the first chunk's nodes
  size_t smallChunks_ = kSmallChunks;
  size_t inSmall_ = kSmallNodes * (1 + kSmallChunks);  // nodes before the blocks
};

// The levels being grown (level L at [L - 3]) and the classes of the path,
// charged to the budget and released however the growth ends.
struct Growth {
  Growth(ItemsetTrie& trie, MiningMemoryBudget* budget, double threshold)
      : Growth(trie, budget, threshold, trie.LevelSize(1) + 1) {}
  // No itemset is longer than `sizes` - 1 items (the longest transaction).
  Growth(ItemsetTrie& trie, MiningMemoryBudget* budget, double threshold, size_t sizes)
      : trie(trie),
        budget(budget),
        minimumSupport(static_cast<uint64_t>(std::ceil(threshold))),
        levels(sizes),
        classes(sizes) {}
  ~Growth() {
    for (GrowingLevel& level : levels) level.Release(budget);
    for (Class& c : classes) {
      ReleaseCharged(c.items, budget);
      ReleaseCharged(c.source, budget);
      ReleaseCharged(c.supports, budget);
      ReleaseCharged(c.sets, budget);
      ReleaseCharged(c.ones, budget);
    }
  }

  TrieNode& Node(uint32_t level, size_t index) {
    return level == 2 ? trie.Node(2, index) : levels[level - 3][index];
  }
  size_t Size(uint32_t level) const { return levels[level - 3].Size(); }
  // Room for `count` members in the class at `depth`, `stride` words each.
  Class& Make(size_t depth, size_t count, size_t stride, uint32_t level) {
    Class& c = classes[depth];
    if (c.items.size() < count) {
      ReserveCharged(c.items, count, budget, level);
      ReserveCharged(c.source, count, budget, level);
      ReserveCharged(c.supports, count, budget, level);
      c.items.resize(c.items.capacity());
      c.source.resize(c.source.capacity());
      c.supports.resize(c.supports.capacity());
    }
    if (c.sets.size() < count * stride) {
      ReserveCharged(c.sets, count * stride, budget, level);
      c.sets.resize(c.sets.capacity());
    }
    return c;
  }
  __attribute__((always_inline)) void Ones(Class& c, const uint64_t* parent, size_t words,
                                           uint32_t level) {
    if (c.ones.size() < words) {
      ReserveCharged(c.ones, words, budget, level);
      c.ones.resize(c.ones.capacity());
    }
    for (size_t w = 0; w < words; ++w) {
      c.ones[w] = static_cast<uint32_t>(__builtin_popcountll(parent[w]));
    }
  }
  // Adopts the grown levels into the trie: a level in its first chunk as it
  // is, with its room, a larger one moved into one array of its exact size.
  void AdoptLevels() {
    for (uint32_t level = 3; level - 3 < levels.size() && Size(level) > 0; ++level) {
      std::vector<TrieNode> nodes;
      levels[level - 3].MoveTo(nodes, budget, level);
      trie.AdoptLevel(nodes, level, /*keepRoom=*/true);
    }
  }

  ItemsetTrie& trie;
  MiningMemoryBudget* budget;
  // The threshold as a count: supports are whole numbers.
  uint64_t minimumSupport;
  std::vector<GrowingLevel> levels;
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
using GrowFunction = void (*)(Growth& growth, size_t depth, uint32_t level, size_t first,
                              size_t count, size_t stride);

// Member i of that class: its run of children and the growth below it.
//
// A member held by every transaction of its class (its support is the
// class's: a perfect extension, common in dense data) needs no AND: paired
// with it, a member keeps its own support, and it stays whole in every
// class below. So its pairs are read off the supports, its own set is never
// read, and the sets of member i's children are copies when i is whole.
template <class Extractor, GrowFunction Self>
__attribute__((always_inline)) inline void GrowMember(Growth& growth, size_t depth, uint32_t level,
                                                      size_t first, size_t count, size_t stride,
                                                      size_t i) {
  GrowingLevel& below = growth.levels[level - 2];
  const size_t childFirst = below.Size();
  growth.Node(level, first + i).firstChild = static_cast<uint32_t>(childFirst);
  if (i + 1 == count) return;  // no later sibling
  // The pairs with the later siblings, counted first into the next class's
  // scratch, then appended.
  Class& next = growth.Make(depth + 1, count - i - 1, 0, level + 1);
  const Class& members = growth.classes[depth];
  const uint64_t* const sets = members.sets.data();
  const uint64_t* const left = sets + i * stride;
  const uint32_t* const counts = members.supports.data();
  const uint32_t universe = members.universe;
  const uint32_t own = counts[i];
  const bool whole = own == universe;
  const uint64_t minimum = growth.minimumSupport;
  uint32_t* const source = next.source.data();
  uint32_t* const supports = next.supports.data();
  size_t children = 0;
  for (size_t q = i + 1; q < count; ++q) {
    uint64_t support;
    if (whole) {
      support = counts[q];
    } else if (counts[q] == universe) {
      support = own;
    } else {
      support = AndPopcount(left, sets + q * stride, stride);
    }
    if (support < minimum) continue;
    source[children] = static_cast<uint32_t>(q);
    supports[children] = static_cast<uint32_t>(support);
    ++children;
  }
  if (children == 0) return;
  for (size_t r = 0; r < children; ++r) {
    below.Append(members.items[source[r]], supports[r], growth.budget, level + 1);
  }
  if (children == 1) {
    below[childFirst].firstChild = static_cast<uint32_t>(growth.Size(level + 2));
    return;
  }
  // The children's sets packed onto the transactions of member i.
  const size_t childStride = (size_t(own) + 63) / 64;
  growth.Make(depth + 1, children, childStride, level + 1);
  next.universe = own;
  if (!whole) growth.Ones(next, left, stride, level + 1);
  for (size_t r = 0; r < children; ++r) {
    const size_t q = source[r];
    next.items[r] = members.items[q];
    // A whole sibling stays whole below, where its set is never read.
    if (counts[q] == universe) continue;
    uint64_t* const out = next.sets.data() + r * childStride;
    if (whole) {
      std::copy(sets + q * stride, sets + (q + 1) * stride, out);
    } else {
      PackOnto<Extractor>(sets + q * stride, left, next.ones.data(), stride, out, childStride);
    }
  }
  Self(growth, depth + 1, level + 1, childFirst, children, childStride);
}

template <class Extractor, GrowFunction Self>
__attribute__((always_inline)) inline void GrowClass(Growth& growth, size_t depth, uint32_t level,
                                                     size_t first, size_t count, size_t stride) {
  for (size_t i = 0; i < count; ++i) {
    GrowMember<Extractor, Self>(growth, depth, level, first, count, stride, i);
  }
}

// One function per processor form, each compiled for its own features.
__attribute__((target("popcnt"))) void GrowClassHard(Growth& growth, size_t depth, uint32_t level,
                                                     size_t first, size_t count, size_t stride) {
  GrowClass<HardBitExtract, GrowClassHard>(growth, depth, level, first, count, stride);
}

void GrowClassPlain(Growth& growth, size_t depth, uint32_t level, size_t first, size_t count,
                    size_t stride) {
  GrowClass<SoftBitExtract, GrowClassPlain>(growth, depth, level, first, count, stride);
}

// The class at depth 0 for item a: its pairs (level-2 nodes [begin, end))
// with their sets over the transactions of item a (code a is node a).
// Returns the sets' stride.
template <class Extractor>
__attribute__((always_inline)) inline size_t PackPairs(Growth& growth,
                                                       const TransactionBitsets& bitsets, size_t a,
                                                       size_t begin, size_t end) {
  ItemsetTrie& trie = growth.trie;
  const size_t words = bitsets.Words();
  const uint64_t* mask = bitsets.Of(static_cast<uint32_t>(a));
  uint64_t bits = 0;
  for (size_t w = 0; w < words; ++w) bits += __builtin_popcountll(mask[w]);
  const size_t stride = (size_t(bits) + 63) / 64;
  Class& top = growth.Make(0, end - begin, stride, 3);
  growth.Ones(top, mask, words, 3);
  top.universe = static_cast<uint32_t>(bits);
  for (size_t c = begin; c < end; ++c) {
    const uint32_t item = trie.Node(2, c).item;
    top.items[c - begin] = item;
    top.supports[c - begin] = trie.Node(2, c).counter;
    PackOnto<Extractor>(bitsets.Of(item), mask, top.ones.data(), words,
                        top.sets.data() + (c - begin) * stride, stride);
  }
  return stride;
}

template <class Extractor, GrowFunction Grow>
__attribute__((always_inline)) inline void GrowAll(Growth& growth,
                                                   const TransactionBitsets& bitsets,
                                                   Interruption* interruption) {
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
    Grow(growth, 0, 2, begin, end - begin, stride);
  }
}

__attribute__((target("popcnt"))) void GrowAllHard(Growth& growth,
                                                   const TransactionBitsets& bitsets,
                                                   Interruption* interruption) {
  GrowAll<HardBitExtract, GrowClassHard>(growth, bitsets, interruption);
}

void GrowAllPlain(Growth& growth, const TransactionBitsets& bitsets, Interruption* interruption) {
  GrowAll<SoftBitExtract, GrowClassPlain>(growth, bitsets, interruption);
}

// Sparse data: the class at depth 0 for item a made from the stored
// transactions that hold a with a later item (taken from the buckets), its
// bits the positions of those transactions (m bits for multiplicity m), so
// that no whole bitset per item is ever held. `member` maps an item to its
// place among a's pairs (kNoMember elsewhere, as it is left). Returns the
// sets' stride.
constexpr uint32_t kNoMember = UINT32_MAX;

size_t PackPairsFromStore(Growth& growth, ItemBuckets& buckets, std::vector<uint32_t>& member,
                          size_t a, size_t begin, size_t end) {
  ItemsetTrie& trie = growth.trie;
  const size_t count = end - begin;
  // a's support bounds the bits; the rows close up to the bits used after.
  const size_t room = (size_t(trie.Node(1, a).counter) + 63) / 64;
  Class& top = growth.Make(0, count, room, 3);
  uint64_t* const sets = top.sets.data();
  std::fill(sets, sets + count * room, uint64_t{0});
  for (size_t c = begin; c < end; ++c) {
    top.items[c - begin] = trie.Node(2, c).item;
    top.supports[c - begin] = trie.Node(2, c).counter;
    member[trie.Node(2, c).item] = static_cast<uint32_t>(c - begin);
  }
  size_t bit = 0;
  buckets.Take(static_cast<uint32_t>(a),
               [&](const uint32_t* later, size_t length, uint32_t multiplicity) {
                 for (size_t q = 0; q < length; ++q) {
                   const uint32_t r = member[later[q]];
                   if (r == kNoMember) continue;
                   uint64_t* row = sets + size_t(r) * room;
                   for (size_t b = bit; b < bit + multiplicity; ++b) {
                     row[b / 64] |= uint64_t{1} << (b % 64);
                   }
                 }
                 bit += multiplicity;
               });
  for (size_t c = begin; c < end; ++c) member[trie.Node(2, c).item] = kNoMember;
  // The class's transactions: those of a with a later item, which hold
  // every pair's.
  top.universe = static_cast<uint32_t>(bit);
  const size_t stride = (bit + 63) / 64;
  if (stride < room) {
    for (size_t r = 1; r < count; ++r) {
      std::copy(sets + r * room, sets + r * room + stride, sets + r * stride);
    }
  }
  return stride;
}

// Room at once for the first levels grown, each for as many nodes as can
// be frequent (at most level 3's candidates, and the level's subsets of the
// transactions over the threshold), where that fits in half of what the
// budget has left: grown by moves, the first chunks' freed blocks stay resident,
// which on sparse data costs more than the levels themselves; room never
// used is never touched (the trie gives it back as it adopts each level).
constexpr size_t kLevelsReserved = 6;

void ReserveLevels(Growth& growth, const TransactionMultiset& transactions, double threshold) {
  std::vector<uint64_t> subsets(kLevelsReserved + 3);
  transactions.CountSubsets(subsets);
  const uint64_t limit = growth.budget != nullptr ? growth.budget->Limit() : UINT64_MAX;
  const uint64_t inUse = growth.budget != nullptr ? growth.budget->InUse() : 0;
  const uint64_t share = (limit - std::min(limit, inUse)) / 2 / kLevelsReserved / sizeof(TrieNode);
  const uint64_t candidates = std::min(CandidateBound(growth.trie, 2), share);
  for (size_t h = 0; h < kLevelsReserved && h < growth.levels.size(); ++h) {
    const uint64_t frequent = static_cast<uint64_t>(subsets[h + 3] / threshold);
    growth.levels[h].Reserve(static_cast<size_t>(std::min(candidates, frequent)), growth.budget,
                             static_cast<uint32_t>(h + 3));
  }
}

template <GrowFunction Grow>
__attribute__((always_inline)) inline void GrowAllFromStore(
    Growth& growth, const TransactionMultiset& transactions, double threshold,
    Interruption* interruption) {
  ItemsetTrie& trie = growth.trie;
  const size_t items = trie.LevelSize(1);
  ItemBuckets buckets(transactions, items, growth.budget, 3);
  struct Members {
    MiningMemoryBudget* budget;
    std::vector<uint32_t> of;
    ~Members() { ReleaseCharged(of, budget); }
  } member{growth.budget, {}};
  ReserveCharged(member.of, items, growth.budget, 3);
  member.of.assign(items, kNoMember);
  ReserveLevels(growth, transactions, threshold);
  for (size_t a = 0; a < items; ++a) {
    const size_t begin = trie.Node(1, a).firstChild;
    const size_t end = trie.Node(1, a + 1).firstChild;
    if (end - begin < 2) {
      if (end > begin) trie.Node(2, begin).firstChild = static_cast<uint32_t>(growth.Size(3));
      buckets.Pass(static_cast<uint32_t>(a));
      continue;
    }
    CheckInterruption(interruption);
    const size_t stride = PackPairsFromStore(growth, buckets, member.of, a, begin, end);
    Grow(growth, 0, 2, begin, end - begin, stride);
  }
}

__attribute__((target("popcnt"))) void GrowAllFromStoreHard(
    Growth& growth, const TransactionMultiset& transactions, double threshold,
    Interruption* interruption) {
  GrowAllFromStore<GrowClassHard>(growth, transactions, threshold, interruption);
}

void GrowAllFromStorePlain(Growth& growth, const TransactionMultiset& transactions,
                           double threshold, Interruption* interruption) {
  GrowAllFromStore<GrowClassPlain>(growth, transactions, threshold, interruption);
}

// Threads: the subtree of each level-2 node (a unit) grows on its own.
// Workers take the units in order from a shared counter, each appending to
// its own levels and noting after each unit where its levels end; the
// calling thread then lays the units' runs end to end in unit order, which
// is the order the one-thread growth appends them in.
constexpr uint64_t kUnitsPerWorker = 8;

struct Worker {
  Worker(ItemsetTrie& trie, MiningMemoryBudget* budget, double threshold)
      : growth(trie, budget, threshold) {}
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
  const std::vector<GrowingLevel>& levels = worker.growth.levels;
  while (worker.levelsUsed < levels.size() && levels[worker.levelsUsed].Size() > 0) {
    ++worker.levelsUsed;
  }
  std::vector<uint32_t>& marks = worker.marks;
  ReserveCharged(marks, marks.size() + 2 + worker.levelsUsed, worker.growth.budget, 3);
  marks.push_back(static_cast<uint32_t>(unit));
  marks.push_back(static_cast<uint32_t>(worker.levelsUsed));
  for (size_t h = 0; h < worker.levelsUsed; ++h) {
    marks.push_back(static_cast<uint32_t>(levels[h].Size()));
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
                                                     Units& units, Interruption* interruption) {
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
    GrowMember<Extractor, Grow>(growth, 0, 2, begin, end - begin, worker.stride, u - begin);
    Mark(worker, u);
  }
}

__attribute__((target("popcnt"))) void GrowUnitsHard(Worker& worker,
                                                     const TransactionBitsets& bitsets,
                                                     Units& units, Interruption* interruption) {
  GrowUnits<HardBitExtract, GrowClassHard>(worker, bitsets, units, interruption);
}

void GrowUnitsPlain(Worker& worker, const TransactionBitsets& bitsets, Units& units,
                    Interruption* interruption) {
  GrowUnits<SoftBitExtract, GrowClassPlain>(worker, bitsets, units, interruption);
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
// the level-2 nodes their runs; then releases the workers' levels. The
// copying (tens of megabytes, and the first touch of the stitched levels'
// pages) runs on the workers' threads too: first each stitched level is
// sized by one of them, the largest first, then ranges of units of about
// kStitchNodes nodes of one level are taken from a shared counter, each
// copied into its own place.
constexpr size_t kStitchNodes = size_t{1} << 15;

struct StitchRange {
  uint32_t level;  // from 3, as h = level - 3
  uint32_t begin;  // units [begin, end)
  uint32_t end;
};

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
  std::vector<StitchRange> ranges;
  for (size_t h = 0; h < used; ++h) {
    size_t from = 0;
    size_t nodes = 0;
    for (size_t u = 0; u < units; ++u) {
      nodes += length[u * columns + h];
      if (nodes >= kStitchNodes || u + 1 == units) {
        ranges.push_back(StitchRange{static_cast<uint32_t>(h), static_cast<uint32_t>(from),
                                     static_cast<uint32_t>(u + 1)});
        from = u + 1;
        nodes = 0;
      }
    }
  }
  for (size_t u = 0; u < units; ++u) {
    for (size_t h = 0; h < columns; ++h) {
      placed[u * columns + h] = static_cast<uint32_t>(totals[h]);
      totals[h] += length[u * columns + h];
    }
    trie.Node(2, u).firstChild = placed[u * columns];
  }
  out.levels.resize(used);
  std::vector<uint32_t> bySize(used);
  for (size_t h = 0; h < used; ++h) {
    // One more for the sentinel the trie adds when it adopts the level.
    ReserveCharged(out.levels[h], totals[h] + 1, budget, static_cast<uint32_t>(h + 3));
    bySize[h] = static_cast<uint32_t>(h);
  }
  std::sort(bySize.begin(), bySize.end(),
            [&](uint32_t a, uint32_t b) { return totals[a] > totals[b]; });
  const int count = static_cast<int>(workers.size());
  std::atomic<size_t> nextLevel{0};
  RunOnWorkers(count, [&](int) {
    for (size_t k = nextLevel.fetch_add(1); k < used; k = nextLevel.fetch_add(1)) {
      std::vector<TrieNode>& level = out.levels[bySize[k]];
      PreferHugePages(level.data(), level.capacity() * sizeof(TrieNode));
      level.resize(totals[bySize[k]]);  // reserved: no allocation
    }
  });
  std::atomic<size_t> nextRange{0};
  RunOnWorkers(count, [&](int) {
    for (size_t r = nextRange.fetch_add(1); r < ranges.size(); r = nextRange.fetch_add(1)) {
      const size_t h = ranges[r].level;
      TrieNode* const level = out.levels[h].data();
      for (size_t u = ranges[r].begin; u < ranges[r].end; ++u) {
        const uint32_t nodes = length[u * columns + h];
        if (nodes == 0) continue;
        const uint32_t shift = placed[u * columns + h + 1] - start[u * columns + h + 1];
        TrieNode* to = level + placed[u * columns + h];
        workers[workerOf[u]]->growth.levels[h].ForRuns(
            start[u * columns + h], nodes, [&](const TrieNode* from, size_t run) {
              for (size_t n = 0; n < run; ++n) {
                to[n] = TrieNode{from[n].item, from[n].counter, from[n].firstChild + shift};
              }
              to += run;
            });
      }
    }
  });
  RunOnWorkers(count, [&](int w) {
    for (size_t h = 0; h < used; ++h) workers[w]->growth.levels[h].Release(budget);
  });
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
  for (int w = 0; w < count; ++w)
    workers.push_back(std::make_unique<Worker>(trie, budget, threshold));
  const bool hard = HasBitExtraction();
  RunOnWorkers(count, [&](int w) {
    // Only the calling thread asks the caller's interruption.
    Interruption* asked = w == 0 ? interruption : nullptr;
    try {
      if (hard) {
        GrowUnitsHard(*workers[w], bitsets, units, asked);
      } else {
        GrowUnitsPlain(*workers[w], bitsets, units, asked);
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

// Runs `grow` on this thread and gives the trie the levels it grew;
// returns the trie's level count.
template <class Grow>
uint32_t GrowOnOneThread(Growth& growth, Grow&& grow) {
  ItemsetTrie& trie = growth.trie;
  try {
    grow();
  } catch (...) {
    // Level 2 as it was: no runs into levels that are not there.
    for (size_t i = 0; i <= trie.LevelSize(2); ++i) trie.Node(2, i).firstChild = 0;
    throw;
  }
  growth.AdoptLevels();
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
  Growth growth(trie, budget, threshold);
  return GrowOnOneThread(growth, [&] {
    if (HasBitExtraction()) {
      GrowAllHard(growth, bitsets, interruption);
    } else {
      GrowAllPlain(growth, bitsets, interruption);
    }
  });
}

uint32_t GrowLevelsDepthFirst(ItemsetTrie& trie, const TransactionMultiset& transactions,
                              double threshold, MiningMemoryBudget* budget,
                              Interruption* interruption) {
  Growth growth(trie, budget, threshold, std::min(trie.LevelSize(1), transactions.LongestEntry()) + 1);
  return GrowOnOneThread(growth, [&] {
    if (HasBitExtraction()) {
      GrowAllFromStoreHard(growth, transactions, threshold, interruption);
    } else {
      GrowAllFromStorePlain(growth, transactions, threshold, interruption);
    }
  });
}
