/*
 * Counts the value codes of one block of rows, attribute by attribute, and carries those counts to
 * a fit. A block's counts become bytes, are read back and checked, are added to those of other
 * blocks, and are at last laid out flat for scoring. Nothing is kept between calls: all state is
 * in the caller's PartitionValueCounts. The ascending code order set while counting must survive,
 * because the byte form stores gaps between neighbouring codes.
 */
#include "entropy/partition_value_counts.h"

#include <algorithm>
#include <cmath>

#include "core/sorted_counts.h"
#include "core/varint_bytes.h"
#include "entropy/value_code.h"
#include "entropy/value_count_table.h"

BadEntry CountBlockValues(const TableView& block, uint64_t firstRow, PartitionValueCounts& counts) {
  BadEntry bad;
  const uint32_t n = block.rows;
  counts.records = n;
  counts.attributes.assign(block.columns, {});
  std::vector<int32_t> codes(n);
  ValueCountTable table;
  // With no rows the loop is skipped, but attributes already has its block.columns empty lists, so
  // an empty block still merges with the others.
  for (uint32_t j = 0; j < block.columns && n != 0; ++j) {
    const double* column = block.values + static_cast<size_t>(j) * n;
    const CodeRange range = CodeColumn(column, n, codes.data());
    // NaN rightly has kMissingCode, so a column is searched for a bad entry only when its lowest
    // code is that one; the search then tells NaN from other entries with the same code.
    if (range.low == kMissingCode) {
      for (uint32_t i = 0; i < n; ++i) {
        if (!std::isnan(column[i]) && ValueCode(column[i]) == kMissingCode) {
          bad.refusal =
              Refusal{RefusalKind::kInput, EntryNotACode(column[i], firstRow + i, j).what()};
          bad.column = j;
          bad.row = firstRow + i;
          counts.attributes.clear();
          return bad;
        }
      }
    }
    table.Prepare(range.low, range.high, n);
    table.CountCodes(codes.data(), n);
    auto& attribute = counts.attributes[j];
    table.ForEachAscending([&attribute](int32_t code, int32_t count) {
      attribute.emplace_back(code, static_cast<uint64_t>(count));
    });
  }
  return bad;
}

// For 4 records and one attribute with code -2 three times and code 5 once, the numbers written
// are 4, 1, 2, then -2, 3, then the gap 7 and 1.
std::string ValueCountsToBytes(const PartitionValueCounts& counts) {
  ByteWriter out;
  out.Unsigned(counts.records);
  out.Unsigned(counts.attributes.size());
  for (const auto& attribute : counts.attributes) {
    out.Unsigned(attribute.size());
    int64_t previous = 0;
    for (size_t e = 0; e < attribute.size(); ++e) {
      // The first code as it is, then the gaps to the next (all positive).
      out.Signed(e == 0 ? attribute[e].first : int64_t{attribute[e].first} - previous);
      out.Unsigned(attribute[e].second);
      previous = attribute[e].first;
    }
  }
  return out.Take();
}

bool ValueCountsFromBytes(std::string_view bytes, PartitionValueCounts& counts, std::string& why) {
  why = "the bytes are not value counts of a block\n";
  ByteReader in(bytes);
  uint64_t attributes = 0;
  // An attribute takes at least one byte, so a number above the byte length is refused before it
  // can size an allocation.
  if (!in.Unsigned(counts.records) || !in.Unsigned(attributes) || attributes > bytes.size()) {
    return false;
  }
  counts.attributes.assign(attributes, {});
  for (auto& attribute : counts.attributes) {
    uint64_t size = 0;
    if (!in.Unsigned(size) || size > bytes.size()) return false;
    attribute.reserve(size);
    int64_t code = 0;
    for (uint64_t e = 0; e < size; ++e) {
      int64_t gap = 0;
      uint64_t count = 0;
      if (!in.Signed(gap) || !in.Unsigned(count) || count == 0) return false;
      // A gap of zero or less would mean a repeated or descending code.
      if (e > 0 && gap <= 0) return false;
      code = e == 0 ? gap : code + gap;
      if (code < INT32_MIN || code > INT32_MAX) return false;
      attribute.emplace_back(static_cast<int32_t>(code), count);
    }
  }
  if (!in.AtEnd()) return false;
  why.clear();
  return true;
}

// The loop follows the attributes of into, so a sum starts as a copy of one block's counts; a
// default-made into would gain records but no attributes.
void AddValueCounts(PartitionValueCounts& into, const PartitionValueCounts& from) {
  into.records += from.records;
  for (size_t j = 0; j < into.attributes.size(); ++j) {
    AddSortedCounts(into.attributes[j], from.attributes[j]);
  }
}

bool LearnMergedValueCounts(const PartitionValueCounts& counts, LearnedValueCounts& learned,
                            std::string& why) {
  if (counts.records > UINT32_MAX) {
    why = "the table has " + std::to_string(counts.records) +
          " records; one AVF fit counts at most 4294967295\n";
    return false;
  }
  learned = LearnedValueCounts{};
  learned.records = static_cast<uint32_t>(counts.records);
  // Attribute j owns the codes from offsets[j] up to offsets[j + 1]: attributes with 3 and 2
  // distinct codes give offsets 0, 3, 5.
  learned.offsets.push_back(0);
  for (const auto& attribute : counts.attributes) {
    for (const auto& [code, count] : attribute) {
      if (count > static_cast<uint64_t>(INT32_MAX)) {
        why = "a value occurs " + std::to_string(count) +
              " times; one AVF fit counts at most 2147483647 of one value\n";
        return false;
      }
      learned.codes.push_back(code);
      learned.counts.push_back(static_cast<int32_t>(count));
    }
    learned.offsets.push_back(learned.codes.size());
  }
  return true;
}
