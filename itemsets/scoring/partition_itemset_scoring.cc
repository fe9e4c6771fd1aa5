#include "itemsets/scoring/partition_itemset_scoring.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "itemsets/gateway/frequent_itemset_list.h"
#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/mining/item_set.h"
#include "itemsets/scoring/bit_sliced_counts.h"
#include "itemsets/scoring/itemset_bitset_walk.h"
#include "itemsets/scoring/learned_itemset_scoring.h"
#include "itemsets/scoring/otey_scoring.h"
#include "itemsets/scoring/record_rows.h"
#include "itemsets/scoring/row_parts.h"
#include "itemsets/scoring/row_term_adds.h"
#include "itemsets/scoring/same_record_groups.h"

namespace {

// The learned items' codes: the i-th itemset of size 1 has code i, which
// is the code one machine's miner gave that item.
class LearnedCodes {
 public:
  explicit LearnedCodes(const LearnedItemsets& learned) {
    size_t count = 0;
    uint32_t largest = 0;
    while (count < learned.sizes.size() && learned.sizes[count] == 1) {
      largest = std::max(largest, learned.items[count]);
      ++count;
    }
    count_ = count;
    // Small values, as most tables' codes are: looked up by value.
    if (count > 0 && largest < kDenseValues) {
      dense_.assign(size_t{largest} + 1, 0);
      for (size_t i = 0; i < count; ++i) dense_[learned.items[i]] = static_cast<uint32_t>(i + 1);
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      sorted_.emplace_back(learned.items[i], static_cast<uint32_t>(i + 1));
    }
    std::sort(sorted_.begin(), sorted_.end());
  }

  size_t Count() const { return count_; }

  // `codes` = the ascending codes of the learned items among
  // values[0..count); returns whether every value was one.
  bool Recode(const uint32_t* values, size_t count, std::vector<uint32_t>& codes) const {
    codes.clear();
    for (size_t i = 0; i < count; ++i) {
      const uint32_t code = CodeOf(values[i]);
      if (code != 0) codes.push_back(code - 1);
    }
    std::sort(codes.begin(), codes.end());
    return codes.size() == count;
  }

 private:
  static constexpr uint32_t kDenseValues = uint32_t{1} << 20;

  // The code + 1 of a learned item's value, else 0.
  uint32_t CodeOf(uint32_t value) const {
    if (sorted_.empty()) return value < dense_.size() ? dense_[value] : 0;
    const auto at =
        std::lower_bound(sorted_.begin(), sorted_.end(), std::make_pair(value, uint32_t{0}));
    return at != sorted_.end() && at->first == value ? at->second : 0;
  }

  size_t count_ = 0;
  std::vector<uint32_t> dense_;                        // by value
  std::vector<std::pair<uint32_t, uint32_t>> sorted_;  // (value, code + 1), by value
};

// The distinct code lists of a partition's records, found by hashing, so
// that RecordRows orders each once: a partition of a table with many equal
// records holds few distinct ones.
class DistinctRecords {
 public:
  // The distinct list of codes[0..count), added when new.
  uint32_t Find(const uint32_t* codes, size_t count) {
    if (2 * (starts_.size() - 1) >= slots_.size()) Grow();
    const uint64_t hash = Hash(codes, count);
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const uint32_t held = slots_[slot];
      if (held == kEmpty) {
        slots_[slot] = static_cast<uint32_t>(hashes_.size());
        hashes_.push_back(hash);
        codes_.insert(codes_.end(), codes, codes + count);
        starts_.push_back(codes_.size());
        return slots_[slot];
      }
      if (hashes_[held] == hash && starts_[held + 1] - starts_[held] == count &&
          std::equal(codes, codes + count, codes_.begin() + starts_[held])) {
        return held;
      }
    }
  }

  // The rows of the distinct lists (row of list d: RowOf(d)).
  RecordRows Rows() const {
    RecordRows rows;
    for (size_t d = 0; d + 1 < starts_.size(); ++d) {
      rows.Add(codes_.data() + starts_[d], starts_[d + 1] - starts_[d]);
    }
    rows.Finish();
    return rows;
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;

  static uint64_t Hash(const uint32_t* codes, size_t count) {
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ count;
    for (size_t i = 0; i < count; ++i) {
      hash = (hash ^ codes[i]) * 0xBF58476D1CE4E5B9ull;
      hash ^= hash >> 29;
    }
    return hash;
  }

  void Grow() {
    std::vector<uint32_t> slots(std::max<size_t>(64, 2 * slots_.size()), kEmpty);
    const size_t mask = slots.size() - 1;
    for (uint32_t d = 0; d < hashes_.size(); ++d) {
      size_t slot = hashes_[d] & mask;
      while (slots[slot] != kEmpty) slot = (slot + 1) & mask;
      slots[slot] = d;
    }
    slots_.swap(slots);
  }

  std::vector<uint32_t> slots_;   // distinct list or kEmpty; a power of two, at most half full
  std::vector<uint64_t> hashes_;  // per distinct list
  std::vector<uint32_t> codes_;   // the lists back to back
  std::vector<size_t> starts_{0};
};

// A partition's records as RecordRows of their learned codes (equal ones
// merged) and the row of each record.
struct PartitionRows {
  RecordRows rows;
  std::vector<uint32_t> rowOf;
};

PartitionRows ReadRows(const TableView& table, const LearnedCodes& codes) {
  TessarAprioriDataProvider provider(table);
  ItemSet transaction;
  std::vector<uint32_t> recoded;
  DistinctRecords distinct;
  PartitionRows read;
  read.rowOf.reserve(table.rows);
  while (provider.NextTransaction(transaction) != 0) {
    codes.Recode(transaction.Data(), transaction.Size(), recoded);
    read.rowOf.push_back(distinct.Find(recoded.data(), recoded.size()));
  }
  read.rows = distinct.Rows();
  for (uint32_t& row : read.rowOf) row = read.rows.RowOf(row);
  return read;
}

// The learned itemsets as one machine's list holds them, in the learned
// order; false when some itemset holds a value that is no learned item
// (a list no fit gives).
bool ReadLearnedList(const LearnedItemsets& learned, const LearnedCodes& codes,
                     FrequentItemsetList& list) {
  if (learned.supports.size() != learned.sizes.size()) return false;
  std::vector<uint32_t> recoded;
  size_t item = 0;
  for (size_t s = 0; s < learned.sizes.size(); ++s) {
    const size_t size = learned.sizes[s];
    if (size > learned.items.size() - item ||
        !codes.Recode(learned.items.data() + item, size, recoded)) {
      return false;
    }
    item += size;
    list.Add(recoded.data(), recoded.size(), learned.supports[s]);
  }
  return true;
}

// The words of rows of the largest block.
size_t BlockWords(const RecordRows& rows, size_t itemCount, size_t largest) {
  return (std::min(ItemsetBitsetWalk::BlockRows(itemCount, largest), rows.RowCount()) + 63) / 64;
}

// Calls work(walk, order, count) for each block of the rows, loaded into
// `walk`, in row order.
template <class Work>
void ForEachBlock(const RecordRows& rows, size_t itemCount, size_t largest, Work&& work) {
  const std::vector<uint32_t> order = RowsOfPart(0, 1, rows.RowCount());
  const size_t blockRows = ItemsetBitsetWalk::BlockRows(itemCount, largest);
  ItemsetBitsetWalk walk(itemCount, largest, BlockWords(rows, itemCount, largest) * 64);
  for (size_t start = 0; start < order.size(); start += blockRows) {
    const size_t count = std::min(blockRows, order.size() - start);
    walk.Load(rows, order.data() + start, count);
    work(walk, order.data() + start, count);
  }
}

// FPOF as ScoreFPOF sums without a log: per row 0.0 plus support / N of
// each itemset it contains, one term at a time in list order.
std::vector<double> FpofByBitsets(const LearnedItemsets& learned, const FrequentItemsetList& list,
                                  const PartitionRows& read, size_t itemCount) {
  const RecordRows& rows = read.rows;
  const int32_t largestSupport =
      learned.supports.empty()
          ? 0
          : *std::max_element(learned.supports.begin(), learned.supports.end());
  std::vector<double> terms(static_cast<size_t>(largestSupport) + 1);
  const double records = static_cast<double>(learned.records);
  for (size_t s = 0; s < terms.size(); ++s) terms[s] = static_cast<double>(s) / records;
  std::vector<double> sums(rows.RowCount(), 0.0);
  const size_t blockWords = BlockWords(rows, itemCount, list.LargestSize());
  // Whole words of rows: the adder may touch every row of a word.
  std::vector<double> block(blockWords * 64);
  RowTermBatch batch(blockWords);
  ForEachBlock(rows, itemCount, list.LargestSize(),
               [&](ItemsetBitsetWalk& walk, const uint32_t* order, size_t count) {
                 std::fill(block.begin(), block.end(), 0.0);
                 batch.Start(block.data());
                 walk.Run(
                     list, [](size_t) { return false; },
                     [&](size_t, size_t, int32_t support, const uint64_t* words, size_t lo,
                         size_t hi) { batch.Add(words, lo, hi, terms[support]); });
                 batch.Finish();
                 for (size_t i = 0; i < count; ++i) sums[order[i]] = block[i];
               });
  const double itemsetCount = static_cast<double>(learned.sizes.size());
  std::vector<double> scores(read.rowOf.size());
  for (size_t r = 0; r < scores.size(); ++r) scores[r] = sums[read.rowOf[r]] / itemsetCount;
  return scores;
}

// Otey as ScoreOtey counts without a log: per row and size the itemsets
// it contains, one bit set per group of itemsets in the same records.
std::vector<double> OteyByBitsets(const LearnedItemsets& learned, const FrequentItemsetList& list,
                                  const PartitionRows& read, size_t itemCount) {
  const RecordRows& rows = read.rows;
  const size_t sizes = list.LargestSize();
  std::vector<int64_t> counts(rows.RowCount() * sizes, 0);
  if (sizes > 0) {
    const SameRecordGroups groups(list);
    const size_t blockWords = BlockWords(rows, itemCount, sizes);
    BitSlicedCounts sliced(sizes, blockWords);
    std::vector<int64_t> block(blockWords * 64 * sizes);
    ForEachBlock(
        rows, itemCount, sizes, [&](ItemsetBitsetWalk& walk, const uint32_t* order, size_t count) {
          std::fill(block.begin(), block.end(), 0);
          sliced.Start(block.data());
          walk.Run(
              list, [&](size_t index) { return groups.SameAsPrefix(index); },
              [&](size_t group, size_t size, int32_t, const uint64_t* words, size_t lo, size_t hi) {
                const uint32_t* members = groups.Members(group);
                const size_t memberSizes = groups.MemberSizes(group);
                for (size_t s = 0; s < memberSizes; ++s) {
                  sliced.Add(size - 1 + s, members[s], words, lo, hi);
                }
              });
          sliced.Finish();
          for (size_t i = 0; i < count; ++i) {
            std::copy_n(block.data() + i * sizes, sizes, counts.data() + order[i] * sizes);
          }
        });
  }
  const std::vector<int64_t> subsetCounts =
      OteySubsetCounts(static_cast<int32_t>(learned.attributes));
  const std::vector<double> rowScores =
      OteyRowScores(subsetCounts, counts.data(), rows.RowCount(), sizes);
  std::vector<double> scores(read.rowOf.size());
  for (size_t r = 0; r < scores.size(); ++r) scores[r] = rowScores[read.rowOf[r]];
  return scores;
}

using ByTrie = RecordScores (*)(const LearnedItemsets&, const TableView&);
using ByBitsets = std::vector<double> (*)(const LearnedItemsets&, const FrequentItemsetList&,
                                          const PartitionRows&, size_t);

PartitionScores ScorePartition(const LearnedItemsets& learned, const TableView& table,
                               ByTrie byTrie, ByBitsets byBitsets) {
  PartitionScores result;
  const LearnedCodes codes(learned);
  FrequentItemsetList list;
  // One machine's choice on the whole table, of N = learned.records rows.
  // A list that does not read, and a table the learned scoring refuses,
  // go its way, for its refusal.
  if (!ReadLearnedList(learned, codes, list) || !ItemsetBitsetWalk::Pays(list, learned.records) ||
      CheckItemValues(table).kind != RefusalKind::kNone) {
    result.scores = byTrie(learned, table);
    return result;
  }
  // The learned scoring's checks of the list (and of Otey's columns), on
  // no rows, so that a refusal is its own, word for word.
  TableView none = table;
  none.rows = 0;
  result.scores = byTrie(learned, none);
  if (result.scores.Refused()) return result;
  result.scores.scores = byBitsets(learned, list, ReadRows(table, codes), codes.Count());
  result.byBitsets = true;
  return result;
}

}  // namespace

PartitionScores ScoreFpofPartition(const LearnedItemsets& learned, const TableView& table) {
  return ScorePartition(learned, table, ScoreFpofRecords, FpofByBitsets);
}

PartitionScores ScoreOteyPartition(const LearnedItemsets& learned, const TableView& table) {
  return ScorePartition(learned, table, ScoreOteyRecords, OteyByBitsets);
}
