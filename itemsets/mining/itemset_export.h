// Hands the contents of a finished ItemsetTrie to the provider: a report
// skeleton (level headings, the support of the empty itemset) through
// Report, and every frequent itemset of size 1 or more with its support
// through AddFrequentItemset. Levels ascend; within a level the itemsets
// come in lexicographic order of their item codes (the order of the trie's
// level arrays). The trie is not changed.
#pragma once

#include "itemsets/gateway/apriori_data_provider.h"
#include "itemsets/mining/itemset_trie.h"

void ExportFrequentItemsets(const ItemsetTrie& trie, IAprioriDataProvider& provider);
