#include "itemsets/gateway/apriori_data_provider.h"

int IAprioriDataProvider::NextTransaction(ItemSet&) { return 0; }
void IAprioriDataProvider::Rewind() {}
void IAprioriDataProvider::Report(std::string) {}
void IAprioriDataProvider::AddRule(ItemSet&, ItemSet&, std::string, std::string) {}
void IAprioriDataProvider::AddFrequentItemset(ItemSet&, int32_t) {}
