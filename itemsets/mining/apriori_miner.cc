#include "itemsets/mining/apriori_miner.h"

#include <cstdarg>
#include <vector>

#include "itemsets/gateway/apriori_data_provider.h"
#include "itemsets/mining/candidate_generation.h"
#include "itemsets/mining/item_set.h"
#include "itemsets/mining/itemset_export.h"
#include "itemsets/mining/itemset_trie.h"
#include "itemsets/mining/support_threshold.h"

AprioriMiner::AprioriMiner(std::FILE* progress) : progress_(progress) {}

AprioriMiner::~AprioriMiner() = default;

// Writes one piece of text ending in a single line end and flushes, so that
// the lines reach the terminal in order with the host's own output. "%g" is
// the stream's default floating-point format.
void AprioriMiner::Line(const char* format, ...) {
  if (progress_ == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(progress_, format, arguments);
  va_end(arguments);
  std::fflush(progress_);
}

void AprioriMiner::Run(double minimumFrequency, double minimumConfidence,
                       IAprioriDataProvider& provider) {
  Line("\n");
  Line("\n");
  Line("Apriori algorithm starting.\n");
  Line("\n");
  Line("Minimum Frequency = %g\n", minimumFrequency);
  Line("\n");
  Line("Minimum Confidence = %g\n", minimumConfidence);
  Line("\n");
  Line("Finding frequent 1-item sets.\n");
  Line("Calculating the supports of the 1-item sets.\n");

  transactionCounts = TransactionMultiset();
  std::vector<uint32_t> supports;
  const uint32_t transactionCount = provider.CalculateItemSupports(minimumFrequency, supports);

  Line("Inserting the 1-item sets into the trie.\n");
  trie = std::make_unique<ItemsetTrie>(transactionCount);
  trie->AddFrequentItems(supports);
  std::vector<uint32_t>().swap(supports);
  const double threshold =
      static_cast<double>(SupportThreshold(transactionCount, minimumFrequency));

  uint32_t before = trie->Depth();
  Line("\n");
  Line("Generating the %u-item candidates.\n", 2u);
  GenerateCandidates(*trie, 1);
  uint32_t k = 2;
  // Stops when a candidate step added nothing (the depth did not grow).
  while (before < trie->Depth()) {
    provider.Rewind();
    Line("Finding the support of the %u-item candidates.\n", k);
    CountSupports(k, provider);
    Line("Pruning infrequent items.\n");
    PruneInfrequent(*trie, threshold, k);
    before = trie->Depth();
    ++k;
    Line("\n");
    Line("Generating the %u-item candidates.\n", k);
    GenerateCandidates(*trie, k - 1);
  }

  ExportFrequentItemsets(*trie, provider);
}

void AprioriMiner::CountSupports(uint32_t k, IAprioriDataProvider& provider) {
  if (k == 2) {
    ItemSet transaction;
    std::vector<uint32_t> codes;
    while (provider.NextTransaction(transaction) != 0) {
      provider.RecodeTransaction(transaction, codes);
      // Fewer than two frequent items: no candidate of any size from 2 on.
      if (codes.size() >= 2) transactionCounts.Add(codes.data(), codes.size());
    }
    transactionCounts.Consolidate();
  }
  for (size_t e = 0; e < transactionCounts.Size(); ++e) {
    trie->CountTransaction(transactionCounts.Codes(e), transactionCounts.Length(e), k,
                           transactionCounts.Multiplicity(e));
  }
}
