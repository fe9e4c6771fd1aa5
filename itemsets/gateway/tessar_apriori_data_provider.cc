#include "itemsets/gateway/tessar_apriori_data_provider.h"

#include <cstddef>
#include <cstdlib>
#include <utility>

#include "host/data_matrix.h"
#include "host/input_refused.h"

namespace {

constexpr double kItemValueLimit = 2147483648.0;  // 2^31

}  // namespace

TessarAprioriDataProvider::TessarAprioriDataProvider(const GatewayArgs* args) {
  const mxArray* matrix = args->nrhs > 0 ? args->prhs[0] : nullptr;
  CheckDataMatrix(matrix);
  matrixView.array = matrix;
  matrixView.rows = static_cast<uint32_t>(mxGetM(matrix));
  matrixView.columns = static_cast<uint32_t>(mxGetN(matrix));
  matrixView.values = static_cast<const double*>(mxGetData(matrix));

  // Checked once here so that every later read may truncate without a test;
  // NaN and -Inf compare false and stay "no item".
  const size_t count = size_t(matrixView.rows) * size_t(matrixView.columns);
  for (size_t i = 0; i < count; ++i) {
    const double value = matrixView.values[i];
    if (value >= kItemValueLimit) {
      RefuseInput("the input matrix holds %.15g; item values must be below 2147483648\n", value);
    }
  }
}

int TessarAprioriDataProvider::NextTransaction(ItemSet& transaction) {
  if (cursor == matrixView.rows) {
    transaction.Clear();
    return 0;
  }
  if (rowItems.capacity() < matrixView.columns) rowItems.reserve(matrixView.columns);
  rowItems.clear();
  const size_t rows = matrixView.rows;
  for (size_t j = 0; j < matrixView.columns; ++j) {
    const double value = matrixView.values[size_t(cursor) + j * rows];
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
  rule.support = std::atoi(support.c_str());
  rule.confidence = std::atof(confidence.c_str());
  rules.push_back(std::move(rule));
}

void TessarAprioriDataProvider::AddFrequentItemset(ItemSet& itemset, int32_t support) {
  frequentItemsets.Add(itemset.Data(), itemset.Size(), support);
}
