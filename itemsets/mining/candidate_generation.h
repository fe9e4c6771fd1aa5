// The two level steps of the Apriori method that reshape the ItemsetTrie:
// candidate generation (join of sibling k-itemsets, downward-closure test)
// and pruning of the counted candidates. The root's depth grows in a
// generation step exactly when a candidate was added (for k = 1: when there
// is a frequent item); the miner stops when it does not.
//
// Level 2 takes its own path: the pair step only raises the depth, and the
// pairs are counted row by row (pair_counting.h), which keeps just the pairs
// that reach the threshold, so pruning has nothing left to do there.
#pragma once

#include <cstdint>

#include "itemsets/mining/item_set.h"
#include "itemsets/mining/itemset_trie.h"

// What a generation step made, for choosing how to count the level.
struct CandidateStats {
  uint64_t candidates = 0;
  // Nodes that received candidates (the parents of the new level's runs).
  uint64_t parents = 0;
  // Sum over the candidates of the smaller support of the two joined
  // itemsets: an upper bound of the level's total support.
  uint64_t supportBound = 0;
  // Sum over the candidates of their parent's support, and over the
  // parents of their own parent's: bounds of the transaction-set sizes that
  // counting by intersection reads.
  uint64_t parentSupport = 0;
  uint64_t grandparentSupport = 0;
};

// Appends the (k+1)-item candidates with counter 0 as a new level, once the
// k-itemsets are final; for k = 1 only raises the depth to 2 (when there is
// a frequent item). Does nothing when the trie holds no k-itemset (root
// depth != k). A candidate joins two k-itemsets that share their first
// k - 1 items, and is kept when every other k-subset is frequent too.
// `expected`, when not 0, is the number of candidates the level will hold
// (CountCandidates), so that it is made in one block. REQUIRES: k >= 1.
CandidateStats GenerateCandidates(ItemsetTrie& trie, uint32_t k, uint64_t expected = 0);

// Appends to the open last level the (k+1)-item candidates under the
// (k-1)-itemsets [firstParent, endParent) only (as GenerateCandidates
// does for all of them), starting the runs of their children. For making a
// level in blocks (scan_counting.h). REQUIRES: k >= 2, level k + 1 open.
CandidateStats AppendCandidatesOf(ItemsetTrie& trie, uint32_t k, size_t firstParent,
                                  size_t endParent);

// The number of (k+1)-item candidates GenerateCandidates would append,
// found by the same join without appending anything: no memory for them is
// needed. 0 where GenerateCandidates would append nothing. REQUIRES: k >= 2.
uint64_t CountCandidates(ItemsetTrie& trie, uint32_t k);

// An upper bound of that number, in one pass over the parents: every pair of
// children of a (k-1)-itemset. REQUIRES: k >= 2.
uint64_t CandidateBound(const ItemsetTrie& trie, uint32_t k);

// A lower bound of the number of frequent (k+1)-itemsets, from the
// supports alone: two children p, q of a (k-1)-itemset P share at least
// s(P + p) + s(P + q) - s(P) transactions, so the pairs where that reaches
// the threshold are frequent for sure. Stops counting once past `enough`.
// REQUIRES: k >= 2.
uint64_t SurelyFrequentPairs(const ItemsetTrie& trie, uint32_t k, double threshold,
                             uint64_t enough);

// The downward-closure test as a plain look-up: every subset one item
// smaller, other than the two that drop one of the two largest items, is
// in the trie. Candidates of fewer than 3 items pass. The generation step
// reaches the same answers by shared look-ups.
bool AllSubsetsFrequent(const ItemsetTrie& trie, const ItemSet& candidate);

// Removes the counted k-item candidates whose counter is below the
// threshold; the depth falls back to k - 1 when none is left. For k = 2
// there is nothing to remove (see above). REQUIRES: k >= 2, the threshold a
// whole number >= 1.
void PruneInfrequent(ItemsetTrie& trie, double threshold, uint32_t k);
