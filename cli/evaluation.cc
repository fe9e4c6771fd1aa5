/*
 * Turns one detection run into figures against the known class. MeasureRun ties the measures
 * together: the flags give the precision, and the scores, or failing them the picks, give the
 * average precision. Flags, scores and inClass are matched by position, one entry per record,
 * while picks hold record numbers. NaN stands for a figure that cannot be had, so callers must
 * test for it before they average or print.
 */
#include "cli/evaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

Evaluation EvaluateFlags(const std::vector<int32_t>& flags, const std::vector<bool>& inClass) {
  Evaluation result;
  result.records = flags.size();
  for (size_t i = 0; i < flags.size(); ++i) {
    const bool flagged = flags[i] == 1;
    result.flagged += flagged;
    result.classSize += inClass[i];
    result.hits += flagged && inClass[i];
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  result.precision = result.flagged == 0 ? nan : double(result.hits) / double(result.flagged);
  result.recall = result.classSize == 0 ? nan : double(result.hits) / double(result.classSize);
  return result;
}

double AveragePrecision(const std::vector<double>& scores, const std::vector<bool>& inClass,
                        bool higherIsOutlying) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const size_t n = scores.size();
  // NaN compares false with every number, which breaks the ordering std::sort requires, so it is
  // ruled out before sorting.
  for (double score : scores) {
    if (std::isnan(score)) return nan;
  }
  const size_t positives = static_cast<size_t>(std::count(inClass.begin(), inClass.end(), true));
  if (positives == 0) return nan;
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  auto outlyingness = [&](size_t i) { return higherIsOutlying ? scores[i] : -scores[i]; };
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return outlyingness(a) > outlyingness(b); });
  double sum = 0;
  size_t seen = 0;
  size_t hits = 0;
  for (size_t start = 0; start < n;) {
    size_t end = start;
    size_t runHits = 0;
    while (end < n && outlyingness(order[end]) == outlyingness(order[start])) {
      runHits += inClass[order[end]];
      ++end;
    }
    seen = end;
    hits += runHits;
    // Each class record in the run counts the precision at the run's end. For scores 3, 3, 3, 1
    // with the class at the first, second and fourth, the runs add 2 * 2/3 and 1 * 3/4, and
    // dividing by 3 gives 25/36.
    sum += double(runHits) * double(hits) / double(seen);
    start = end;
  }
  return sum / double(positives);
}

double AveragePrecisionOfPicks(const std::vector<uint32_t>& picks,
                               const std::vector<bool>& inClass) {
  const size_t positives = static_cast<size_t>(std::count(inClass.begin(), inClass.end(), true));
  if (positives == 0) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0;
  size_t hits = 0;
  for (size_t place = 0; place < picks.size(); ++place) {
    if (!inClass[picks[place]]) continue;
    ++hits;
    sum += double(hits) / double(place + 1);
  }
  // Divides by the whole class, not by the hits, which is what makes an unpicked class record
  // count 0.
  return sum / double(positives);
}

double RocAuc(const std::vector<double>& scores, const std::vector<bool>& inClass,
              bool higherIsOutlying) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const size_t n = scores.size();
  for (double score : scores) {
    if (std::isnan(score)) return nan;
  }
  // Mann-Whitney: rank by outlyingness (mid-ranks for ties), sum the ranks
  // of the class.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  auto outlyingness = [&](size_t i) { return higherIsOutlying ? scores[i] : -scores[i]; };
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return outlyingness(a) < outlyingness(b); });
  double rankSum = 0;
  size_t positives = 0;
  for (size_t start = 0; start < n;) {
    size_t end = start + 1;
    while (end < n && outlyingness(order[end]) == outlyingness(order[start])) ++end;
    // Ranks start at 1 and end is one past the run: start 1 and end 3 cover ranks 2 and 3, so both
    // records get 2.5.
    const double midRank = (double(start + 1) + double(end)) / 2.0;
    for (size_t i = start; i < end; ++i) {
      if (inClass[order[i]]) {
        rankSum += midRank;
        ++positives;
      }
    }
    start = end;
  }
  const size_t negatives = n - positives;
  if (positives == 0 || negatives == 0) return nan;
  const double p = double(positives);
  // Takes off the smallest rank sum that p records can have, which leaves the number of pairs the
  // class record wins, ties as halves. Scores 1, 2, 2 with the class at the second give (2.5 - 1)
  // / (1 * 2) = 0.75.
  return (rankSum - p * (p + 1) / 2.0) / (p * double(negatives));
}

RunMeasures MeasureRun(const DetectionResult& result, const std::vector<bool>& inClass) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  RunMeasures measures;
  measures.precisionAtK = EvaluateFlags(result.flags, inClass).precision;
  // Scores take precedence: picks are looked at only when the run has no score direction.
  if (result.direction != ScoreDirection::kNone) {
    const bool higher = result.direction == ScoreDirection::kHigherIsOutlying;
    measures.averagePrecision = AveragePrecision(result.scores, inClass, higher);
    measures.rocAuc = RocAuc(result.scores, inClass, higher);
  } else if (!result.picks.empty()) {
    measures.averagePrecision = AveragePrecisionOfPicks(result.picks, inClass);
    measures.rocAuc = nan;
    measures.fromPicks = true;
  } else {
    measures.averagePrecision = nan;
    measures.rocAuc = nan;
  }
  return measures;
}
