// Hands the contents of a finished ItemsetTrie to the provider: a report
// skeleton (level headings, the support of the empty itemset) through
// Report, and every frequent itemset of size 1 or more with its support
// through AddFrequentItemset(s). Levels ascend; within a level the itemsets
// come in lexicographic order of their item codes (the order of the trie's
// level arrays). The trie is not changed.
#pragma once

#include "itemsets/gateway/apriori_data_provider.h"
#include "itemsets/mining/itemset_trie.h"

// Where the provider has a list of its own (ListForPieces), the runs are
// stored in it straight from the trie's nodes; and where `threads` allows,
// a level's runs are split by ranges of their parents, each at least
// `perWorker` itemsets, over worker threads, the pieces joined in order, so
// the list holds what one thread gives. One thread, or a provider without
// such a list, takes the itemsets in order on the calling thread, and no
// thread is started.
constexpr uint64_t kExportItemsetsPerWorker = 16384;
void ExportFrequentItemsets(const ItemsetTrie& trie, IAprioriDataProvider& provider,
                            int threads = 1, uint64_t perWorker = kExportItemsetsPerWorker);
