#include "entropy/avf.h"

bool Avf(CategoricalDataSet& dataSet, uint32_t k) {
  const uint32_t n = dataSet.recordCount;
  const uint32_t m = dataSet.attributeCount;
  if (k > n) return false;
  dataSet.AllocateFlags();
  dataSet.AllocateScores();
  int32_t* flags = dataSet.flags.get();
  double* scores = dataSet.scores.get();
  if (dataSet.logEnabled) dataSet.logFile.Open("avf ");

  for (uint32_t i = 0; i < n; ++i) {
    flags[i] = 0;
    scores[i] = 0.0;
  }
  dataSet.CountingPass(0);
  dataSet.logFile.Printf("AVF Scores:\n\n");

  // Formed in 64 bits: a 32-bit product would wrap for tables of 2^32
  // entries or more, and is the same number below that.
  const double entries = static_cast<double>(static_cast<uint64_t>(n) * m);
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < m; ++j) {
      scores[i] += static_cast<double>(dataSet.valueCounts[j].Count(dataSet.Code(i, j)));
    }
    scores[i] /= entries;
  }

  for (uint32_t pass = 0; pass < k; ++pass) {
    bool haveCandidate = false;
    uint32_t candidate = 0;
    for (uint32_t r = 0; r < n; ++r) {
      if (flags[r] != 0) continue;
      if (!haveCandidate) {
        haveCandidate = true;
        candidate = r;
        flags[r] = 1;
      } else if (scores[r] < scores[candidate]) {
        flags[candidate] = 0;
        flags[r] = 1;
        candidate = r;
      }
    }
  }

  for (uint32_t i = 0; i < k; ++i) {
    dataSet.logFile.Printf("Point %d\t\tScore: %f\t\tFlag: %d\n", static_cast<int>(i), scores[i],
                           flags[i]);
  }
  return true;
}
