// Hands the contents of a finished ItemsetTrie to the provider: a report
// skeleton (level headings, the support of the empty itemset) through
// Report, and every frequent itemset of size 1 or more with its support
// through AddFrequentItemset. Levels ascend; within a level the itemsets
// come in lexicographic order of their item codes. The trie is not changed.
#pragma once

#include <cstdint>

#include "itemsets/gateway/apriori_data_provider.h"
#include "itemsets/mining/item_set.h"
#include "itemsets/mining/itemset_trie.h"

void ExportFrequentItemsets(const ItemsetTrie& trie, IAprioriDataProvider& provider);

// Hands over every itemset r levels below `node`, which spells `prefix`.
// The prefix is restored on return.
void ExportLevel(IAprioriDataProvider& provider, const TrieNode& node, uint32_t r, ItemSet& prefix);
