#include "itemsets/mining/apriori_miner.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "itemsets/gateway/apriori_data_provider.h"
#include "itemsets/mining/candidate_generation.h"
#include "itemsets/mining/depth_first_growth.h"
#include "itemsets/mining/item_set.h"
#include "itemsets/mining/itemset_export.h"
#include "itemsets/mining/itemset_trie.h"
#include "itemsets/mining/pair_counting.h"
#include "itemsets/mining/scan_counting.h"
#include "itemsets/mining/support_histogram.h"
#include "itemsets/mining/support_threshold.h"
#include "itemsets/mining/vertical_counting.h"

namespace {

// What the provider is taken to store per exported itemset (its flat list:
// support, sizes, about one new item), charged before the export.
constexpr uint64_t kExportBytesPerItemset = 16;

}  // namespace

AprioriMiner::AprioriMiner(TextSink* progress, uint64_t memoryBudget)
    : budget_(memoryBudget),
      transactionCounts(&budget_),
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

  const uint32_t transactionCount =
      provider.CalculateItemSupports(minimumFrequency, itemSupports_);
  const uint64_t threshold = SupportThreshold(transactionCount, minimumFrequency);
  budget_.SetRun(threshold, minimumFrequency, transactionCount);
  threshold_ = static_cast<double>(threshold);

  Line("Inserting the 1-item sets into the trie.\n");
  try {
    MineLevels(transactionCount, provider);
  } catch (MiningMemoryExhausted& exhausted) {
    exhausted.AppendSuggestion(SuggestedThreshold(), transactionCount);
    throw;
  }
}

void AprioriMiner::MineLevels(uint32_t transactionCount, IAprioriDataProvider& provider) {
  trie = std::make_unique<ItemsetTrie>(transactionCount, &budget_);
  trie->AddFrequentItems(itemSupports_);
  std::vector<uint32_t>().swap(itemSupports_);

  const uint32_t before = trie->Depth();
  Line("\n");
  Line("Generating the %u-item candidates.\n", 2u);
  GenerateCandidates(*trie, 1);
  uint32_t k = 2;
  // Stops when a level has no candidates (for k = 2: no frequent item).
  bool candidates = before < trie->Depth();
  while (candidates) {
    CheckInterruption(interruption_);
    provider.Rewind();
    Line("Finding the support of the %u-item candidates.\n", k);
    // From level 3 on, each level was counted and pruned as it was made.
    if (k == 2) CountPairs(provider);
    Line("Pruning infrequent items.\n");
    ++k;
    Line("\n");
    Line("Generating the %u-item candidates.\n", k);
    candidates = MakeLevel(k - 1);
  }
  // The bitsets have served; the provider's store comes next.
  bitsets_.reset();
  uint64_t itemsets = 0;
  for (uint32_t level = 1; level <= trie->LevelCount(); ++level) {
    itemsets += trie->LevelSize(level);
  }
  budget_.Charge(itemsets * kExportBytesPerItemset, trie->Depth());
  ExportFrequentItemsets(*trie, provider, threads_);
}

// A grown level never exceeds every pair of siblings: where that many
// nodes fit in half of what the budget has left, the room is taken at once
// (no regrowth; what stays unused is never touched, and is given back).
// Otherwise the level is counted first, without memory: one too large then
// fails before a node of it exists, and one that fits is made in one block.
size_t AprioriMiner::LevelToReserve(uint32_t k) {
  const uint64_t left = budget_.Limit() - std::min(budget_.Limit(), budget_.InUse());
  const uint64_t room = left / sizeof(TrieNode) / 2;
  const uint64_t bound = CandidateBound(*trie, k);
  if (bound <= room) return static_cast<size_t>(bound);
  // Counting a huge level takes long: where the supports alone prove that
  // it cannot fit, it is refused at once.
  const uint64_t sure = SurelyFrequentPairs(*trie, k, threshold_, left / sizeof(TrieNode));
  budget_.Charge(sure * sizeof(TrieNode), k + 1);
  budget_.Release(sure * sizeof(TrieNode));
  countedLevel_ = std::make_unique<SupportHistogram>(trie->RootCounter());
  const uint64_t count =
      GrowLevelBySiblingPairs(*trie, k, *bitsets_, threshold_, &budget_, 0, countedLevel_.get());
  budget_.Charge(count * sizeof(TrieNode), k + 1);
  budget_.Release(count * sizeof(TrieNode));
  return static_cast<size_t>(count);
}

// Depth first, the levels grow together and cannot be counted first: where
// one frequent itemset found greedily already has more subsets than fit,
// the levels are grown one at a time, so that the first one too large is
// counted and refused before it is made.
bool AprioriMiner::DepthFirstMightFit() const {
  const size_t items = trie->LevelSize(1);
  const size_t words = bitsets_->Words();
  if (items == 0 || words == 0) return true;
  std::vector<uint64_t> common(bitsets_->Of(static_cast<uint32_t>(items - 1)),
                               bitsets_->Of(static_cast<uint32_t>(items - 1)) + words);
  uint32_t size = 1;
  for (size_t item = items - 1; item-- > 0 && size < 60;) {
    const uint64_t* bits = bitsets_->Of(static_cast<uint32_t>(item));
    uint64_t support = 0;
    for (size_t w = 0; w < words; ++w) support += __builtin_popcountll(common[w] & bits[w]);
    if (static_cast<double>(support) < threshold_) continue;
    for (size_t w = 0; w < words; ++w) common[w] &= bits[w];
    ++size;
  }
  const uint64_t left = budget_.Limit() - std::min(budget_.Limit(), budget_.InUse());
  return size < 60 && (uint64_t{1} << size) <= left / sizeof(TrieNode);
}

// The lowest threshold at which what was counted could fit, for the
// refusal: every frequent itemset held, and the level counted first.
uint64_t AprioriMiner::SuggestedThreshold() const {
  const uint32_t transactions = trie ? trie->RootCounter() : 0;
  SupportHistogram histogram(transactions);
  if (trie) histogram.AddTrie(*trie, countedLevel_ ? trie->Depth() : trie->LevelCount());
  if (countedLevel_) histogram.Merge(*countedLevel_);
  const uint64_t fixed =
      transactionCounts.MemoryBytes() +
      (bitsets_ ? TransactionBitsets::BytesFor(transactionCounts, trie->LevelSize(1)) : 0);
  return histogram.LowestFitting(static_cast<uint64_t>(threshold_),
                                 sizeof(TrieNode) + kExportBytesPerItemset, fixed,
                                 budget_.Limit());
}

bool AprioriMiner::PreferBitsets() const {
  if (counting_ != Counting::kChoose) {
    return counting_ == Counting::kBitsets || counting_ == Counting::kLevelPairs;
  }
  if (bitsets_) return true;
  // Building the bitsets must not cost much more than the store itself.
  const uint64_t bytes = TransactionBitsets::BytesFor(transactionCounts, trie->LevelSize(1));
  return bytes <= 4 * transactionCounts.MemoryBytes() + (uint64_t{1} << 20);
}

// Every level from 3 on is made counted and pruned, holding frequent
// itemsets only. With bitsets no candidate is made: all levels are grown
// depth first at level 2, or one at a time, level by level, where that
// might not fit (the level-wise growth needs less room: each level is
// counted or reserved, not grown). Without, each level's candidates are
// made and counted by scanning, a block of first items at a time. Either
// way the answer is whether the level had a candidate, which is what the
// progress lines follow.
bool AprioriMiner::MakeLevel(uint32_t k) {
  if (grownAhead_) {
    if (trie->LevelCount() > k) {
      trie->SetDepth(k + 1);
      LogCounting('B');
      return true;
    }
  }
  if (trie->Depth() != k || trie->LevelCount() != k) return false;
  if (grownAhead_) return CountCandidates(*trie, k) > 0;
  const bool bitsets = PreferBitsets();
  if (!bitsets && k == 2 &&
      (counting_ == Counting::kChoose || counting_ == Counting::kFromStore)) {
    try {
      GrowLevelsDepthFirst(*trie, transactionCounts, threshold_, &budget_, interruption_);
      grownAhead_ = true;
      return MakeLevel(k);
    } catch (const MiningMemoryExhausted&) {
      // Level by level below, by scanning: the first level that does not
      // fit is named.
    }
  }
  if (!bitsets) {
    LogCounting('S');
    // A block of candidates at a time, bounded by the level below (at
    // least a few hundred kilobytes of nodes, so that the passes stay few).
    const uint64_t block = blockCandidates_ != 0
                               ? blockCandidates_
                               : std::max<uint64_t>(uint64_t{1} << 17, trie->LevelSize(k) / 2);
    if (MakeLevelByScanInBlocks(*trie, k, transactionCounts, threshold_, &budget_, block) == 0) {
      return false;
    }
    if (trie->LevelCount() > k) trie->SetDepth(k + 1);
    return true;
  }
  if (!bitsets_) {
    bitsets_ = std::make_unique<TransactionBitsets>(transactionCounts, trie->LevelSize(1), &budget_,
                                                    k + 1);
  }
  if (k == 2 && counting_ != Counting::kLevelPairs && DepthFirstMightFit()) {
    try {
      GrowLevelsDepthFirst(*trie, *bitsets_, threshold_, &budget_, interruption_, threads_);
      grownAhead_ = true;
      return MakeLevel(k);
    } catch (const MiningMemoryExhausted&) {
      // Level by level below: the first level that does not fit is named.
    }
  }
  LogCounting('B');
  if (GrowLevelBySiblingPairs(*trie, k, *bitsets_, threshold_, &budget_, LevelToReserve(k)) > 0) {
    countedLevel_.reset();
    trie->SetDepth(k + 1);
    return true;
  }
  countedLevel_.reset();
  // No frequent (k+1)-itemset: there were candidates if the join makes one.
  return CountCandidates(*trie, k) > 0;
}

void AprioriMiner::LogCounting(char way) {
  const size_t logged = std::strlen(countingLog_);
  if (logged + 1 < sizeof countingLog_) countingLog_[logged] = way;
}

void AprioriMiner::CountPairs(IAprioriDataProvider& provider) {
  ItemSet transaction;
  std::vector<uint32_t> codes;
  // The frequent items' supports count their codes in all transactions.
  uint64_t codeCount = 0;
  for (size_t item = 0; item < trie->LevelSize(1); ++item) codeCount += trie->Node(1, item).counter;
  transactionCounts.Reserve(codeCount, trie->RootCounter(), trie->LevelSize(1));
  while (provider.NextTransaction(transaction) != 0) {
    provider.RecodeTransaction(transaction, codes);
    // Fewer than two frequent items: no candidate of any size from 2 on.
    if (codes.size() >= 2) transactionCounts.Add(codes.data(), codes.size());
  }
  transactionCounts.Consolidate();
  CountFrequentPairs(*trie, transactionCounts, threshold_, &budget_, threads_);
}
