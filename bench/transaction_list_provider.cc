/*
 * Hands a table's transactions to a miner one at a time and adds up what the miner reports back.
 * The read position and the tally are separate state: rewinding restarts the transactions but
 * leaves the sums as they are. When itemsets are kept, CandidateCounts repeats the level-wise join
 * on them after the run, using the stored itemsets of one size to count the candidates one size
 * larger.
 */
#include "bench/transaction_list_provider.h"

#include <algorithm>
#include <numeric>

namespace bench {

TransactionListProvider::TransactionListProvider(const TransactionTable& table, bool keepItemsets)
    : table_(table), keepItemsets_(keepItemsets) {}

int TransactionListProvider::NextTransaction(ItemSet& transaction) {
  // The cursor stays at the end, so further calls keep returning 0 with an empty transaction until
  // Rewind.
  if (cursor_ == table_.Count()) {
    transaction.Clear();
    return 0;
  }
  transaction.Assign(table_.Begin(cursor_), table_.Length(cursor_));
  ++cursor_;
  return 1;
}

void TransactionListProvider::AddFrequentItemset(ItemSet& itemset, int32_t support) {
  const size_t size = itemset.Size();
  // Widened before squaring: a support of 100000 squares to 10000000000, past the 32-bit range.
  const uint64_t s = static_cast<uint64_t>(support);
  ++tally_.itemsets;
  tally_.sumSupports += s;
  tally_.sumSquaredSupports += s * s;
  tally_.sumSupportOverSize += static_cast<double>(support) / static_cast<double>(size);
  // The size itself is the index, so size s needs s + 1 entries; growing keeps the counts already
  // there.
  if (tally_.perSize.size() <= size) tally_.perSize.resize(size + 1, 0);
  ++tally_.perSize[size];
  if (keepItemsets_) {
    if (kept_.size() <= size) kept_.resize(size + 1);
    kept_[size].insert(kept_[size].end(), itemset.begin(), itemset.end());
  }
}

#if KORVATH_BENCH_PROVIDER_RUNS
void TransactionListProvider::AddFrequentItemsets(ItemSet& prefix, const uint32_t* lastItems,
                                                  const int32_t* supports, size_t count,
                                                  size_t shared) {
  if (count == 0) return;
  if (keepItemsets_) {
    IAprioriDataProvider::AddFrequentItemsets(prefix, lastItems, supports, count, shared);
    return;
  }
  const size_t size = prefix.Size() + 1;
  tally_.itemsets += count;
  if (tally_.perSize.size() <= size) tally_.perSize.resize(size + 1, 0);
  tally_.perSize[size] += count;
  // The same sums in the same order as one at a time.
  for (size_t i = 0; i < count; ++i) {
    const uint64_t s = static_cast<uint64_t>(supports[i]);
    tally_.sumSupports += s;
    tally_.sumSquaredSupports += s * s;
    // Divided term by term, since dividing the total once could round differently.
    tally_.sumSupportOverSize += static_cast<double>(supports[i]) / static_cast<double>(size);
  }
}
#endif

std::vector<uint64_t> TransactionListProvider::CandidateCounts() const {
  // With L the largest kept size, kept_ has L + 1 entries and the last join makes size L + 1,
  // hence one entry more: L = 3 gives entries 0 to 4. The minimum of 3 makes sure that counts[2]
  // exists.
  std::vector<uint64_t> counts(std::max<size_t>(kept_.size() + 1, 3), 0);
  const uint64_t items = kept_.size() > 1 ? kept_[1].size() : 0;
  counts[2] = items < 2 ? 0 : items * (items - 1) / 2;

  std::vector<uint32_t> candidate;
  for (size_t k = 2; k < kept_.size(); ++k) {
    const std::vector<uint32_t>& level = kept_[k];
    const size_t count = level.size() / k;
    if (count == 0) continue;
    // Sorted positions of the level's itemsets, for the subset look-ups.
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    auto less = [&](size_t a, size_t b) {
      return std::lexicographical_compare(level.begin() + a * k, level.begin() + a * k + k,
                                          level.begin() + b * k, level.begin() + b * k + k);
    };
    std::sort(order.begin(), order.end(), less);
    auto frequent = [&](const uint32_t* subset) {
      size_t low = 0;
      size_t high = count;
      while (low < high) {
        const size_t middle = (low + high) / 2;
        const uint32_t* probe = level.data() + order[middle] * k;
        if (std::lexicographical_compare(probe, probe + k, subset, subset + k)) {
          low = middle + 1;
        } else {
          high = middle;
        }
      }
      // low is now the first itemset not below the subset, so either it equals the subset or the
      // subset is absent.
      return low < count && std::equal(subset, subset + k, level.data() + order[low] * k);
    };

    uint64_t made = 0;
    candidate.resize(k + 1);
    std::vector<uint32_t> subset(k);
    size_t first = 0;
    while (first < count) {
      // One group: the itemsets sharing the first k - 1 items.
      const uint32_t* head = level.data() + order[first] * k;
      size_t last = first + 1;
      // Sorting puts equal prefixes side by side, so a group ends at the first itemset that
      // differs.
      while (last < count && std::equal(head, head + k - 1, level.data() + order[last] * k)) {
        ++last;
      }
      for (size_t p = first; p < last; ++p) {
        for (size_t q = p + 1; q < last; ++q) {
          // In sorted order p's last item comes before q's, so the candidate ascends like the kept
          // itemsets and its subsets can be looked up as they stand. With {1,2}, {1,3} and {2,3},
          // the first two join to {1,2,3}; dropping item 1 leaves {2,3}, which is found, so the
          // candidate counts.
          std::copy(head, head + k - 1, candidate.begin());
          candidate[k - 1] = level[order[p] * k + k - 1];
          candidate[k] = level[order[q] * k + k - 1];
          bool all = true;
          // The subsets without one of the two last items are p and q.
          for (size_t drop = 0; drop + 2 <= k && all; ++drop) {
            size_t out = 0;
            for (size_t i = 0; i <= k; ++i) {
              if (i != drop) subset[out++] = candidate[i];
            }
            all = frequent(subset.data());
          }
          if (all) ++made;
        }
      }
      first = last;
    }
    counts[k + 1] = made;
  }
  while (counts.size() > 3 && counts.back() == 0) counts.pop_back();
  return counts;
}

}  // namespace bench
