/*
 * Computes supports by intersecting bitsets that hold one bit per transaction for each item. A
 * walk over the parents keeps the transaction set of its current path, so neighbouring parents
 * share the work of their common ancestors. CountLevelByBitsets fills in the counters of
 * candidates already in the trie, while GrowLevelBySiblingPairs makes the next level directly from
 * pairs of siblings and keeps only the frequent ones. The latter first packs the siblings' bits
 * onto their parent's transactions, which shortens each pair's intersection. Scratch space is
 * charged to the memory budget before it is sized.
 */
#include "itemsets/mining/vertical_counting.h"

#include "itemsets/mining/bit_extraction.h"
#include "itemsets/mining/support_histogram.h"

namespace {

// Rounds up to whole words and counts repeated transactions separately: 130 transactions need 3
// words.
uint64_t WordsFor(const TransactionMultiset& transactions) {
  return (transactions.TotalMultiplicity() + 63) / 64;
}

// The transaction set of one itemset on the walk's path. Level 1 is the
// item's own bitset; deeper ones keep only their nonzero words with their
// positions (deep itemsets are rare, so most words are 0) unless most are
// nonzero, when the plain words are cheaper to read.
struct Prefix {
  const uint64_t* dense = nullptr;  // all words, or null
  // Null marks the plain form; the readers test this pointer to choose the form.
  uint32_t* positions = nullptr;    // the nonzero words' positions ...
  uint64_t* words = nullptr;        // ... and values
  size_t count = 0;                 // nonzero words (or all, when dense)
};

// Kept inline so that each caller below compiles it for its own processor
// features (the popcount instruction or not).
__attribute__((always_inline)) inline void And(const Prefix& from, const uint64_t* item,
                                               size_t totalWords, Prefix& out,
                                               uint64_t* denseStore) {
  if (from.positions == nullptr) {
    // From plain words: plain first, kept so while most words stay nonzero.
    size_t nonzero = 0;
    for (size_t w = 0; w < totalWords; ++w) {
      denseStore[w] = from.dense[w] & item[w];
      nonzero += denseStore[w] != 0;
    }
    // Plain form needs more than three quarters nonzero: of 100 words, 76 nonzero stay plain and
    // 75 are packed.
    if (nonzero * 4 > totalWords * 3) {
      out.dense = denseStore;
      out.positions = nullptr;
      out.count = totalWords;
      return;
    }
    size_t kept = 0;
    for (size_t w = 0; w < totalWords; ++w) {
      // Each word is written, but the slot advances only past a nonzero one, so a zero is
      // overwritten by the next word. This avoids a branch, and as kept never exceeds w the writes
      // stay within the level's slice.
      out.positions[kept] = static_cast<uint32_t>(w);
      out.words[kept] = denseStore[w];
      kept += denseStore[w] != 0;
    }
    out.dense = nullptr;
    out.count = kept;
    return;
  }
  // From nonzero words only: fewer can only stay nonzero.
  size_t kept = 0;
  // No return to plain form here: the cost already follows the number of nonzero words, which can
  // only fall.
  for (size_t i = 0; i < from.count; ++i) {
    const uint64_t word = from.words[i] & item[from.positions[i]];
    out.positions[kept] = from.positions[i];
    out.words[kept] = word;
    kept += word != 0;
  }
  out.dense = nullptr;
  out.count = kept;
}

// Gives the support of the prefix extended by one item without storing the intersection. For a
// plain prefix, count is the full number of words, so position and index coincide.
__attribute__((always_inline)) inline uint64_t AndCount(const Prefix& from, const uint64_t* item) {
  uint64_t count = 0;
  if (from.positions == nullptr) {
    for (size_t w = 0; w < from.count; ++w) count += __builtin_popcountll(from.dense[w] & item[w]);
  } else {
    for (size_t i = 0; i < from.count; ++i) {
      count += __builtin_popcountll(from.words[i] & item[from.positions[i]]);
    }
  }
  return count;
}

// Level j uses the slice starting at j * words in each array, so a parent's set survives while
// deeper levels are redone. Slices 0 and 1 stay unused, as level 1 reads the item's own bitset.
struct Scratch {
  std::vector<uint32_t> positions;  // per level, `words` entries each
  std::vector<uint64_t> words;
  std::vector<uint64_t> dense;
};

// The transaction sets of the walk's path, level 1 to `deepest`: after a
// move, only the levels from the first changed ancestor on are redone.
class PathSets {
 public:
  PathSets(const TransactionBitsets& bitsets, uint32_t deepest, Scratch& scratch)
      : bitsets_(bitsets), words_(bitsets.Words()), prefix_(size_t(deepest) + 1),
        scratch_(scratch), deepest_(deepest) {}

  // Redoes the sets from level `changed` down, each from the one above it. The first call must
  // pass 1, or the levels above would be read before they are set. If only the third item differs
  // from the previous path, the sets of levels 1 and 2 are reused.
  __attribute__((always_inline)) inline void Update(const TrieLevelWalk& walk, uint32_t changed) {
    if (changed == 1) {
      const uint32_t item = walk.Item(1);
      const size_t sparse = bitsets_.SparseCount(item);
      Prefix& first = prefix_[1];
      if (sparse > 0) {
        first.dense = nullptr;
        // The casts only fit the shared Prefix type: And writes to levels 2 and deeper, so the
        // bitsets' own lists are not modified.
        first.positions = const_cast<uint32_t*>(bitsets_.SparsePositions(item));
        first.words = const_cast<uint64_t*>(bitsets_.SparseWords(item));
        first.count = sparse;
      } else {
        first.dense = bitsets_.Of(item);
        first.positions = nullptr;
        first.count = words_;
      }
      changed = 2;
    }
    for (uint32_t j = changed; j <= deepest_; ++j) {
      // Set again on each pass, because And nulls positions when it keeps the plain form, and a
      // later packed result at this level needs the room back.
      prefix_[j].positions = scratch_.positions.data() + size_t(j) * words_;
      prefix_[j].words = scratch_.words.data() + size_t(j) * words_;
      And(prefix_[j - 1], bitsets_.Of(walk.Item(j)), words_, prefix_[j],
          scratch_.dense.data() + size_t(j) * words_);
    }
  }
  const Prefix& Deepest() const { return prefix_[deepest_]; }

 private:
  const TransactionBitsets& bitsets_;
  const size_t words_;
  std::vector<Prefix> prefix_;
  Scratch& scratch_;
  const uint32_t deepest_;
};

// A candidate is its parent's itemset plus one item, so its support is the number of bits common
// to the parent's set and that item's bitset. The parent's set is built once and used for all its
// candidates.
__attribute__((always_inline)) inline void CountLevelBody(ItemsetTrie& trie, uint32_t k,
                                                          const TransactionBitsets& bitsets,
                                                          Scratch& scratch) {
  const uint32_t parentLevel = k - 1;
  PathSets path(bitsets, parentLevel, scratch);
  TrieLevelWalk walk(trie, parentLevel);
  const TrieNode* parents = trie.LevelNodes(parentLevel);
  TrieNode* candidates = trie.LevelNodes(k);
  const size_t parentCount = trie.LevelSize(parentLevel);
  for (size_t parent = 0; parent < parentCount; ++parent) {
    const size_t begin = parents[parent].firstChild;
    // For the last parent this reads the node after it, so the level must end with an extra node
    // whose firstChild closes the last run.
    const size_t end = parents[parent + 1].firstChild;
    // Skipped before MoveTo as well as Update: the two must advance together, since the level
    // MoveTo returns is relative to its own previous position.
    if (begin == end) continue;
    path.Update(walk, walk.MoveTo(parent));
    const Prefix& base = path.Deepest();
    for (size_t c = begin; c < end; ++c) {
      // Assigned, not added, so counting a level again gives the same result. Repeated
      // transactions have a bit each, so no weighting is needed.
      candidates[c].counter = static_cast<uint32_t>(AndCount(base, bitsets.Of(candidates[c].item)));
    }
  }
}

// May run only on a processor with the popcount instruction; CountLevelByBitsets checks that
// before calling it.
__attribute__((target("popcnt"))) void CountLevelPopcnt(ItemsetTrie& trie, uint32_t k,
                                                        const TransactionBitsets& bitsets,
                                                        Scratch& scratch) {
  CountLevelBody(trie, k, bitsets, scratch);
}

void CountLevelPlain(ItemsetTrie& trie, uint32_t k, const TransactionBitsets& bitsets,
                     Scratch& scratch) {
  CountLevelBody(trie, k, bitsets, scratch);
}

// Charges all three arrays before sizing them. If the budget refuses one, the earlier ones are
// already charged, and ReleaseScratch is what gives them back.
void ReserveScratch(Scratch& scratch, size_t size, MiningMemoryBudget* budget, uint32_t level) {
  ReserveCharged(scratch.positions, size, budget, level);
  ReserveCharged(scratch.words, size, budget, level);
  ReserveCharged(scratch.dense, size, budget, level);
  scratch.positions.resize(size);
  scratch.words.resize(size);
  scratch.dense.resize(size);
}

void ReleaseScratch(Scratch& scratch, MiningMemoryBudget* budget) {
  ReleaseCharged(scratch.positions, budget);
  ReleaseCharged(scratch.words, budget);
  ReleaseCharged(scratch.dense, budget);
}

// The children's bitsets packed onto the transactions of their parent P:
// bit b of a packed set is the b-th transaction of P.
struct PackedChildren {
  // For words of P holding 3, 5 and 2 transactions the offsets are 0, 3 and 8.
  std::vector<uint32_t> offsets;  // per word of P's set: where its bits start
  std::vector<uint64_t> words;    // child i at [i * stride, (i + 1) * stride)
  size_t stride = 0;
};

// Keeps the item's bits at P's transactions and closes the gaps. With mask 10110 (transactions 1,
// 2 and 4) and item word 10010, the packed bits are 101: the first and third of P's transactions
// hold the item. Each piece goes to its word's offset, which is the same for all siblings, so
// packed sets line up bit for bit.
template <class Extractor>
__attribute__((always_inline)) inline void Pack(const Prefix& base, const uint64_t* item,
                                                const uint32_t* offsets, uint64_t* out,
                                                size_t stride) {
  // The buffer is reused from parent to parent, so the previous sets are cleared first.
  for (size_t w = 0; w < stride; ++w) out[w] = 0;
  for (size_t i = 0; i < base.count; ++i) {
    const uint64_t mask = base.positions == nullptr ? base.dense[i] : base.words[i];
    const size_t position = base.positions == nullptr ? i : base.positions[i];
    PlaceBits(out, offsets[i], Extractor::Extract(item[position], mask),
              static_cast<uint32_t>(__builtin_popcountll(mask)));
  }
}

// Joins each pair of siblings p < q under a parent P into the itemset P + p + q. Its support is
// the popcount of the two packed sets' intersection, so no candidate is stored before its support
// is known. The gain comes from short sets: if P has 100 transactions, each pair reads 2 words,
// however many transactions the run has.
template <class Extractor>
__attribute__((always_inline)) inline void GrowLevelBody(ItemsetTrie& trie, uint32_t k,
                                                         const TransactionBitsets& bitsets,
                                                         double threshold, Scratch& scratch,
                                                         PackedChildren& packed,
                                                         MiningMemoryBudget* budget,
                                                         SupportHistogram* countOnly,
                                                         uint64_t& found) {
  const uint32_t parentLevel = k - 1;
  PathSets path(bitsets, parentLevel, scratch);
  TrieLevelWalk walk(trie, parentLevel);
  const TrieNode* parents = trie.LevelNodes(parentLevel);
  const TrieNode* children = trie.LevelNodes(k);
  const size_t parentCount = trie.LevelSize(parentLevel);
  for (size_t parent = 0; parent < parentCount; ++parent) {
    const size_t begin = parents[parent].firstChild;
    const size_t end = parents[parent + 1].firstChild;
    // One child has no sibling to pair with. Its empty run must still be opened when building,
    // since the nodes of level k have to be given their children in order; when only counting, the
    // trie is left alone.
    if (end - begin < 2) {
      if (countOnly == nullptr) {
        for (size_t c = begin; c < end; ++c) trie.BeginChildren(c);
      }
      continue;
    }
    path.Update(walk, walk.MoveTo(parent));
    const Prefix& base = path.Deepest();
    // The running total of P's bits gives each word's offset and, at the end, P's support, which
    // sets the packed length.
    uint32_t bits = 0;
    for (size_t i = 0; i < base.count; ++i) {
      packed.offsets[i] = bits;
      bits += static_cast<uint32_t>(
          __builtin_popcountll(base.positions == nullptr ? base.dense[i] : base.words[i]));
    }
    const size_t stride = (size_t(bits) + 63) / 64;
    const size_t needed = (end - begin) * stride;
    // Grows only when a parent needs more than any before it. Sizing to the full capacity lets
    // later parents use all the room already charged.
    if (packed.words.size() < needed) {
      ReserveCharged(packed.words, needed, budget, k + 1);
      packed.words.resize(packed.words.capacity());
    }
    // Taken after the growth above, which may move the storage.
    uint64_t* const sets = packed.words.data();
    for (size_t c = begin; c < end; ++c) {
      Pack<Extractor>(base, bitsets.Of(children[c].item), packed.offsets.data(),
                      sets + (c - begin) * stride, stride);
    }
    // Taking p and then q in sibling order appends the new nodes in the trie's lexicographic
    // order.
    for (size_t p = begin; p < end; ++p) {
      if (countOnly == nullptr) trie.BeginChildren(p);
      const uint64_t* left = sets + (p - begin) * stride;
      for (size_t q = p + 1; q < end; ++q) {
        const uint64_t support = AndPopcount(left, sets + (q - begin) * stride, stride);
        // A support equal to the threshold is kept.
        if (static_cast<double>(support) < threshold) continue;
        ++found;
        if (countOnly == nullptr) {
          trie.Append(children[q].item, static_cast<uint32_t>(support));
        } else {
          countOnly->Add(static_cast<uint32_t>(support));
        }
      }
    }
  }
}

// Reached only when HasBitExtraction() holds; GrowLevelPlain gives the same results with the
// software extraction.
__attribute__((target("popcnt"))) void GrowLevelHard(ItemsetTrie& trie, uint32_t k,
                                                          const TransactionBitsets& bitsets,
                                                          double threshold, Scratch& scratch,
                                                          PackedChildren& packed,
                                                          MiningMemoryBudget* budget,
                                                          SupportHistogram* countOnly,
                                                          uint64_t& found) {
  GrowLevelBody<HardBitExtract>(trie, k, bitsets, threshold, scratch, packed, budget, countOnly,
                                found);
}

void GrowLevelPlain(ItemsetTrie& trie, uint32_t k, const TransactionBitsets& bitsets,
                    double threshold, Scratch& scratch, PackedChildren& packed,
                    MiningMemoryBudget* budget, SupportHistogram* countOnly, uint64_t& found) {
  GrowLevelBody<SoftBitExtract>(trie, k, bitsets, threshold, scratch, packed, budget, countOnly,
                                found);
}

}  // namespace

// The plain bitsets only, without the lists of MakeSparseLists. For 1,000,000 transactions and 200
// items: 15,625 words per item, 25,000,000 bytes in all.
uint64_t TransactionBitsets::BytesFor(const TransactionMultiset& transactions, size_t items) {
  return WordsFor(transactions) * items * sizeof(uint64_t);
}

// Lays the items' bitsets one after another, item i starting at word i * words_. An entry takes as
// many consecutive bits as its multiplicity: entries of multiplicity 2 and 3 get bits 0 to 1 and 2
// to 4. A plain popcount is therefore already a weighted support.
TransactionBitsets::TransactionBitsets(const TransactionMultiset& transactions, size_t items,
                                       MiningMemoryBudget* budget, uint32_t level)
    : budget_(budget), words_(static_cast<size_t>(WordsFor(transactions))) {
  ReserveCharged(bits_, words_ * items, budget_, level);
  bits_.assign(words_ * items, 0);
  size_t bit = 0;
  transactions.ForEach([&](const uint32_t* codes, size_t length, uint32_t multiplicity) {
    for (uint32_t m = multiplicity; m > 0; --m, ++bit) {
      const uint64_t mask = uint64_t{1} << (bit % 64);
      const size_t word = bit / 64;
      for (size_t p = 0; p < length; ++p) bits_[size_t(codes[p]) * words_ + word] |= mask;
    }
  });
  items_ = items;
}

// Runs once; later calls return at the first line, because sparseStart_ then has at least one
// element. The first pass finds where each item's list starts and the second fills the lists.
void TransactionBitsets::MakeSparseLists(uint32_t level) {
  if (!sparseStart_.empty()) return;
  const size_t items = items_;
  // The nonzero words of the items whose bitsets are mostly 0 (an empty
  // item keeps no list and reads as plain words).
  ReserveCharged(sparseStart_, items + 1, budget_, level);
  sparseStart_.assign(items + 1, 0);
  size_t total = 0;
  for (size_t item = 0; item < items; ++item) {
    size_t nonzero = 0;
    for (size_t w = 0; w < words_; ++w) nonzero += bits_[item * words_ + w] != 0;
    // The same three-quarters limit as in And. An item over it adds nothing, so its start equals
    // the next one, which marks it as having no list: lists of 10, none and 5 words give starts 0,
    // 10, 10, 15.
    if (nonzero * 4 <= words_ * 3) total += nonzero;
    sparseStart_[item + 1] = total;
  }
  // The first pass gave the exact totals, so the appends below fit in the room reserved here.
  ReserveCharged(sparsePositions_, total, budget_, level);
  ReserveCharged(sparseWords_, total, budget_, level);
  for (size_t item = 0; item < items; ++item) {
    if (sparseStart_[item + 1] == sparseStart_[item]) continue;
    for (size_t w = 0; w < words_; ++w) {
      const uint64_t word = bits_[item * words_ + w];
      if (word == 0) continue;
      sparsePositions_.push_back(static_cast<uint32_t>(w));
      sparseWords_.push_back(word);
    }
  }
}

TransactionBitsets::~TransactionBitsets() {
  ReleaseCharged(bits_, budget_);
  ReleaseCharged(sparseStart_, budget_);
  ReleaseCharged(sparsePositions_, budget_);
  ReleaseCharged(sparseWords_, budget_);
}

// Sets the counter of each level-k candidate and leaves pruning to the caller. Level k must
// already hold its candidates, and level k - 1 their runs.
void CountLevelByBitsets(ItemsetTrie& trie, uint32_t k, TransactionBitsets& bitsets,
                         MiningMemoryBudget* budget) {
  bitsets.MakeSparseLists(k);
  Scratch scratch;
  // k slices, for level numbers 0 to k - 1: the path ends at the candidates' parents.
  ReserveScratch(scratch, size_t(k) * bitsets.Words(), budget, k);
  if (__builtin_cpu_supports("popcnt")) {
    CountLevelPopcnt(trie, k, bitsets, scratch);
  } else {
    CountLevelPlain(trie, k, bitsets, scratch);
  }
  ReleaseScratch(scratch, budget);
}

// Has two modes. Without countOnly it opens level k + 1, appends the frequent itemsets and returns
// the closed level's size. With countOnly it leaves the trie unchanged, adds each frequent support
// to the histogram and returns how many there were. Both need k >= 2, as the pairs are joined
// under a parent at level k - 1.
uint64_t GrowLevelBySiblingPairs(ItemsetTrie& trie, uint32_t k, TransactionBitsets& bitsets,
                                 double threshold, MiningMemoryBudget* budget, size_t expected,
                                 SupportHistogram* countOnly) {
  bitsets.MakeSparseLists(k + 1);
  Scratch scratch;
  PackedChildren packed;
  // Released on every way out: a full budget ends the level with a throw.
  struct Release {
    Scratch& scratch;
    PackedChildren& packed;
    MiningMemoryBudget* budget;
    ~Release() {
      ReleaseScratch(scratch, budget);
      ReleaseCharged(packed.offsets, budget);
      ReleaseCharged(packed.words, budget);
    }
  } release{scratch, packed, budget};
  ReserveScratch(scratch, size_t(k) * bitsets.Words(), budget, k + 1);
  // One offset for each word of P's set, which has at most Words() of them in either form.
  ReserveCharged(packed.offsets, bitsets.Words(), budget, k + 1);
  packed.offsets.resize(bitsets.Words());
  // Must come before the growing, whose BeginChildren and Append calls write to the open level.
  if (countOnly == nullptr) trie.OpenLevel(expected, k + 1);
  uint64_t found = 0;
  if (HasBitExtraction()) {
    GrowLevelHard(trie, k, bitsets, threshold, scratch, packed, budget, countOnly, found);
  } else {
    GrowLevelPlain(trie, k, bitsets, threshold, scratch, packed, budget, countOnly, found);
  }
  if (countOnly != nullptr) return found;
  const size_t size = trie.CloseLevel();
  // An empty level is not trimmed, and the caller gets 0.
  if (size > 0) trie.TrimLastLevel();
  return size;
}
