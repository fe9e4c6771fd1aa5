#include "itemsets/mining/vertical_counting.h"

namespace {

uint64_t WordsFor(const TransactionMultiset& transactions) {
  return (transactions.TotalMultiplicity() + 63) / 64;
}

// The transaction set of one itemset on the walk's path. Level 1 is the
// item's own bitset; deeper ones keep only their nonzero words with their
// positions (deep itemsets are rare, so most words are 0) unless most are
// nonzero, when the plain words are cheaper to read.
struct Prefix {
  const uint64_t* dense = nullptr;  // all words, or null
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
    if (nonzero * 4 > totalWords * 3) {
      out.dense = denseStore;
      out.positions = nullptr;
      out.count = totalWords;
      return;
    }
    size_t kept = 0;
    for (size_t w = 0; w < totalWords; ++w) {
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
  for (size_t i = 0; i < from.count; ++i) {
    const uint64_t word = from.words[i] & item[from.positions[i]];
    out.positions[kept] = from.positions[i];
    out.words[kept] = word;
    kept += word != 0;
  }
  out.dense = nullptr;
  out.count = kept;
}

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

struct Scratch {
  std::vector<uint32_t> positions;  // per level, `words` entries each
  std::vector<uint64_t> words;
  std::vector<uint64_t> dense;
};

__attribute__((always_inline)) inline void CountLevelBody(ItemsetTrie& trie, uint32_t k,
                                                          const TransactionBitsets& bitsets,
                                                          Scratch& scratch) {
  const size_t words = bitsets.Words();
  const uint32_t parentLevel = k - 1;
  std::vector<Prefix> prefix(k);
  for (uint32_t j = 2; j < k; ++j) {
    prefix[j].positions = scratch.positions.data() + size_t(j) * words;
    prefix[j].words = scratch.words.data() + size_t(j) * words;
  }
  uint32_t* const positionsAt = scratch.positions.data();
  uint64_t* const wordsAt = scratch.words.data();
  TrieLevelWalk walk(trie, parentLevel);
  const TrieNode* parents = trie.LevelNodes(parentLevel);
  TrieNode* candidates = trie.LevelNodes(k);
  const size_t parentCount = trie.LevelSize(parentLevel);
  for (size_t parent = 0; parent < parentCount; ++parent) {
    const size_t begin = parents[parent].firstChild;
    const size_t end = parents[parent + 1].firstChild;
    if (begin == end) continue;
    uint32_t changed = walk.MoveTo(parent);
    if (changed == 1) {
      const uint32_t item = walk.Item(1);
      const size_t sparse = bitsets.SparseCount(item);
      if (sparse > 0) {
        prefix[1].dense = nullptr;
        prefix[1].positions = const_cast<uint32_t*>(bitsets.SparsePositions(item));
        prefix[1].words = const_cast<uint64_t*>(bitsets.SparseWords(item));
        prefix[1].count = sparse;
      } else {
        prefix[1].dense = bitsets.Of(item);
        prefix[1].positions = nullptr;
        prefix[1].count = words;
      }
      changed = 2;
    }
    for (uint32_t j = changed; j <= parentLevel; ++j) {
      prefix[j].positions = positionsAt + size_t(j) * words;
      prefix[j].words = wordsAt + size_t(j) * words;
      And(prefix[j - 1], bitsets.Of(walk.Item(j)), words, prefix[j],
          scratch.dense.data() + size_t(j) * words);
    }
    const Prefix& base = prefix[parentLevel];
    for (size_t c = begin; c < end; ++c) {
      candidates[c].counter = static_cast<uint32_t>(AndCount(base, bitsets.Of(candidates[c].item)));
    }
  }
}

__attribute__((target("popcnt"))) void CountLevelPopcnt(ItemsetTrie& trie, uint32_t k,
                                                        const TransactionBitsets& bitsets,
                                                        Scratch& scratch) {
  CountLevelBody(trie, k, bitsets, scratch);
}

void CountLevelPlain(ItemsetTrie& trie, uint32_t k, const TransactionBitsets& bitsets,
                     Scratch& scratch) {
  CountLevelBody(trie, k, bitsets, scratch);
}

}  // namespace

uint64_t TransactionBitsets::BytesFor(const TransactionMultiset& transactions, size_t items) {
  return WordsFor(transactions) * items * sizeof(uint64_t);
}

TransactionBitsets::TransactionBitsets(const TransactionMultiset& transactions, size_t items,
                                       MiningMemoryBudget* budget, uint32_t level)
    : budget_(budget), words_(static_cast<size_t>(WordsFor(transactions))) {
  ReserveCharged(bits_, words_ * items, budget_, level);
  bits_.assign(words_ * items, 0);
  size_t bit = 0;
  for (size_t e = 0; e < transactions.Size(); ++e) {
    const uint32_t* codes = transactions.Codes(e);
    const size_t length = transactions.Length(e);
    for (uint32_t m = transactions.Multiplicity(e); m > 0; --m, ++bit) {
      const uint64_t mask = uint64_t{1} << (bit % 64);
      const size_t word = bit / 64;
      for (size_t p = 0; p < length; ++p) bits_[size_t(codes[p]) * words_ + word] |= mask;
    }
  }
  // The nonzero words of the items whose bitsets are mostly 0 (an empty
  // item keeps no list and reads as plain words).
  ReserveCharged(sparseStart_, items + 1, budget_, level);
  sparseStart_.assign(items + 1, 0);
  size_t total = 0;
  for (size_t item = 0; item < items; ++item) {
    size_t nonzero = 0;
    for (size_t w = 0; w < words_; ++w) nonzero += bits_[item * words_ + w] != 0;
    if (nonzero * 4 <= words_ * 3) total += nonzero;
    sparseStart_[item + 1] = total;
  }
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

void CountLevelByBitsets(ItemsetTrie& trie, uint32_t k, const TransactionBitsets& bitsets,
                         MiningMemoryBudget* budget) {
  Scratch scratch;
  const size_t size = size_t(k) * bitsets.Words();
  ReserveCharged(scratch.positions, size, budget, k);
  ReserveCharged(scratch.words, size, budget, k);
  ReserveCharged(scratch.dense, size, budget, k);
  scratch.positions.resize(size);
  scratch.words.resize(size);
  scratch.dense.resize(size);
  if (__builtin_cpu_supports("popcnt")) {
    CountLevelPopcnt(trie, k, bitsets, scratch);
  } else {
    CountLevelPlain(trie, k, bitsets, scratch);
  }
  ReleaseCharged(scratch.positions, budget);
  ReleaseCharged(scratch.words, budget);
  ReleaseCharged(scratch.dense, budget);
}
