// The counting a worker of a distributed FPOF or Otey run does over its
// block of rows, one round per level of the miner (count distribution):
//
//   level 1   CountBlockItems: how many of the block's rows hold each item
//             value, and how many rows hold any item;
//   then      RecodeBlock: the block's rows as the miner keeps them (the
//             distinct recoded transactions with two frequent items or
//             more, with their multiplicities), made once from the
//             frequent items and kept on the worker for the later rounds;
//   level 2   CountBlockPairs: every pair of frequent items the block holds;
//   level k   CountBlockCandidates: each candidate of the level, as the
//             driver made them (count_distribution_miner.h).
//
// Every count merges by addition, in any order and grouping. The byte forms
// are varints (core/varint_bytes.h): items and pairs by ascending gaps, the
// candidates' counts in the candidates' order, so a round costs bytes in
// proportion to the values, pairs or candidates, not to the rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detector.h"
#include "core/table_view.h"

// Level 1 of a block.
struct ItemSupportCounts {
  uint64_t transactions = 0;                         // rows holding at least one item
  std::vector<std::pair<uint32_t, uint64_t>> items;  // (item value, rows), ascending values
};

// Pairs {i, j} of item codes, i < j, as the key i * itemCount + j, ascending.
struct PairCounts {
  uint64_t itemCount = 0;
  std::vector<std::pair<uint64_t, uint64_t>> pairs;  // (key, rows)
};

// The check of CheckItemValues (tessar_apriori_data_provider.h) on a block
// whose first row is row `firstRow` of the table: the block's first entry of
// 2^31 or more in column-major order, named at its row in the whole table,
// with its column and that row (from 0) to find the table's first among the
// blocks' (the lowest column, then row). kNone when there is none.
struct BadItem {
  Refusal refusal;
  uint32_t column = 0;
  uint64_t row = 0;
};
BadItem CheckBlockItemValues(const TableView& block, uint64_t firstRow);

// REQUIRES: the block passes CheckBlockItemValues.
ItemSupportCounts CountBlockItems(const TableView& block);
std::string ItemSupportsToBytes(const ItemSupportCounts& counts);
bool ItemSupportsFromBytes(std::string_view bytes, ItemSupportCounts& counts, std::string& why);
void AddItemSupports(ItemSupportCounts& into, const ItemSupportCounts& from);

// The block's distinct recoded transactions, as bytes that the counts below
// read; `valueByCode` holds the item value of each frequent item's code.
// REQUIRES: as CountBlockItems.
std::string RecodeBlock(const TableView& block, const std::vector<uint32_t>& valueByCode);

// The recoded blocks (RecodeBlock's bytes, over the same frequent items) as
// one: each distinct transaction once, with the sum of its multiplicities,
// so that a level counted over it gives the sum of the blocks' counts.
// False with `why` for bytes that are not such blocks, or more than
// 2^32 - 1 equal transactions.
bool MergeRecodedBlocks(const std::vector<std::string_view>& blocks, uint32_t itemCount,
                        std::string& merged, std::string& why);

// The pairs of a recoded block over `itemCount` frequent items. False with
// `why` for bytes RecodeBlock did not write for that many items.
bool CountBlockPairs(std::string_view recoded, uint32_t itemCount, PairCounts& counts,
                     std::string& why);
std::string PairCountsToBytes(const PairCounts& counts);
bool PairCountsFromBytes(std::string_view bytes, PairCounts& counts, std::string& why);
// REQUIRES: the same itemCount.
void AddPairCounts(PairCounts& into, const PairCounts& from);

// The counts of the k-item candidates (k >= 3) `candidates`, k ascending
// codes each, in lexicographic order (as CountDistributionMiner lists
// them), over a recoded block; false with `why` for bytes or candidates
// that are not such.
bool CountBlockCandidates(std::string_view recoded, uint32_t itemCount, uint32_t k,
                          const std::vector<uint32_t>& candidates, std::vector<uint64_t>& counts,
                          std::string& why);
std::string CandidateCountsToBytes(const std::vector<uint64_t>& counts);
bool CandidateCountsFromBytes(std::string_view bytes, std::vector<uint64_t>& counts,
                              std::string& why);
