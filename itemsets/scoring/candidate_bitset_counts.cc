/*
 * Finds the support of each candidate itemset by ANDing its items' transaction bitsets and
 * weighing the surviving bits by multiplicity. CandidateBitsetsPay estimates memory and work, so
 * that a caller can decide beforehand; CountCandidatesByBitsets does not check it. The latter
 * builds the bitsets once with MakeBitsets, then CountAll goes through the candidates in order,
 * reusing the ANDs of the items a candidate shares with the one before.
 */
#include "itemsets/scoring/candidate_bitset_counts.h"

#include <algorithm>

namespace {

// Word operations a level may take (about 20 ms), and the words the bit
// sets may hold (32 MiB).
constexpr uint64_t kMostWork = uint64_t{1} << 25;
constexpr uint64_t kMostWords = uint64_t{1} << 22;

// The bits needed for the largest multiplicity: 5 gives 3 planes. Starting from 1 gives at least
// one plane even for an empty view, and the test against 32 keeps the shift below the type's
// width.
uint32_t PlaneCount(const DistinctTransactionsView& transactions) {
  uint32_t largest = 1;
  for (size_t e = 0; e < transactions.size; ++e) {
    largest = std::max(largest, transactions.multiplicities[e]);
  }
  uint32_t planes = 0;
  while (planes < 32 && (largest >> planes) != 0) ++planes;
  return planes;
}

// Bit e % 64 of word e / 64 stands for distinct transaction e in items and planes alike, so the
// two can be ANDed directly. Bits past the last transaction stay 0 and never reach a popcount.
struct Bitsets {
  size_t words = 0;
  std::vector<uint64_t> items;   // item i: words [i * words, (i + 1) * words)
  std::vector<uint64_t> planes;  // plane b: bit e set when multiplicity e has bit b
  uint32_t planeCount = 0;
};

Bitsets MakeBitsets(const DistinctTransactionsView& transactions, uint32_t itemCount) {
  Bitsets bits;
  bits.words = (transactions.size + 63) / 64;
  bits.planeCount = PlaneCount(transactions);
  bits.items.assign(bits.words * itemCount, 0);
  bits.planes.assign(bits.words * bits.planeCount, 0);
  for (size_t e = 0; e < transactions.size; ++e) {
    const uint64_t bit = uint64_t{1} << (e % 64);
    // Each code must be below itemCount, as it picks the row to write. A code repeated within a
    // transaction sets the same bit again and changes nothing.
    for (size_t p = transactions.begins[e]; p < transactions.begins[e + 1]; ++p) {
      bits.items[transactions.codes[p] * bits.words + e / 64] |= bit;
    }
    for (uint32_t b = 0; b < bits.planeCount; ++b) {
      if ((transactions.multiplicities[e] >> b) & 1) bits.planes[b * bits.words + e / 64] |= bit;
    }
  }
  return bits;
}

// Kept inline so that each caller below compiles it for its own processor
// features (the popcount instruction or not).
__attribute__((always_inline)) inline void CountAll(const Bitsets& bits, uint32_t k,
                                                    const std::vector<uint32_t>& candidates,
                                                    std::vector<uint64_t>& counts) {
  // Candidates lie end to end, k codes each. k must be at least 2, since the final AND reads
  // prefix k - 2.
  const size_t words = bits.words;
  // prefix[d]: the AND of the current candidate's items 0..d (d < k - 1).
  std::vector<uint64_t> prefix(words * (k - 1));
  std::vector<uint64_t> last(words);
  const size_t count = candidates.size() / k;
  for (size_t c = 0; c < count; ++c) {
    const uint32_t* items = candidates.data() + c * k;
    // The prefix ANDs the candidate before already holds.
    uint32_t same = 0;
    // For k = 3, {1, 4, 9} after {1, 4, 7} keeps both prefixes, while {1, 5, 9} after that keeps
    // only the one for item 1. Sorted candidates share the most, but any order counts correctly,
    // because only equal leading items are reused.
    if (c > 0) {
      const uint32_t* before = items - k;
      while (same < k - 1 && before[same] == items[same]) ++same;
    }
    for (uint32_t d = same; d + 1 < k; ++d) {
      const uint64_t* item = bits.items.data() + size_t{items[d]} * words;
      uint64_t* into = prefix.data() + d * words;
      if (d == 0) {
        std::copy(item, item + words, into);
      } else {
        const uint64_t* from = into - words;
        for (size_t w = 0; w < words; ++w) into[w] = from[w] & item[w];
      }
    }
    const uint64_t* from = prefix.data() + size_t{k - 2} * words;
    const uint64_t* item = bits.items.data() + size_t{items[k - 1]} * words;
    // The full AND goes to its own buffer, leaving the prefixes intact for the next candidate.
    for (size_t w = 0; w < words; ++w) last[w] = from[w] & item[w];
    uint64_t sum = 0;
    // Popcounts of the planes, weighted by 2^b, add up the multiplicities. If transactions of
    // multiplicity 5 and 2 remain, planes 0, 1 and 2 have one bit each: 1 + 2 + 4 = 7.
    for (uint32_t b = 0; b < bits.planeCount; ++b) {
      const uint64_t* plane = bits.planes.data() + b * words;
      uint64_t ones = 0;
      for (size_t w = 0; w < words; ++w) ones += __builtin_popcountll(last[w] & plane[w]);
      sum += ones << b;
    }
    counts[c] = sum;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// May run only after the processor check in CountCandidatesByBitsets.
__attribute__((target("popcnt"))) void CountAllPopcnt(const Bitsets& bits, uint32_t k,
                                                      const std::vector<uint32_t>& candidates,
                                                      std::vector<uint64_t>& counts) {
  CountAll(bits, k, candidates, counts);
}
#endif

void CountAllPlain(const Bitsets& bits, uint32_t k, const std::vector<uint32_t>& candidates,
                   std::vector<uint64_t>& counts) {
  CountAll(bits, k, candidates, counts);
}

}  // namespace

bool CandidateBitsetsPay(const DistinctTransactionsView& transactions, uint32_t itemCount,
                         uint32_t k, size_t candidates) {
  const uint64_t words = (transactions.size + 63) / 64;
  const uint64_t planes = PlaneCount(transactions);
  // The k covers CountAll's k - 1 prefixes and its last AND. The work term allows each candidate
  // one rebuilt prefix, the last AND and one pass per plane. 100000 transactions of multiplicity 1
  // make 1563 words, so 4689 operations per candidate and at most 7155 candidates.
  return words * (uint64_t{itemCount} + k + planes) <= kMostWords &&
         candidates * words * (planes + 2) <= kMostWork;
}

std::vector<uint64_t> CountCandidatesByBitsets(const DistinctTransactionsView& transactions,
                                               uint32_t itemCount, uint32_t k,
                                               const std::vector<uint32_t>& candidates) {
  std::vector<uint64_t> counts(candidates.size() / k, 0);
  // Without transactions each support is 0, which the vector already holds.
  if (counts.empty() || transactions.size == 0) return counts;
  const Bitsets bits = MakeBitsets(transactions, itemCount);
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("popcnt")) {
    CountAllPopcnt(bits, k, candidates, counts);
    return counts;
  }
#endif
  CountAllPlain(bits, k, candidates, counts);
  return counts;
}
