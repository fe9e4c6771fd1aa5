// LearnedItemsets: what a Korvath fit keeps so that records it was not
// fitted on can be scored later (learned_itemset_scoring.h): the frequent
// itemsets in the order the scores add them (by size, then by the miner's
// item codes), each as its item values with its support, and the fit's
// record and attribute counts.
//
// The item codes are not stored, they follow from the order: the frequent
// items come first, as the itemsets of size 1, and the i-th of them has
// code i; every itemset lists its values in the order of their codes.
// Plain arrays, so that a door can hand them to its caller and back.
#pragma once

#include <cstdint>
#include <vector>

#include "core/table_view.h"

class TessarAprioriDataProvider;

struct LearnedItemsets {
  uint32_t records = 0;     // N of the fit: FPOF's terms are supports over N
  uint32_t attributes = 0;  // M of the fit: Otey counts subsets from C(M, t)
  std::vector<uint32_t> sizes;    // per itemset, its number of items
  std::vector<int32_t> supports;  // per itemset
  std::vector<uint32_t> items;    // the item values of every itemset, back to back
};

// The itemsets `provider` received from the miner, with the counts of the
// table it was mined from.
LearnedItemsets LearnItemsets(const TessarAprioriDataProvider& provider, const TableView& table);
