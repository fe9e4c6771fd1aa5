// CandidateBitsetCounts: a level's candidate counts over distinct
// transactions by bit sets: for each item one bit per distinct transaction
// that holds it, the multiplicities split into bit planes, so that a
// candidate's count is sum over b of 2^b * popcount(its items' AND & plane
// b), the AND of its prefix kept from the candidate before (the candidates
// come in lexicographic order). Integer sums: the trie scan's very counts,
// at a cost of a few words per candidate per 64 distinct transactions,
// whatever the transactions' lengths (a dense table's long transactions
// make the trie scan walk many subsets of each).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Distinct transactions (ascending codes each) with their multiplicities.
struct DistinctTransactionsView {
  const uint32_t* codes = nullptr;
  const size_t* begins = nullptr;  // entry e spans codes[begins[e] .. begins[e + 1])
  const uint32_t* multiplicities = nullptr;
  size_t size = 0;
};

// Whether the bit sets are used: their work and memory kept small (past
// that, a sparse table's trie scan may well be the cheaper).
bool CandidateBitsetsPay(const DistinctTransactionsView& transactions, uint32_t itemCount,
                         uint32_t k, size_t candidates);

// REQUIRES: `candidates` holds k ascending codes below itemCount each, in
// lexicographic order; k >= 2.
std::vector<uint64_t> CountCandidatesByBitsets(const DistinctTransactionsView& transactions,
                                               uint32_t itemCount, uint32_t k,
                                               const std::vector<uint32_t>& candidates);
