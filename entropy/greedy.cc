#include "entropy/greedy.h"

#include <vector>

#include "entropy/entropy_term.h"

bool Greedy(CategoricalDataSet& dataSet, uint32_t k) {
  const uint32_t n = dataSet.recordCount;
  const uint32_t m = dataSet.attributeCount;
  if (k > n) return false;
  dataSet.AllocateFlags();
  int32_t* flags = dataSet.flags.get();
  for (uint32_t i = 0; i < n; ++i) flags[i] = 0;
  dataSet.CountingPass(0);
  const bool logging = dataSet.logEnabled;
  RunLog& log = dataSet.logFile;
  if (logging) log.Open("greedy ");
  if (k == 0) return true;

  std::vector<ValueCountTable>& counts = dataSet.valueCounts;
  uint32_t total = n;
  for (uint32_t scan = 0; scan < k; ++scan) {
    if (logging) log.Printf("Scan %d:\n\n", static_cast<int>(scan));
    bool haveCandidate = false;
    uint32_t cur = 0;
    double entropy = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
      if (flags[i] != 0) continue;
      if (!haveCandidate) {
        --total;
        dataSet.UncountRecord(i);
        entropy = dataSet.Entropy(total);
        haveCandidate = true;
        cur = i;
        flags[i] = 1;
        if (logging) {
          log.Printf("First Scan... So, automatically labeled as outlier.\n");
          log.Printf("Current Outlier: %d\n", static_cast<int>(i));
          log.Printf("Initial Entropy.\n\n");
        }
        continue;
      }

      // cur returns to the counted set and i leaves it.
      double temp = entropy;
      for (uint32_t j = 0; j < m; ++j) {
        const int32_t x = counts[j].Count(dataSet.Code(cur, j));
        temp = temp - EntropyTerm(x, total);
        temp = temp + EntropyTerm(x + 1, total);
      }
      bool sameCodes = true;
      for (uint32_t j = 0; j < m; ++j) {
        const int32_t code = dataSet.Code(i, j);
        const bool same = code == dataSet.Code(cur, j);
        sameCodes = sameCodes && same;
        // x does not include cur: the tables are unchanged by the step above.
        const int32_t x = counts[j].Count(code);
        if (x > 0) {
          if (same) {
            temp = temp - EntropyTerm(x + 1, total);
            temp = temp + EntropyTerm(x, total);
          } else {
            temp = temp - EntropyTerm(x, total);
            if (x - 1 > 0) temp = temp + EntropyTerm(x - 1, total);
          }
        }
      }
      if (logging) {
        log.Printf("Current Outlier: %d\n", static_cast<int>(cur));
        log.Printf("Current Non-outlier: %d\n", static_cast<int>(i));
        log.Printf("Current Entropy: %f\n", entropy);
        log.Printf("Temporar Entropy: %f\n", temp);
      }
      if (entropy - temp > 0 && !sameCodes) {
        flags[cur] = 0;
        flags[i] = 1;
        entropy = temp;
        for (uint32_t j = 0; j < m; ++j) {
          ++counts[j].Count(dataSet.Code(cur, j));
          --counts[j].Count(dataSet.Code(i, j));
        }
        cur = i;
        if (logging) log.Printf("Switched!!!\n\n");
        if (dataSet.exchangeObserver != nullptr) {
          dataSet.exchangeObserver(dataSet.observerContext, dataSet, entropy, total);
        }
      } else if (logging) {
        log.Printf("Not Switched!!!\n\n");
      }
    }
  }
  return true;
}
