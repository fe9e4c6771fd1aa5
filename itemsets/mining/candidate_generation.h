// The two level steps of the Apriori method that reshape the ItemsetTrie:
// candidate generation (join of sibling k-itemsets, downward-closure test)
// and pruning of the counted candidates. Level 2 goes through the trie's
// pair table: generation sets it up, pruning turns the frequent pairs into
// nodes and releases it. The root's depth grows in a generation step
// exactly when a candidate was added (for k = 1: when there is a frequent
// item); the miner stops when it does not.
#pragma once

#include <cstdint>
#include <vector>

#include "itemsets/mining/item_set.h"
#include "itemsets/mining/itemset_trie.h"

// Appends the (k+1)-item candidates with counter 0, once the k-itemsets are
// final; for k = 1 sets up the pair table. Does nothing when the trie holds
// no k-itemset (root depth != k). REQUIRES: k >= 1.
void GenerateCandidates(ItemsetTrie& trie, uint32_t k);

// The k = 1 step: with n >= 1 root children, sets the root's depth to 2 and
// sizes the pair table for n items, all counters 0.
void BuildPairTable(ItemsetTrie& trie);

// The recursive part of the k >= 2 step. `node` spells `prefix`; r levels
// further down lie the nodes whose children are joined. `scratch` is reused
// storage for the accepted items of one join.
void ExtendBelow(ItemsetTrie& trie, TrieNode& node, uint32_t r, ItemSet& prefix,
                 std::vector<uint32_t>& scratch);

// Downward closure of a candidate made by joining two siblings: every
// subset one item smaller, other than the two that drop one of the two
// largest items, must be in the trie. Candidates of fewer than 3 items pass.
bool AllSubsetsFrequent(const ItemsetTrie& trie, const ItemSet& candidate);

// Removes the counted k-item candidates whose counter is below the
// threshold. REQUIRES: k >= 2, the threshold a whole number >= 1.
void PruneInfrequent(ItemsetTrie& trie, double threshold, uint32_t k);

// The k = 2 step: every pair of the table whose count reaches the threshold
// becomes a child of its first item's node; the table is released.
void PrunePairs(ItemsetTrie& trie, double threshold);

// The recursive part of the k >= 3 step on the candidates r levels below
// `node`; recomputes the depths on the way back.
void PruneBelow(TrieNode& node, double threshold, uint32_t r);
