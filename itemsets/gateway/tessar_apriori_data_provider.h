// TessarAprioriDataProvider: the data matrix of a Korvath call as
// transactions, and the store of what the miner finds.
//
// Each matrix row is one transaction: the set of the row's positive entries,
// each truncated toward zero to an item value. The value alone is the item
// (equal values in two columns are one item, repeats in a row count once).
// The table stays the caller's: it is read in place, column-major, and
// never copied or freed.
//
// An entry of 2^31 or more lies outside the 32-bit item model (its
// truncation to a signed 32-bit int is undefined): CheckItemValues finds
// it, and the provider requires a table that passes. Every value below is
// handled, large ones in compact item tables (apriori_data_provider.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/detector.h"
#include "core/table_view.h"
#include "itemsets/gateway/apriori_data_provider.h"
#include "itemsets/gateway/frequent_itemset_list.h"

// A refusal naming the first entry of 2^31 or more, with its row and column
// (from 1), or none.
Refusal CheckItemValues(const TableView& table);

class TessarAprioriDataProvider : public IAprioriDataProvider {
 public:
  using MatrixView = TableView;

  // REQUIRES: the table outlives the provider and passes CheckItemValues.
  explicit TessarAprioriDataProvider(const TableView& table);
  TessarAprioriDataProvider(const TessarAprioriDataProvider&) = delete;
  TessarAprioriDataProvider& operator=(const TessarAprioriDataProvider&) = delete;

  // Fills `transaction` with the item values of the row at the cursor and
  // advances; returns 0 (set emptied) once every row has been delivered.
  int NextTransaction(ItemSet& transaction) override;
  void Rewind() override;
  void AddRule(ItemSet& antecedent, ItemSet& consequent, std::string support,
               std::string confidence) override;
  // Stores the itemset's codes (ascending) with its support, in arrival
  // order, in the flat list (no allocation per itemset).
  void AddFrequentItemset(ItemSet& itemset, int32_t support) override;
  void AddFrequentItemsets(ItemSet& prefix, const uint32_t* lastItems, const int32_t* supports,
                           size_t count, size_t shared) override;
  FrequentItemsetList* ListForPieces() override { return &frequentItemsets; }

  const MatrixView& GetMatrixView() const { return matrixView; }
  const FrequentItemsetList& GetFrequentItemsets() const { return frequentItemsets; }
  const std::vector<AssociationRule>& GetRules() const { return rules; }

 private:
  MatrixView matrixView{};
  uint32_t cursor = 0;
  std::vector<AssociationRule> rules;
  FrequentItemsetList frequentItemsets;
  // The current row's values before sorting; reused for every row.
  std::vector<uint32_t> rowItems;
};
