// For the tests of what a FrequentItemsetList holds: every itemset as a
// reader gives it (items, leading items shared with the one before,
// support), so that two lists compare as stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "itemsets/gateway/frequent_itemset_list.h"

inline std::vector<std::tuple<std::vector<uint32_t>, size_t, int32_t>> ReadShapes(
    const FrequentItemsetList& list) {
  std::vector<std::tuple<std::vector<uint32_t>, size_t, int32_t>> out;
  FrequentItemsetList::Reader reader(list);
  while (reader.Next()) {
    out.emplace_back(std::vector<uint32_t>(reader.Items(), reader.Items() + reader.Size()),
                     reader.Shared(), reader.Support());
  }
  return out;
}
