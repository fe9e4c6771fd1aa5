/*
 * Counts how many rows of one block of a table hold each item, each pair of frequent items and
 * each longer candidate, and turns the results into bytes and back so that blocks can be counted
 * apart and summed. Item values are counted first on the raw table. A list of frequent values, the
 * same one for all blocks, then gives each value its position as a code, and RecodeBlock shrinks
 * the block to distinct transactions of codes. Pairs and candidates are counted from those bytes,
 * or from several such blocks merged. What passes from one step to the next goes through arguments
 * and byte strings, so the item count given later must be the length of that list.
 */
#include "itemsets/scoring/partition_itemset_counts.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "core/sorted_counts.h"
#include "core/varint_bytes.h"
#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/mining/item_set.h"
#include "itemsets/mining/itemset_trie.h"
#include "itemsets/mining/scan_counting.h"
#include "itemsets/scoring/candidate_bitset_counts.h"
#include "itemsets/scoring/hashed_transactions.h"

namespace {

// Item values up to this are recoded through a dense table (4 bytes each),
// larger ones through a sorted one.
constexpr uint32_t kDenseValues = uint32_t{1} << 22;
// Pairs of up to this many frequent items are counted in a square table
// (4 bytes a pair: 16 MiB), of more in a hash table of the pairs that occur.
constexpr uint64_t kDensePairItems = 2048;

// The distinct recoded transactions of a block, as RecodeBlock wrote them.
struct Recoded {
  std::vector<uint32_t> codes;
  // Entry e owns codes[begins[e]] up to but not including codes[begins[e + 1]], so the leading 0
  // keeps `begins` one longer than `multiplicities` and the last entry needs no special case.
  std::vector<size_t> begins{0};
  std::vector<uint32_t> multiplicities;
};

bool Fail(std::string& why, const char* text) {
  why = text;
  return false;
}

// Refuses the bytes unless they are used up exactly, and checks codes against `itemCount` because
// the counters index tables with them unchecked. A false return can leave `recoded` half filled.
bool ParseRecoded(std::string_view bytes, uint32_t itemCount, Recoded& recoded, std::string& why) {
  const char* bad = "the bytes are not a recoded block of that many frequent items\n";
  ByteReader in(bytes);
  uint64_t entries = 0;
  // An entry takes at least two bytes, so a count above the byte length cannot be genuine.
  // Refusing it here keeps a damaged header from driving the reserves below.
  if (!in.Unsigned(entries) || entries > bytes.size()) return Fail(why, bad);
  recoded.multiplicities.reserve(entries);
  recoded.begins.reserve(entries + 1);
  for (uint64_t e = 0; e < entries; ++e) {
    uint64_t length = 0;
    uint64_t multiplicity = 0;
    if (!in.Unsigned(length) || !in.Unsigned(multiplicity) || length > itemCount ||
        multiplicity == 0 || multiplicity > UINT32_MAX) {
      return Fail(why, bad);
    }
    uint64_t code = 0;
    for (uint64_t p = 0; p < length; ++p) {
      uint64_t gap = 0;
      // The first number is the code itself and may be 0. A later gap of 0 would repeat a code
      // within the transaction.
      if (!in.Unsigned(gap) || (p > 0 && gap == 0)) return Fail(why, bad);
      code = p == 0 ? gap : code + gap;
      if (code >= itemCount) return Fail(why, bad);
      recoded.codes.push_back(static_cast<uint32_t>(code));
    }
    recoded.begins.push_back(recoded.codes.size());
    recoded.multiplicities.push_back(static_cast<uint32_t>(multiplicity));
  }
  if (!in.AtEnd()) return Fail(why, bad);
  return true;
}

// The bytes ParseRecoded reads: the entries in lexicographic order, each
// as its length, multiplicity and codes by ascending gaps.
std::string RecodedBytes(const HashedTransactions& transactions) {
  ByteWriter out;
  out.Unsigned(transactions.Size());
  // Going through the entries in sorted order makes the bytes depend only on which transactions
  // there are and how often, not on the order they were added in.
  for (uint32_t e : transactions.Order()) {
    const uint32_t* entry = transactions.Codes(e);
    out.Unsigned(transactions.Length(e));
    out.Unsigned(transactions.Multiplicity(e));
    for (size_t p = 0; p < transactions.Length(e); ++p) {
      // Codes 2, 5, 6 are written as 2, 3, 1. The subtraction is unsigned, so the codes must be
      // ascending.
      out.Unsigned(p == 0 ? entry[0] : entry[p] - entry[p - 1]);
    }
  }
  return out.Take();
}

// Item value -> code + 1 (0: not frequent).
class CodeLookup {
 public:
  // With valueByCode {7, 3}, the dense table has 8 entries, entry 7 holding 1 and entry 3 holding
  // 2. An empty list leaves a single 0 entry, so no value is found. The sorted table is filled
  // only when a value reaches kDenseValues, and the lookup tells the two forms apart by whether it
  // is empty.
  explicit CodeLookup(const std::vector<uint32_t>& valueByCode) {
    uint32_t largest = 0;
    for (uint32_t value : valueByCode) largest = std::max(largest, value);
    if (largest < kDenseValues) {
      dense_.assign(size_t{largest} + 1, 0);
      for (size_t c = 0; c < valueByCode.size(); ++c) {
        dense_[valueByCode[c]] = static_cast<uint32_t>(c + 1);
      }
      return;
    }
    for (size_t c = 0; c < valueByCode.size(); ++c) {
      sorted_.emplace_back(valueByCode[c], static_cast<uint32_t>(c + 1));
    }
    std::sort(sorted_.begin(), sorted_.end());
  }
  uint32_t operator()(uint32_t value) const {
    if (sorted_.empty()) return value < dense_.size() ? dense_[value] : 0;
    // Stored codes start at 1, so the pair (value, 0) sorts just before the entry of that value,
    // and the search lands on it if it exists.
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), std::make_pair(value, 0u));
    return at != sorted_.end() && at->first == value ? at->second : 0;
  }

 private:
  std::vector<uint32_t> dense_;
  std::vector<std::pair<uint32_t, uint32_t>> sorted_;
};

// Whether the candidates are k ascending codes each, in strictly ascending
// lexicographic order.
bool CandidatesInOrder(uint32_t itemCount, uint32_t k, const std::vector<uint32_t>& candidates) {
  const size_t count = candidates.size() / k;
  for (size_t c = 0; c < count; ++c) {
    const uint32_t* items = candidates.data() + c * k;
    for (uint32_t p = 0; p < k; ++p) {
      if (items[p] >= itemCount || (p > 0 && items[p] <= items[p - 1])) return false;
    }
    // The previous candidate ends where this one starts, so both ranges share the pointer `items`.
    // The comparison is strict, so a repeated candidate is refused too.
    if (c > 0 && !std::lexicographical_compare(items - k, items, items, items + k)) return false;
  }
  return true;
}

// A trie of the frequent items and, below them, exactly the candidates and
// their prefixes, so that TrieScanCounter counts the candidates.
// REQUIRES: CandidatesInOrder.
void BuildCandidateTrie(ItemsetTrie& trie, uint32_t itemCount, uint32_t k,
                        const std::vector<uint32_t>& candidates) {
  const size_t count = candidates.size() / k;
  // Every item gets a node at level 1, also those no candidate starts with, so that a node's index
  // there equals its code. This is why the first code of a candidate can serve as its parent
  // below.
  trie.AddFrequentItems(std::vector<uint32_t>(itemCount, 0));
  // The node of each candidate's prefix at the level below.
  std::vector<uint32_t> parentOf(count);
  for (size_t c = 0; c < count; ++c) parentOf[c] = candidates[c * k];
  for (uint32_t level = 2; level <= k; ++level) {
    trie.OpenLevel(level == k ? count : 0, level);
    const size_t parents = trie.LevelSize(level - 1);
    size_t begun = 0;
    uint32_t nodes = 0;
    // Wider than any 32-bit parent index, so the first candidate of a level never looks like a
    // repeat.
    uint64_t lastParent = UINT64_MAX;
    uint32_t lastItem = 0;
    for (size_t c = 0; c < count; ++c) {
      const uint32_t parent = parentOf[c];
      const uint32_t item = candidates[c * k + level - 1];
      // The sorted order puts candidates with a common prefix next to each other, so comparing
      // with the last node is enough to share it. For 0 1 2, 0 1 4 and 1 2 3, level 2 gets two
      // nodes: the first two candidates both continue from node 0, the third from node 1. At level
      // k no two candidates are equal, so candidate c becomes node c.
      if (parent == lastParent && item == lastItem) {
        parentOf[c] = nodes - 1;
        continue;
      }
      while (begun <= parent) trie.BeginChildren(begun++);
      // Children belong to the parent begun last, so all parents up to this one must have been
      // begun by now. Those passed over, and those begun after the loop, get no children.
      trie.Append(item, 0);
      parentOf[c] = nodes++;
      lastParent = parent;
      lastItem = item;
    }
    while (begun < parents) trie.BeginChildren(begun++);
    trie.CloseLevel();
  }
  trie.SetDepth(k);
}

}  // namespace

// Stops at the first value that is too large, and returns the default BadItem when there is none.
// `firstRow` is the block's offset in the whole table, so the row reported is that of the table.
BadItem CheckBlockItemValues(const TableView& block, uint64_t firstRow) {
  BadItem bad;
  const size_t count = size_t(block.rows) * size_t(block.columns);
  for (size_t i = 0; i < count; ++i) {
    const double value = block.values[i];
    // NaN and -Inf compare false and stay "no item", as one machine has it.
    if (value >= 2147483648.0) {
      // Values are stored column by column: with 4 rows, index 9 is column 2, row 1 of the block,
      // both from 0. The message counts from 1.
      bad.column = static_cast<uint32_t>(i / block.rows);
      bad.row = firstRow + i % block.rows;
      char message[192];
      std::snprintf(message, sizeof message,
                    "the input matrix holds %.15g at row %llu, column %u; item values must be "
                    "below 2147483648\n",
                    value, static_cast<unsigned long long>(bad.row + 1), bad.column + 1);
      bad.refusal = Refusal{RefusalKind::kInput, message, RefusalSubject::kTable};
      return bad;
    }
  }
  return bad;
}

// Rows without an item are left out of the transaction total as well. The final sort is needed
// because the hash table has no order, while the byte form and the summing work on ascending
// values.
ItemSupportCounts CountBlockItems(const TableView& block) {
  ItemSupportCounts counts;
  std::unordered_map<uint32_t, uint64_t> rows;
  TessarAprioriDataProvider provider(block);
  ItemSet transaction;
  while (provider.NextTransaction(transaction) != 0) {
    if (transaction.Empty()) continue;
    ++counts.transactions;
    for (uint32_t value : transaction) ++rows[value];
  }
  counts.items.assign(rows.begin(), rows.end());
  std::sort(counts.items.begin(), counts.items.end());
  return counts;
}

// Items 3 (5 rows) and 10 (2 rows) out of 6 transactions become 6, 2, 3, 5, 7, 2: total, list
// size, then gap and rows for each item. The list must be ascending or the gap wraps.
std::string ItemSupportsToBytes(const ItemSupportCounts& counts) {
  ByteWriter out;
  out.Unsigned(counts.transactions);
  out.Unsigned(counts.items.size());
  uint32_t previous = 0;
  for (const auto& [value, rows] : counts.items) {
    out.Unsigned(value - previous);
    out.Unsigned(rows);
    previous = value;
  }
  return out.Take();
}

// An item with 0 rows is refused, since a block lists only the items it holds. `counts` is filled
// while reading, so after a false return its content must not be used.
bool ItemSupportsFromBytes(std::string_view bytes, ItemSupportCounts& counts, std::string& why) {
  const char* bad = "the bytes are not item supports of a block\n";
  ByteReader in(bytes);
  uint64_t size = 0;
  if (!in.Unsigned(counts.transactions) || !in.Unsigned(size) || size > bytes.size()) {
    return Fail(why, bad);
  }
  counts.items.clear();
  counts.items.reserve(size);
  uint64_t value = 0;
  for (uint64_t e = 0; e < size; ++e) {
    uint64_t gap = 0;
    uint64_t rows = 0;
    if (!in.Unsigned(gap) || !in.Unsigned(rows) || rows == 0 || (e > 0 && gap == 0)) {
      return Fail(why, bad);
    }
    value += gap;
    if (value > INT32_MAX) return Fail(why, bad);
    counts.items.emplace_back(static_cast<uint32_t>(value), rows);
  }
  if (!in.AtEnd()) return Fail(why, bad);
  return true;
}

// The totals can be added because each block counts its own rows. Both item lists must be in
// ascending order of value, as CountBlockItems leaves them.
void AddItemSupports(ItemSupportCounts& into, const ItemSupportCounts& from) {
  into.transactions += from.transactions;
  AddSortedCounts(into.items, from.items);
}

std::string RecodeBlock(const TableView& block, const std::vector<uint32_t>& valueByCode) {
  const CodeLookup codeOf(valueByCode);
  HashedTransactions transactions;
  TessarAprioriDataProvider provider(block);
  ItemSet transaction;
  std::vector<uint32_t> codes;
  while (provider.NextTransaction(transaction) != 0) {
    codes.clear();
    for (uint32_t value : transaction) {
      const uint32_t code = codeOf(value);
      if (code != 0) codes.push_back(code - 1);
    }
    // Fewer than two frequent items: no candidate of any size from 2 on.
    if (codes.size() < 2) continue;
    // Codes need not follow the order of the values: with valueByCode {7, 3}, a row holding 3 and
    // 7 yields codes 1, 0. Sorting makes equal transactions match and keeps the gaps from
    // wrapping.
    std::sort(codes.begin(), codes.end());
    transactions.Add(codes.data(), codes.size(), 1);
  }
  return RecodedBytes(transactions);
}

// Equal transactions of different blocks become one entry with their multiplicities added, for
// example 3 and 2 to 5. `merged` is written only after all blocks have passed, so a failure leaves
// it as it was.
bool MergeRecodedBlocks(const std::vector<std::string_view>& blocks, uint32_t itemCount,
                        std::string& merged, std::string& why) {
  HashedTransactions transactions;
  for (std::string_view bytes : blocks) {
    Recoded parsed;
    if (!ParseRecoded(bytes, itemCount, parsed, why)) return false;
    for (size_t e = 0; e < parsed.multiplicities.size(); ++e) {
      transactions.Add(parsed.codes.data() + parsed.begins[e],
                       parsed.begins[e + 1] - parsed.begins[e], parsed.multiplicities[e]);
    }
  }
  for (size_t e = 0; e < transactions.Size(); ++e) {
    // ParseRecoded refuses multiplicities beyond 32 bits, so a larger sum would give bytes that
    // cannot be read back.
    if (transactions.Multiplicity(e) > UINT32_MAX) {
      return Fail(why, "the recoded blocks hold more than 2^32 - 1 equal transactions\n");
    }
  }
  merged = RecodedBytes(transactions);
  return true;
}

// The pair of codes a < b has the key a * itemCount + b. With 5 items, the transaction 1, 3, 4 of
// multiplicity 2 adds 2 to the keys 8, 9 and 19. Both ways of counting leave the pairs ascending
// by key, without those that never occur. Bytes that do not parse leave `counts` untouched.
bool CountBlockPairs(std::string_view recoded, uint32_t itemCount, PairCounts& counts,
                     std::string& why) {
  Recoded parsed;
  if (!ParseRecoded(recoded, itemCount, parsed, why)) return false;
  counts.itemCount = itemCount;
  counts.pairs.clear();
  // Each pair of each distinct transaction, weighted by its multiplicity:
  // into a square table while it stays small, a hash table past that.
  const uint64_t n = itemCount;
  if (n <= kDensePairItems) {
    std::vector<uint32_t> table(n * n, 0);
    for (size_t e = 0; e < parsed.multiplicities.size(); ++e) {
      const uint32_t* codes = parsed.codes.data() + parsed.begins[e];
      const size_t length = parsed.begins[e + 1] - parsed.begins[e];
      for (size_t a = 0; a + 1 < length; ++a) {
        uint32_t* row = table.data() + codes[a] * n;
        for (size_t b = a + 1; b < length; ++b) row[codes[b]] += parsed.multiplicities[e];
      }
    }
    // Walking the table by index yields the keys already ascending, so this branch needs no sort.
    for (uint64_t key = 0; key < table.size(); ++key) {
      if (table[key] != 0) counts.pairs.emplace_back(key, table[key]);
    }
    return true;
  }
  std::unordered_map<uint64_t, uint64_t> table;
  for (size_t e = 0; e < parsed.multiplicities.size(); ++e) {
    const uint32_t* codes = parsed.codes.data() + parsed.begins[e];
    const size_t length = parsed.begins[e + 1] - parsed.begins[e];
    for (size_t a = 0; a + 1 < length; ++a) {
      for (size_t b = a + 1; b < length; ++b) {
        table[codes[a] * n + codes[b]] += parsed.multiplicities[e];
      }
    }
  }
  counts.pairs.assign(table.begin(), table.end());
  std::sort(counts.pairs.begin(), counts.pairs.end());
  return true;
}

std::string PairCountsToBytes(const PairCounts& counts) {
  ByteWriter out;
  // The item count goes along because a key can be split into its two codes only with the count it
  // was built from.
  out.Unsigned(counts.itemCount);
  out.Unsigned(counts.pairs.size());
  uint64_t previous = 0;
  for (const auto& [key, rows] : counts.pairs) {
    out.Unsigned(key - previous);
    out.Unsigned(rows);
    previous = key;
  }
  return out.Take();
}

bool PairCountsFromBytes(std::string_view bytes, PairCounts& counts, std::string& why) {
  const char* bad = "the bytes are not pair counts of a block\n";
  ByteReader in(bytes);
  uint64_t size = 0;
  if (!in.Unsigned(counts.itemCount) || counts.itemCount > UINT32_MAX || !in.Unsigned(size) ||
      size > bytes.size()) {
    return Fail(why, bad);
  }
  counts.pairs.clear();
  counts.pairs.reserve(size);
  uint64_t key = 0;
  for (uint64_t e = 0; e < size; ++e) {
    uint64_t gap = 0;
    uint64_t rows = 0;
    if (!in.Unsigned(gap) || !in.Unsigned(rows) || rows == 0 || (e > 0 && gap == 0)) {
      return Fail(why, bad);
    }
    key += gap;
    const uint64_t n = counts.itemCount;
    if (key / n >= key % n || key >= n * n) return Fail(why, bad);
    counts.pairs.emplace_back(key, rows);
  }
  if (!in.AtEnd()) return Fail(why, bad);
  return true;
}

// Both sides must come from the same item count: key 8 is the pair 1, 3 with 5 items but 1, 2 with
// 6. Only the pairs are added, and into.itemCount stays as it is.
void AddPairCounts(PairCounts& into, const PairCounts& from) {
  AddSortedCounts(into.pairs, from.pairs);
}

bool CountBlockCandidates(std::string_view recoded, uint32_t itemCount, uint32_t k,
                          const std::vector<uint32_t>& candidates, std::vector<uint64_t>& counts,
                          std::string& why) {
  // Sizes 1 and 2 have their own counters above. Testing k first also keeps the remainder here and
  // the divisions by k further on from meeting a zero.
  if (k < 3 || candidates.size() % k != 0) {
    return Fail(why, "the candidates are not lists of 3 or more item codes\n");
  }
  Recoded parsed;
  if (!ParseRecoded(recoded, itemCount, parsed, why)) return false;
  // The trie builder relies on this order to share prefixes and to number its last level, so it is
  // checked before anything is counted. Up to here a failure leaves `counts` as it was.
  if (!CandidatesInOrder(itemCount, k, candidates)) {
    return Fail(why, "the candidates are not ascending codes of the frequent items, in order\n");
  }
  const size_t count = candidates.size() / k;
  counts.assign(count, 0);
  if (count == 0) return true;
  const DistinctTransactionsView view{parsed.codes.data(), parsed.begins.data(),
                                      parsed.multiplicities.data(), parsed.multiplicities.size()};
  // Either way counts[c] belongs to candidate c in the order given, so the choice does not show in
  // the layout of the result.
  if (CandidateBitsetsPay(view, itemCount, k, count)) {
    counts = CountCandidatesByBitsets(view, itemCount, k, candidates);
    return true;
  }
  ItemsetTrie trie(0);
  BuildCandidateTrie(trie, itemCount, k, candidates);
  {
    TrieScanCounter counter(trie, k);
    for (size_t e = 0; e < parsed.multiplicities.size(); ++e) {
      counter.Count(parsed.codes.data() + parsed.begins[e], parsed.begins[e + 1] - parsed.begins[e],
                    parsed.multiplicities[e]);
    }
  }
  // The last level of the trie holds one node per candidate in the same order, so the candidate's
  // index is also its node index.
  for (size_t c = 0; c < count; ++c) counts[c] = trie.Node(k, c).counter;
  return true;
}

// Counts of 0 are written too, unlike in the item and pair forms, because only its position tells
// which candidate a count belongs to.
std::string CandidateCountsToBytes(const std::vector<uint64_t>& counts) {
  ByteWriter out;
  out.Unsigned(counts.size());
  for (uint64_t rows : counts) out.Unsigned(rows);
  return out.Take();
}

bool CandidateCountsFromBytes(std::string_view bytes, std::vector<uint64_t>& counts,
                              std::string& why) {
  ByteReader in(bytes);
  uint64_t size = 0;
  if (!in.Unsigned(size) || size > bytes.size()) {
    return Fail(why, "the bytes are not candidate counts of a block\n");
  }
  counts.assign(size, 0);
  for (uint64_t& rows : counts) {
    if (!in.Unsigned(rows)) return Fail(why, "the bytes are not candidate counts of a block\n");
  }
  if (!in.AtEnd()) return Fail(why, "the bytes are not candidate counts of a block\n");
  return true;
}
