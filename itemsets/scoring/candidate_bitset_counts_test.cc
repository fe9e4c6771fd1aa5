// Candidate counts by bit sets against the plain count (the rows that hold
// every item of the candidate) and against the trie scan that
// CountBlockCandidates takes where the bit sets do not pay: the same
// integers, with multiplicities of every bit width.
#include "itemsets/scoring/candidate_bitset_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "itemsets/scoring/partition_itemset_counts.h"

namespace {

// Rows of one item per column: column j holds code j * width + r (value one
// more), r < width at random; column-major values for the table view.
struct ItemRows {
  uint32_t rows, columns, width;
  std::vector<double> values;
  std::vector<uint32_t> valueByCode;
};

ItemRows MakeRows(uint32_t rows, uint32_t columns, uint32_t width, unsigned seed) {
  ItemRows table{rows, columns, width, std::vector<double>(size_t(rows) * columns), {}};
  std::mt19937 random(seed);
  for (uint32_t j = 0; j < columns; ++j) {
    for (uint32_t i = 0; i < rows; ++i) {
      table.values[i + size_t(j) * rows] = 1.0 + j * width + random() % width;
    }
  }
  for (uint32_t code = 0; code < columns * width; ++code) table.valueByCode.push_back(code + 1);
  return table;
}

// Every k-itemset of items from k distinct columns, in lexicographic order.
void Candidates(uint32_t columns, uint32_t width, uint32_t k, uint32_t firstColumn,
                std::vector<uint32_t>& prefix, std::vector<uint32_t>& out) {
  if (prefix.size() == k) {
    out.insert(out.end(), prefix.begin(), prefix.end());
    return;
  }
  for (uint32_t j = firstColumn; j < columns; ++j) {
    for (uint32_t r = 0; r < width; ++r) {
      prefix.push_back(j * width + r);
      Candidates(columns, width, k, j + 1, prefix, out);
      prefix.pop_back();
    }
  }
}

std::vector<uint32_t> AllCandidates(uint32_t columns, uint32_t width, uint32_t k) {
  std::vector<uint32_t> prefix, out;
  Candidates(columns, width, k, 0, prefix, out);
  return out;
}

struct Parsed {
  std::vector<uint32_t> codes;
  std::vector<size_t> begins{0};
  std::vector<uint32_t> multiplicities;
  DistinctTransactionsView View() const {
    return {codes.data(), begins.data(), multiplicities.data(), multiplicities.size()};
  }
};

// The rows as distinct transactions with multiplicities.
Parsed Distinct(const ItemRows& table) {
  std::vector<std::vector<uint32_t>> rows(table.rows);
  for (uint32_t i = 0; i < table.rows; ++i) {
    for (uint32_t j = 0; j < table.columns; ++j) {
      rows[i].push_back(static_cast<uint32_t>(table.values[i + size_t(j) * table.rows]) - 1);
    }
  }
  std::sort(rows.begin(), rows.end());
  Parsed parsed;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0 && rows[i] == rows[i - 1]) {
      ++parsed.multiplicities.back();
      continue;
    }
    parsed.codes.insert(parsed.codes.end(), rows[i].begin(), rows[i].end());
    parsed.begins.push_back(parsed.codes.size());
    parsed.multiplicities.push_back(1);
  }
  return parsed;
}

std::vector<uint64_t> PlainCounts(const Parsed& parsed, uint32_t k,
                                  const std::vector<uint32_t>& candidates) {
  std::vector<uint64_t> counts(candidates.size() / k, 0);
  for (size_t c = 0; c < counts.size(); ++c) {
    for (size_t e = 0; e < parsed.multiplicities.size(); ++e) {
      if (std::includes(parsed.codes.begin() + parsed.begins[e],
                        parsed.codes.begin() + parsed.begins[e + 1], candidates.begin() + c * k,
                        candidates.begin() + (c + 1) * k)) {
        counts[c] += parsed.multiplicities[e];
      }
    }
  }
  return counts;
}

TEST(CandidateBitsetCounts, AreThePlainCountsForEveryMultiplicityWidth) {
  const ItemRows table = MakeRows(300, 5, 3, 1);
  Parsed parsed = Distinct(table);
  const uint32_t itemCount = 15;
  for (uint32_t k : {2u, 3u, 4u}) {
    const std::vector<uint32_t> candidates = AllCandidates(5, 3, k);
    EXPECT_EQ(CountCandidatesByBitsets(parsed.View(), itemCount, k, candidates),
              PlainCounts(parsed, k, candidates))
        << k;
    // Through the worker's call, which takes the bit sets here.
    ASSERT_TRUE(CandidateBitsetsPay(parsed.View(), itemCount, k, candidates.size() / k));
    if (k >= 3) {
      std::vector<uint64_t> counts;
      std::string why;
      ASSERT_TRUE(CountBlockCandidates(
          RecodeBlock(TableView{table.values.data(), table.rows, table.columns}, table.valueByCode),
          itemCount, k, candidates, counts, why))
          << why;
      EXPECT_EQ(counts, PlainCounts(parsed, k, candidates)) << k;
    }
  }
  // Multiplicities of 1 to 32 bits, and 65 transactions (two words).
  std::mt19937 random(2);
  for (uint32_t& m : parsed.multiplicities) m = 1 + (random() >> (random() % 32));
  parsed.multiplicities[0] = UINT32_MAX;
  const std::vector<uint32_t> candidates = AllCandidates(5, 3, 3);
  EXPECT_EQ(CountCandidatesByBitsets(parsed.View(), itemCount, 3, candidates),
            PlainCounts(parsed, 3, candidates));
  // No candidates, no transactions.
  EXPECT_TRUE(CountCandidatesByBitsets(parsed.View(), itemCount, 3, {}).empty());
  EXPECT_EQ(CountCandidatesByBitsets(DistinctTransactionsView{}, itemCount, 3, candidates),
            std::vector<uint64_t>(candidates.size() / 3, 0));
}

TEST(CandidateBitsetCounts, AreTheTrieScansWhereTheyDoNotPay) {
  // 40,000 rows, nearly all distinct, and 20,000 candidates: past the bit
  // sets' work, so CountBlockCandidates scans the trie.
  const ItemRows table = MakeRows(40000, 6, 10, 3);
  const Parsed parsed = Distinct(table);
  const std::vector<uint32_t> candidates = AllCandidates(6, 10, 3);
  ASSERT_FALSE(CandidateBitsetsPay(parsed.View(), 60, 3, candidates.size() / 3));
  std::vector<uint64_t> scanned;
  std::string why;
  ASSERT_TRUE(CountBlockCandidates(
      RecodeBlock(TableView{table.values.data(), table.rows, table.columns}, table.valueByCode), 60,
      3, candidates, scanned, why))
      << why;
  EXPECT_EQ(scanned, CountCandidatesByBitsets(parsed.View(), 60, 3, candidates));
}

}  // namespace
