// How well one run's flags and scores find a known class of records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Evaluation {
  size_t records = 0;
  size_t flagged = 0;    // k
  size_t classSize = 0;  // records of the outlier class
  size_t hits = 0;       // flagged records of the outlier class
  double precision = 0;  // hits / flagged (NaN when nothing is flagged)
  double recall = 0;     // hits / classSize (NaN for an empty class)
};

// `flags` and `inClass` have one entry per record; a flag is 1 or 0.
Evaluation EvaluateFlags(const std::vector<int32_t>& flags, const std::vector<bool>& inClass);

// The ROC AUC of the scores as a detector of the class: the chance that a
// random record of the class is more outlying than a random other record,
// ties counting one half. `higherIsOutlying` gives the method's direction.
// NaN when a score is NaN or when either group is empty.
double RocAuc(const std::vector<double>& scores, const std::vector<bool>& inClass,
              bool higherIsOutlying);
