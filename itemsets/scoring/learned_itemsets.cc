/*
 * Copies the frequent itemsets out of the provider into plain arrays, turning miner codes into
 * item values; the order in which ForEach visits them must be kept, as the codes are later worked
 * out from it alone.
 */
#include "itemsets/scoring/learned_itemsets.h"

#include "itemsets/gateway/tessar_apriori_data_provider.h"

LearnedItemsets LearnItemsets(const TessarAprioriDataProvider& provider, const TableView& table) {
  LearnedItemsets learned;
  learned.records = table.rows;
  learned.attributes = table.columns;
  const FrequentItemsetList& itemsets = provider.GetFrequentItemsets();
  learned.sizes.reserve(itemsets.Size());
  learned.supports.reserve(itemsets.Size());
  itemsets.ForEach([&](const uint32_t* codes, size_t size, int32_t support) {
    learned.sizes.push_back(static_cast<uint32_t>(size));
    learned.supports.push_back(support);
    for (size_t i = 0; i < size; ++i) {
      learned.items.push_back(provider.GetItemValue(static_cast<int32_t>(codes[i])));
    }
  });
  return learned;
}
