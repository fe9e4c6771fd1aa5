/*
 * Keeps the state of one level-by-level itemset run: merged counts go in, are held against a
 * support threshold, and become trie levels from which the next candidates are generated.
 * AddItemSupports has to come first, because it creates the trie and sets the threshold, the item
 * codes and k_ = 2. After that k_ decides which counts are accepted, pairs at 2 and candidate
 * counts from 3 on, and both paths end in FinishLevel, which moves k_ on. Each of these steps
 * returns whether generation made the trie deeper, which tells the caller to count another level.
 */
#include "itemsets/scoring/count_distribution_miner.h"

#include <algorithm>
#include <cstdarg>
#include <stdexcept>
#include <string>

#include "itemsets/mining/candidate_generation.h"
#include "itemsets/mining/support_threshold.h"

namespace {

// What one machine charges per exported itemset (apriori_miner.cc).
constexpr uint64_t kExportBytesPerItemset = 16;

}  // namespace

CountDistributionMiner::CountDistributionMiner(double minimumFrequency, uint64_t memoryBudget,
                                               TextSink* progress)
    : minimumFrequency_(minimumFrequency), progress_(progress), budget_(memoryBudget) {}

// The text of AprioriMiner::Run, piece by piece.
void CountDistributionMiner::Line(const char* format, ...) {
  if (progress_ == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  SinkVPrintf(progress_, format, arguments);
  va_end(arguments);
}

void CountDistributionMiner::Begin() {
  Line("\n");
  Line("\n");
  Line("Apriori algorithm starting.\n");
  Line("\n");
  Line("Minimum Frequency = %g\n", minimumFrequency_);
  Line("\n");
  // ScoreFPOF passes 0.0 as the confidence to AprioriMiner::Run, so the matching line here prints
  // that constant.
  Line("Minimum Confidence = %g\n", 0.0);
  Line("\n");
  Line("Finding frequent 1-item sets.\n");
  Line("Calculating the supports of the 1-item sets.\n");
}

bool CountDistributionMiner::AddItemSupports(const ItemSupportCounts& merged) {
  // The cast below would wrap a larger count: 4294967296 transactions would become n = 0 and ruin
  // the threshold.
  if (merged.transactions > UINT32_MAX) {
    throw std::length_error("the table has " + std::to_string(merged.transactions) +
                            " records with items; one run mines at most 4294967295");
  }
  transactions_ = merged.transactions;
  const uint32_t n = static_cast<uint32_t>(merged.transactions);
  const uint64_t threshold = SupportThreshold(n, minimumFrequency_);
  budget_.SetRun(threshold, minimumFrequency_, n);
  threshold_ = static_cast<double>(threshold);
  // Codes by ascending support, equal supports by ascending value.
  std::vector<std::pair<uint64_t, uint32_t>> frequent;
  for (const auto& [value, rows] : merged.items) {
    if (rows >= threshold) frequent.emplace_back(rows, value);
  }
  // With threshold 2, items 7 and 3 in 5 rows each and item 9 in 2 rows sort to (2, 9), (5, 3),
  // (5, 7), so codes 0, 1, 2 stand for 9, 3, 7.
  std::sort(frequent.begin(), frequent.end());
  std::vector<uint32_t> supports;
  valueByCode_.clear();
  for (const auto& [rows, value] : frequent) {
    valueByCode_.push_back(value);
    supports.push_back(static_cast<uint32_t>(rows));
  }
  Line("Inserting the 1-item sets into the trie.\n");
  trie_ = std::make_unique<ItemsetTrie>(n, &budget_);
  trie_->AddFrequentItems(supports);
  // Read before generating, so that a greater depth afterwards can only come from new candidates.
  before_ = trie_->Depth();
  Line("\n");
  Line("Generating the %u-item candidates.\n", 2u);
  GenerateCandidates(*trie_, 1);
  k_ = 2;
  return before_ < trie_->Depth();
}

void CountDistributionMiner::BeginLevel() {
  Line("Finding the support of the %u-item candidates.\n", k_);
}

// A pair's key is first code * items + second code: with 5 items, key 8 is the pair {1, 3}, as 8 /
// 5 = 1 and 8 % 5 = 3. A different item count would split the keys wrongly, hence the check.
bool CountDistributionMiner::AddPairCounts(const PairCounts& merged) {
  const uint64_t items = valueByCode_.size();
  if (k_ != 2 || merged.itemCount != items) {
    throw std::invalid_argument("the pair counts are not of this run's frequent items");
  }
  // As one machine's pair step: under each item, the later items whose pair
  // reaches the threshold, ascending.
  uint64_t kept = 0;
  // OpenLevel is given the level's size before any node is appended, so this test must stay the
  // same as the one in the loop below.
  for (const auto& [key, rows] : merged.pairs) kept += rows >= threshold_ ? 1 : 0;
  trie_->OpenLevel(kept, 2);
  // One cursor serves all parents, which relies on ascending keys: a key whose first code is below
  // i would stop it for good and drop every pair after it.
  size_t at = 0;
  for (uint64_t i = 0; i < items; ++i) {
    trie_->BeginChildren(i);
    for (; at < merged.pairs.size() && merged.pairs[at].first / items == i; ++at) {
      if (static_cast<double>(merged.pairs[at].second) >= threshold_) {
        trie_->Append(static_cast<uint32_t>(merged.pairs[at].first % items),
                      static_cast<uint32_t>(merged.pairs[at].second));
      }
    }
  }
  trie_->CloseLevel();
  return FinishLevel();
}

bool CountDistributionMiner::AddCandidateCounts(const std::vector<uint64_t>& merged) {
  if (k_ < 3 || trie_->LevelCount() != k_ || merged.size() != trie_->LevelSize(k_)) {
    throw std::invalid_argument("the candidate counts are not of this level's candidates");
  }
  for (size_t c = 0; c < merged.size(); ++c) {
    // Counts are matched to nodes by position alone, in the order Candidates() lists them. The
    // sums are 64-bit and the counter 32-bit: a plain cast would turn 4294967301 into 5 and get a
    // frequent itemset pruned, so the value is capped.
    trie_->Node(k_, c).counter = static_cast<uint32_t>(std::min<uint64_t>(merged[c], UINT32_MAX));
  }
  return FinishLevel();
}

// The depth is taken after pruning, so the result reflects only what generation adds. Since k_
// moves on in between, finishing level 2 announces the 3-item candidates and extends level k_ - 1
// = 2.
bool CountDistributionMiner::FinishLevel() {
  Line("Pruning infrequent items.\n");
  PruneInfrequent(*trie_, threshold_, k_);
  before_ = trie_->Depth();
  ++k_;
  Line("\n");
  Line("Generating the %u-item candidates.\n", k_);
  GenerateCandidates(*trie_, k_ - 1);
  return before_ < trie_->Depth();
}

// The list is flat: candidate c occupies codes[c * k_] up to codes[c * k_ + k_ - 1]. It is empty
// at level 2, whose pairs are counted without a list, and when the trie has no level k_.
std::vector<uint32_t> CountDistributionMiner::Candidates() const {
  std::vector<uint32_t> codes;
  if (k_ < 3 || trie_->LevelCount() != k_) return codes;
  const size_t count = trie_->LevelSize(k_);
  codes.reserve(count * k_);
  TrieLevelWalk walk(*trie_, k_);
  for (size_t c = 0; c < count; ++c) {
    walk.MoveTo(c);
    for (uint32_t level = 1; level <= k_; ++level) codes.push_back(walk.Item(level));
  }
  return codes;
}

// Counts every node of the trie, so while a level is still to be counted its candidates are
// included.
uint64_t CountDistributionMiner::ItemsetCount() const {
  uint64_t itemsets = 0;
  if (!trie_) return 0;
  for (uint32_t level = 1; level <= trie_->LevelCount(); ++level) {
    itemsets += trie_->LevelSize(level);
  }
  return itemsets;
}

uint32_t CountDistributionMiner::LargestItemset() const { return trie_ ? trie_->LevelCount() : 0; }

LearnedItemsets CountDistributionMiner::Learned(uint32_t records, uint32_t attributes) {
  LearnedItemsets learned;
  learned.records = records;
  learned.attributes = attributes;
  if (!trie_) return learned;
  // Charged before the arrays grow, so that an exhausted budget throws before the export is built.
  budget_.Charge(ItemsetCount() * kExportBytesPerItemset, trie_->Depth());
  for (uint32_t level = 1; level <= trie_->LevelCount(); ++level) {
    TrieLevelWalk walk(*trie_, level);
    for (size_t c = 0; c < trie_->LevelSize(level); ++c) {
      walk.MoveTo(c);
      learned.sizes.push_back(level);
      learned.supports.push_back(static_cast<int32_t>(trie_->Node(level, c).counter));
      // Items of all itemsets are appended back to back, translated from codes to values; sizes
      // tells a reader where each itemset ends.
      for (uint32_t l = 1; l <= level; ++l) learned.items.push_back(valueByCode_[walk.Item(l)]);
    }
  }
  return learned;
}
