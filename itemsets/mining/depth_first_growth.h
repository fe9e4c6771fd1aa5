// Growing every level from 3 on at once, depth first (Eclat over bit sets):
// the children of a k-itemset X are its frequent extensions X + {q}, one
// for each later sibling q whose pair with X reaches the threshold. Each
// class (the children of one itemset) holds its members' transaction sets
// packed onto the transactions of their parent alone, so a pair is one AND
// and popcount over the parent's support in bits, and a member's own class
// is packed from those words, never from the whole store again. A member
// that every transaction of its class holds (a perfect extension) costs no
// AND at all: its pairs' supports are the other members' own.
//
// Visiting the itemsets depth first in lexicographic order visits each
// level's nodes in the order of the level, so every level is appended in
// its final order, each node's children one run after the nodes before:
// the trie comes out as the level-wise miner makes it (candidate
// generation, counting and pruning keep exactly the frequent itemsets),
// without a candidate ever being made.
#pragma once

#include <cstdint>

#include "core/interruption.h"
#include "itemsets/mining/itemset_trie.h"
#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/mining/transaction_multiset.h"
#include "itemsets/mining/vertical_counting.h"

// Appends levels 3 and on (every frequent itemset of 3 items or more) and
// returns the trie's level count. `budget` is charged at the level that
// grows; past it MiningMemoryExhausted leaves the trie with its levels 1
// and 2 only. The interruption is asked once per frequent item.
//
// On `threads` > 1 the subtrees of the level-2 nodes grow on worker
// threads, each into its own levels (charged to the same budget), laid end
// to end in order after: the trie is the one thread's. Where the threads'
// levels pass the budget, the growth is redone on one thread, so that
// whether it fits does not depend on the thread count. Only the calling
// thread asks the interruption (once per level-2 node it takes).
// REQUIRES: trie.LevelCount() == 2; the bitsets cover every item.
uint32_t GrowLevelsDepthFirst(ItemsetTrie& trie, const TransactionBitsets& bitsets,
                              double threshold, MiningMemoryBudget* budget,
                              Interruption* interruption, int threads = 1);

// The same growth for sparse data, its first classes made from the stored
// transactions (item_buckets.h) instead of whole bitsets per item, which
// there take many times the store; on one thread.
// REQUIRES: trie.LevelCount() == 2; the codes of `transactions` are below
// the trie's level-1 size.
uint32_t GrowLevelsDepthFirst(ItemsetTrie& trie, const TransactionMultiset& transactions,
                              double threshold, MiningMemoryBudget* budget,
                              Interruption* interruption);
