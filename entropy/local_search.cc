#include "entropy/local_search.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "entropy/entropy_term.h"

namespace {

// True when `outliers` (ascending) equals one of the sets in `history`,
// which holds earlier sets of the same size one after another.
bool SeenBefore(const std::vector<uint32_t>& outliers, const std::vector<uint32_t>& history) {
  const size_t size = outliers.size();
  if (size == 0) return true;  // without outliers nothing can change
  for (size_t start = 0; start + size <= history.size(); start += size) {
    if (std::equal(outliers.begin(), outliers.end(), history.begin() + start)) return true;
  }
  return false;
}

}  // namespace

bool LocalSearch(CategoricalDataSet& dataSet, uint32_t k) {
  const uint32_t n = dataSet.recordCount;
  const uint32_t m = dataSet.attributeCount;
  if (k > n) return false;
  dataSet.AllocateFlags();
  int32_t* flags = dataSet.flags.get();
  for (uint32_t i = 0; i < n; ++i) flags[i] = i < k ? 1 : 0;
  dataSet.CountingPass(k);

  std::vector<ValueCountTable>& counts = dataSet.valueCounts;
  const uint32_t total = n - k;
  double entropy = dataSet.Entropy(total);

  // The outliers in ascending index order: the flags say the same, but
  // walking this list costs k per non-outlier instead of N.
  std::vector<uint32_t> outliers(k);
  for (uint32_t i = 0; i < k; ++i) outliers[i] = i;
  // The final outlier set of every pass that made an exchange.
  std::vector<uint32_t> history;

  for (;;) {
    bool exchanged = false;
    for (uint32_t d = 0; d < n; ++d) {
      if (flags[d] != 0) continue;
      double f = entropy;
      for (uint32_t j = 0; j < m; ++j) {
        const int32_t x = counts[j].Count(dataSet.Code(d, j));
        f = f - EntropyTerm(x, total);
        if (x - 1 > 0) f = f + EntropyTerm(x - 1, total);
      }

      bool haveBest = false;
      size_t bestSlot = 0;
      double a = entropy;
      for (size_t slot = 0; slot < outliers.size(); ++slot) {
        const uint32_t o = outliers[slot];
        double h = f;
        bool sameCodes = true;
        for (uint32_t l = 0; l < m; ++l) {
          const int32_t code = dataSet.Code(o, l);
          // x still includes d: the tables are unchanged by the step above.
          const int32_t x = counts[l].Count(code);
          if (x <= 0) {
            sameCodes = false;  // d is counted, so its code has a count
            h = h + EntropyTerm(x + 1, total);
          } else if (code == dataSet.Code(d, l)) {
            h = h - EntropyTerm(x - 1, total);
            h = h + EntropyTerm(x, total);
          } else {
            sameCodes = false;
            h = h - EntropyTerm(x, total);
            h = h + EntropyTerm(x + 1, total);
          }
        }
        if (!sameCodes && entropy - h > 0 && a - h > 0) {
          haveBest = true;
          bestSlot = slot;
          a = h;
        }
      }
      if (!haveBest) continue;

      const uint32_t best = outliers[bestSlot];
      flags[best] = 0;
      flags[d] = 1;
      entropy = a;
      for (uint32_t l = 0; l < m; ++l) {
        ++counts[l].Count(dataSet.Code(best, l));
        --counts[l].Count(dataSet.Code(d, l));
      }
      // Keep the list ascending: best leaves its slot, d takes its place
      // among the others.
      outliers.erase(outliers.begin() + static_cast<std::ptrdiff_t>(bestSlot));
      outliers.insert(std::upper_bound(outliers.begin(), outliers.end(), d), d);
      exchanged = true;
      if (dataSet.exchangeObserver != nullptr) {
        dataSet.exchangeObserver(dataSet.observerContext, dataSet, entropy, total);
      }
    }
    if (!exchanged) return true;
    if (SeenBefore(outliers, history)) return true;
    history.insert(history.end(), outliers.begin(), outliers.end());
  }
}
