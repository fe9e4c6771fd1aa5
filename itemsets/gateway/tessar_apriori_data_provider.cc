/*
 * Serves the rows of a column-major table to the miner as item sets and collects the rules and
 * frequent itemsets it reports. CheckItemValues has to pass first, since NextTransaction casts to
 * int32_t without a range check of its own. A cursor counts the rows delivered, and Rewind lets
 * the miner make another pass.
 */
#include "itemsets/gateway/tessar_apriori_data_provider.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr double kItemValueLimit = 2147483648.0;  // 2^31

}  // namespace

Refusal CheckItemValues(const TableView& table) {
  // NaN and -Inf compare false and stay "no item".
  const size_t count = size_t(table.rows) * size_t(table.columns);
  for (size_t i = 0; i < count; ++i) {
    const double value = table.values[i];
    if (value >= kItemValueLimit) {
      // Rows and columns from 1, as the caller counts them.
      const size_t rows = table.rows;
      // The scan runs down each column: with 2 rows, index 1 is reported as row 2, column 1, and
      // index 2 as row 1, column 2.
      char message[192];
      std::snprintf(message, sizeof message,
                    "the input matrix holds %.15g at row %zu, column %zu; item values must be "
                    "below 2147483648\n",
                    value, i % rows + 1, i / rows + 1);
      return Refusal{RefusalKind::kInput, message, RefusalSubject::kTable};
    }
  }
  return Refusal{};
}

TessarAprioriDataProvider::TessarAprioriDataProvider(const TableView& table)
    : matrixView(table) {}

int TessarAprioriDataProvider::NextTransaction(ItemSet& transaction) {
  // The cursor stays at the row count, so further calls keep returning 0 until Rewind.
  if (cursor == matrixView.rows) {
    transaction.Clear();
    return 0;
  }
  if (rowItems.capacity() < matrixView.columns) rowItems.reserve(matrixView.columns);
  rowItems.clear();
  const size_t rows = matrixView.rows;
  for (size_t j = 0; j < matrixView.columns; ++j) {
    const double value = matrixView.values[size_t(cursor) + j * rows];
    // False for NaN, zero and negatives. A fraction such as 0.5 passes and becomes item 0.
    if (value > 0) {
      rowItems.push_back(static_cast<uint32_t>(static_cast<int32_t>(value)));
    }
  }
  transaction.Assign(rowItems.data(), rowItems.size());
  ++cursor;
  return 1;
}

void TessarAprioriDataProvider::Rewind() { cursor = 0; }

void TessarAprioriDataProvider::AddRule(ItemSet& antecedent, ItemSet& consequent,
                                        std::string support, std::string confidence) {
  AssociationRule rule;
  rule.antecedent.assign(antecedent.begin(), antecedent.end());
  rule.consequent.assign(consequent.begin(), consequent.end());
  // atoi stops at the first character that is not part of the number, so "12 of them" gives 12;
  // text without a leading number gives 0.
  rule.support = std::atoi(support.c_str());
  rule.confidence = std::atof(confidence.c_str());
  rules.push_back(std::move(rule));
}

void TessarAprioriDataProvider::AddFrequentItemset(ItemSet& itemset, int32_t support) {
  frequentItemsets.Add(itemset.Data(), itemset.Size(), support);
}

void TessarAprioriDataProvider::AddFrequentItemsets(ItemSet& prefix, const uint32_t* lastItems,
                                                    const int32_t* supports, size_t count,
                                                    size_t shared) {
  // `shared` is passed through untranslated, so both sides must use the same value for "unknown".
  static_assert(kUnknownShared == FrequentItemsetList::kUnknownShared);
  frequentItemsets.AddRun(prefix.Data(), prefix.Size(), lastItems, supports, count, shared);
}
