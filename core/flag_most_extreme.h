// The outlier selection of the scored detectors (FPOF lowest, Otey highest,
// AVF lowest).
//
// The rule is that of k passes over the records in index order, each
// flagging one more not-yet-flagged record: the first unflagged record of a
// pass becomes its candidate, and a later unflagged record replaces the
// candidate only when its score is strictly more extreme, so ties go to the
// lower index (-0 and +0 are equal). A comparison with NaN is false: a NaN
// candidate is never replaced and a NaN record never replaces a candidate.
// So a pass takes its first unflagged record when that one's score is NaN,
// and otherwise the lowest-index unflagged record with the most extreme
// non-NaN score.
//
// The passes are not run as such: the non-NaN records are ordered once by
// (score, index), keeping only the k first, and each pass takes either its
// first unflagged record (NaN) or the next of that order: O(N log k) in all
// instead of O(k N).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/detector.h"

// Sets flags[r] to 1 for each record r the k passes would flag, the most
// extreme in `direction` first. k <= 0 flags nothing; k >= n flags every
// record. With k small against n, the scan for the k most extreme is split
// over up to `threads` threads (the same flags for every count).
// REQUIRES: flags[0..n) all 0; direction is not kNone.
void FlagMostExtreme(const double* scores, size_t n, int64_t k, ScoreDirection direction,
                     int32_t* flags, int threads = 1);

// Whether the k most extreme of n records are better kept while the
// records are scored (MostExtremeKeeper: k small against n) than chosen
// after all are (FlagMostExtreme).
bool KeepsMostExtreme(size_t n, int64_t k);

// MostExtremeKeeper: the k first non-NaN records in the order of the passes
// (the more extreme first, ties to the lower index) among those added so
// far, for a worker that scores records and selects at once. Records must
// come in increasing index order to each keeper; several keepers may share
// the records between them in any way.
class MostExtremeKeeper {
 public:
  // Holds room for k records: Add allocates nothing.
  MostExtremeKeeper(int64_t k, ScoreDirection direction);

  // Takes records [begin, end) of `scores`, which stays as it is until
  // FlagKept. REQUIRES: begin >= the end of every earlier Add.
  void Add(const double* scores, size_t begin, size_t end);

 private:
  friend void FlagKept(const double*, size_t, int64_t, std::vector<MostExtremeKeeper>&, int32_t*);
  size_t k_;
  bool higher_;
  std::vector<size_t> heap_;
};

// Sets the flags FlagMostExtreme(scores, n, k, direction, flags) sets, from
// keepers of that k and direction that between them were given every
// record of [0, n) once (the k first of all are among the k first of each
// part, the order being total). REQUIRES: flags[0..n) all 0.
void FlagKept(const double* scores, size_t n, int64_t k, std::vector<MostExtremeKeeper>& keepers,
              int32_t* flags);

// Every record in the order the passes take them when k = n: order[p] is
// the record of pass p + 1 (for --sort, the score plot and the ranks of the
// explanations). O(N log N).
// REQUIRES: direction is not kNone.
std::vector<size_t> PassOrder(const std::vector<double>& scores, ScoreDirection direction);
