// Level 2 of the Apriori method: the support of every pair of frequent
// items over the stored transactions. Counted one first item at a time
// (one row of counters, reused), over the transactions that hold that item,
// so that memory follows the items and the transactions, not the n^2 / 2
// pairs; or, for few items on dense data, into one small table of every
// pair, each entry's pairs added in one sweep. Only the pairs that reach
// the threshold become trie nodes.
#pragma once

#include "itemsets/mining/itemset_trie.h"
#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/mining/transaction_multiset.h"

// Appends level 2 to the trie: under each frequent item i, in order, every
// j > i whose pair {i, j} occurs in at least `threshold` transactions
// (multiplicities counted), ascending, with that count as its counter. An
// empty level is dropped; the depth is left alone. REQUIRES: the trie has
// exactly level 1; the codes of `transactions` are below its size.
//
// Where the items are few enough for a table of every pair, the entries
// are counted into it, split over up to `threads` workers, each given at
// least `codesPerWorker` codes and a table of its own; the counts are the
// same on any thread count.
constexpr uint64_t kPairCodesPerWorker = uint64_t{1} << 15;
void CountFrequentPairs(ItemsetTrie& trie, const TransactionMultiset& transactions,
                        double threshold, MiningMemoryBudget* budget, int threads = 1,
                        uint64_t codesPerWorker = kPairCodesPerWorker);
