#include "itemsets/mining/apriori_miner.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "itemsets/gateway/apriori_data_provider.h"
#include "itemsets/mining/candidate_generation.h"
#include "itemsets/mining/item_set.h"
#include "itemsets/mining/itemset_export.h"
#include "itemsets/mining/itemset_trie.h"
#include "itemsets/mining/pair_counting.h"
#include "itemsets/mining/scan_counting.h"
#include "itemsets/mining/support_threshold.h"
#include "itemsets/mining/vertical_counting.h"

namespace {

// What the provider is taken to store per exported itemset (its flat list:
// support, sizes, about one new item), charged before the export.
constexpr uint64_t kExportBytesPerItemset = 16;

// What one step of a transaction's walk through the trie (a merge step or
// a counter update, scattered) costs in word ANDs and popcounts of the
// intersections: about 16, measured on the FIMI files (mushroom, chess,
// retail, T10I4D100K).
constexpr uint64_t kScanStepWords = 16;

}  // namespace

AprioriMiner::AprioriMiner(TextSink* progress, uint64_t memoryBudget)
    : budget_(memoryBudget),
      transactionCounts(&budget_),
      candidateStats_(std::make_unique<CandidateStats>()),
      progress_(progress) {}

AprioriMiner::~AprioriMiner() = default;

// Writes one piece of text ending in a single line end; a console sink
// flushes it, so that the lines reach the terminal in order with the host's
// own output. "%g" is the stream's default floating-point format.
void AprioriMiner::Line(const char* format, ...) {
  if (progress_ == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  SinkVPrintf(progress_, format, arguments);
  va_end(arguments);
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

  std::vector<uint32_t> supports;
  const uint32_t transactionCount = provider.CalculateItemSupports(minimumFrequency, supports);
  const uint64_t threshold = SupportThreshold(transactionCount, minimumFrequency);
  budget_.SetRun(threshold, minimumFrequency, transactionCount);
  threshold_ = static_cast<double>(threshold);

  Line("Inserting the 1-item sets into the trie.\n");
  trie = std::make_unique<ItemsetTrie>(transactionCount, &budget_);
  trie->AddFrequentItems(supports);
  std::vector<uint32_t>().swap(supports);

  uint32_t before = trie->Depth();
  Line("\n");
  Line("Generating the %u-item candidates.\n", 2u);
  *candidateStats_ = GenerateCandidates(*trie, 1);
  uint32_t k = 2;
  // Stops when a candidate step added nothing (the depth did not grow).
  while (before < trie->Depth()) {
    CheckInterruption(interruption_);
    provider.Rewind();
    Line("Finding the support of the %u-item candidates.\n", k);
    CountSupports(k, provider);
    Line("Pruning infrequent items.\n");
    PruneInfrequent(*trie, threshold_, k);
    before = trie->Depth();
    ++k;
    Line("\n");
    Line("Generating the %u-item candidates.\n", k);
    *candidateStats_ = GenerateCandidates(*trie, k - 1, CandidatesToReserve(k - 1));
  }

  // The bitsets have served; the provider's store comes next.
  bitsets_.reset();
  uint64_t itemsets = 0;
  for (uint32_t level = 1; level <= trie->LevelCount(); ++level) {
    itemsets += trie->LevelSize(level);
  }
  budget_.Charge(itemsets * kExportBytesPerItemset, trie->Depth());
  ExportFrequentItemsets(*trie, provider);
}

// When every pair of siblings might not fit in what the budget has left,
// the level is counted first, without memory: a level too large then fails
// before a node of it exists (its block is charged at once), and one that
// fits is made in one block.
uint64_t AprioriMiner::CandidatesToReserve(uint32_t k) {
  const uint64_t left = budget_.Limit() - std::min(budget_.Limit(), budget_.InUse());
  const uint64_t room = left / sizeof(TrieNode) / 4;
  // No parent has more children than there are frequent items: most levels
  // are cleared without a pass over their parents.
  const uint64_t crude = uint64_t{trie->LevelSize(k)} * (trie->LevelSize(1) / 2 + 1);
  if (crude <= room) return 0;
  if (CandidateBound(*trie, k) <= room) return 0;
  return CountCandidates(*trie, k);
}

bool AprioriMiner::PreferBitsets(const CandidateStats& stats) const {
  if (counting_ != Counting::kChoose) return counting_ == Counting::kBitsets;
  const uint64_t words = (transactionCounts.TotalMultiplicity() + 63) / 64;
  // Building the bitsets must not cost much more than the store itself.
  if (!bitsets_) {
    const uint64_t bytes = TransactionBitsets::BytesFor(transactionCounts, trie->LevelSize(1));
    if (bytes > 4 * transactionCounts.MemoryBytes() + (uint64_t{1} << 20)) return false;
  }
  // Per candidate one AND over its parent's nonzero words, and per parent
  // one over its own parent's (shared ancestors come cheaper still): a
  // word per transaction of the set at most. The walk touches every
  // candidate once per containing transaction, and every transaction.
  const uint64_t bitsetWork = std::min(words * stats.candidates, stats.parentSupport) +
                              std::min(words * stats.parents, stats.grandparentSupport);
  const uint64_t scanWork = kScanStepWords * (stats.supportBound + transactionCounts.TotalCodes());
  return bitsetWork < scanWork;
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
    CountFrequentPairs(*trie, transactionCounts, threshold_, &budget_);
    return;
  }
  const bool bitsets = PreferBitsets(*candidateStats_);
  const size_t logged = std::strlen(countingLog_);
  if (logged + 1 < sizeof countingLog_) countingLog_[logged] = bitsets ? 'B' : 'S';
  if (bitsets) {
    if (!bitsets_) {
      bitsets_ =
          std::make_unique<TransactionBitsets>(transactionCounts, trie->LevelSize(1), &budget_, k);
    }
    CountLevelByBitsets(*trie, k, *bitsets_, &budget_);
  } else {
    CountLevelByScan(*trie, k, transactionCounts, &budget_);
  }
}
