// How well one run's flags and scores find a known class of records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/detector.h"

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

// The average precision of the ranking by score, the most outlying first:
// the precision at each record of the class, averaged over the class. A run
// of equal scores is one step, as in the usual step-wise form: each of its
// class records counts the precision at the end of the run. NaN when a
// score is NaN or the class is empty.
double AveragePrecision(const std::vector<double>& scores, const std::vector<bool>& inClass,
                        bool higherIsOutlying);

// The average precision of a ranking that holds only `picks` (record
// numbers, the first the most outlying): the class records among them count
// the precision at their place, those not picked count 0. NaN for an empty
// class.
double AveragePrecisionOfPicks(const std::vector<uint32_t>& picks,
                               const std::vector<bool>& inClass);

// What one run gives an evaluation: the average precision of its scores (of
// its picks for greedy, which has no scores), their ROC AUC, and the
// precision of its flags. NaN where the run has nothing to measure it by.
struct RunMeasures {
  double averagePrecision = 0;
  double rocAuc = 0;
  double precisionAtK = 0;
  bool fromPicks = false;  // the average precision is over the picks
};

RunMeasures MeasureRun(const DetectionResult& result, const std::vector<bool>& inClass);
