// PartitionValueCounts: AVF's per-attribute value counts over one block of
// rows, as a worker of a distributed run computes them. Blocks merge by
// addition, so the counts of all blocks, summed in any order and grouping,
// are the counts of the whole table: the counts AVF scores every record
// with (learned_avf_scoring.h then scores each block against them, bit for
// bit as the single-machine call scores the whole table). The byte form is
// what crosses the network: per attribute its distinct codes as ascending
// gaps and their counts, varints (core/varint_bytes.h), so a block costs
// bytes in proportion to its distinct values, not to its rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detector.h"
#include "core/table_view.h"
#include "entropy/learned_value_counts.h"

struct PartitionValueCounts {
  uint64_t records = 0;
  // Per attribute: (code, count) by ascending code, every count above 0.
  std::vector<std::vector<std::pair<int32_t, uint64_t>>> attributes;
};

// An entry of a block that is no code (value_code.h), with the position
// the single-machine call would name: the first such entry of the lowest
// attribute, at the table's row firstRow + row.
struct BadEntry {
  Refusal refusal;  // kNone when every entry is a code
  uint32_t column = 0;
  uint64_t row = 0;  // in the whole table, from 0
};

// Counts the codes of every entry of `block`, whose first row is row
// `firstRow` of the whole table. Returns the bad entry instead, counting
// nothing, when there is one.
BadEntry CountBlockValues(const TableView& block, uint64_t firstRow, PartitionValueCounts& counts);

std::string ValueCountsToBytes(const PartitionValueCounts& counts);
// False, with the reason (ending in a line break) in `why`, for bytes that
// ValueCountsToBytes did not write.
bool ValueCountsFromBytes(std::string_view bytes, PartitionValueCounts& counts, std::string& why);

// into += from. REQUIRES: both have the same number of attributes.
void AddValueCounts(PartitionValueCounts& into, const PartitionValueCounts& from);

// The merged counts as an AVF fit learns them; false with `why` when they
// pass what one fit holds (2^32 - 1 records, counts below 2^31).
bool LearnMergedValueCounts(const PartitionValueCounts& counts, LearnedValueCounts& learned,
                            std::string& why);
