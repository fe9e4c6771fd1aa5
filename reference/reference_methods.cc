/*
 * Flags k outlying records of a categorical table by three methods that share per-attribute value
 * counts, filled by CountingPass. Avf scores each record by how common its values are and lets
 * FlagByPasses pick the lowest. Greedy takes one more record out of the counts per scan, while
 * LocalSearch starts from k outliers and swaps them. Both try an exchange by adjusting a carried
 * entropy term by term, and change the counts only when they accept it.
 */
#include "reference/reference_methods.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "entropy/entropy_term.h"
#include "entropy/selbrin_method_detector.h"
#include "reference/reference_selection.h"
#include "reference/plain_counting.h"

namespace reference {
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

bool Avf(CategoricalDataSet& dataSet, uint32_t k) {
  const uint32_t n = dataSet.recordCount;
  const uint32_t m = dataSet.attributeCount;
  if (k > n) return false;
  dataSet.AllocateFlags();
  dataSet.AllocateScores();
  int32_t* flags = dataSet.flags.data();
  double* scores = dataSet.scores.data();
  for (uint32_t i = 0; i < n; ++i) {
    flags[i] = 0;
    scores[i] = 0.0;
  }
  reference::CountingPass(dataSet, 0);
  if (dataSet.logEnabled) dataSet.logFile.Open("avf ");
  dataSet.logFile.Printf("AVF Scores:\n\n");

  // Formed in 64 bits: a 32-bit product would wrap for tables of 2^32
  // entries or more, and is the same number below that.
  const double entries = static_cast<double>(static_cast<uint64_t>(n) * m);
  // The score is the sum of the counts of the record's values over n * m: with 4 records and 2
  // attributes, counts of 3 and 1 give 4 / 8 = 0.5. Rare values make it low.
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < m; ++j) {
      scores[i] += static_cast<double>(dataSet.valueCounts[j].Count(dataSet.Code(i, j)));
    }
    scores[i] /= entries;
  }

  FlagByPasses(scores, n, k, ScoreDirection::kLowerIsOutlying, flags);

  for (uint32_t i = 0; i < k; ++i) {
    dataSet.logFile.Printf("Point %d\t\tScore: %f\t\tFlag: %d\n", static_cast<int>(i), scores[i],
                           flags[i]);
  }
  return true;
}

// The qualified name keeps argument-dependent lookup from also bringing in the global function of
// the same name.
bool Greedy(CategoricalDataSet& dataSet, uint32_t k) { return reference::GreedyWatched(dataSet, k, {}); }

bool GreedyWatched(CategoricalDataSet& dataSet, uint32_t k, const ExchangeWatch& watch) {
  const uint32_t n = dataSet.recordCount;
  const uint32_t m = dataSet.attributeCount;
  if (k > n) return false;
  dataSet.AllocateFlags();
  int32_t* flags = dataSet.flags.data();
  for (uint32_t i = 0; i < n; ++i) flags[i] = 0;
  reference::CountingPass(dataSet, 0);
  const bool logging = dataSet.logEnabled;
  RunLog& log = dataSet.logFile;
  if (logging) log.Open("greedy ");
  if (k == 0) return true;

  std::vector<ValueCountTable>& counts = dataSet.valueCounts;
  uint32_t total = n;
  // Each scan adds one outlier for good: it takes out the first unflagged record, then hands the
  // place to a later one whenever that lowers the entropy. total falls once per scan and stays
  // fixed during exchanges.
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
        // The full sum is formed once per scan and only adjusted after that, so rounding errors do
        // not carry over into the next scan.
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
          // With cur back the count is x + 1, and i leaving brings it down to x. For x = 3 the two
          // steps go from 3 to 4 and from 4 to 3, so a shared value changes nothing but rounding.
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
      // Swapping records with equal codes leaves the counts as they are; without sameCodes a
      // rounding residue in temp could pass for a gain. The comparison is strict, so on a tie cur
      // stays.
      if (entropy - temp > 0 && !sameCodes) {
        flags[cur] = 0;
        flags[i] = 1;
        entropy = temp;
        // The counts follow the exchange before watch is told, so it sees tables, entropy and
        // total that belong together.
        for (uint32_t j = 0; j < m; ++j) {
          ++counts[j].Count(dataSet.Code(cur, j));
          --counts[j].Count(dataSet.Code(i, j));
        }
        cur = i;
        if (logging) log.Printf("Switched!!!\n\n");
        watch.Exchanged(dataSet, entropy, total);
      } else if (logging) {
        log.Printf("Not Switched!!!\n\n");
      }
    }
  }
  return true;
}

bool LocalSearch(CategoricalDataSet& dataSet, uint32_t k) {
  return reference::LocalSearchWatched(dataSet, k, {});
}

bool LocalSearchWatched(CategoricalDataSet& dataSet, uint32_t k, const ExchangeWatch& watch) {
  const uint32_t n = dataSet.recordCount;
  const uint32_t m = dataSet.attributeCount;
  if (k > n) return false;
  dataSet.AllocateFlags();
  int32_t* flags = dataSet.flags.data();
  // The first k records are the starting outliers, and the counting below begins at record k to
  // match.
  for (uint32_t i = 0; i < n; ++i) flags[i] = i < k ? 1 : 0;
  reference::CountingPass(dataSet, k);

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
      // f is the entropy with d taken out, formed once and then used as the start for each outlier
      // tried in its place.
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
            // Without d this count is x - 1, and o brings it back to x.
            h = h - EntropyTerm(x - 1, total);
            h = h + EntropyTerm(x, total);
          } else {
            sameCodes = false;
            h = h - EntropyTerm(x, total);
            h = h + EntropyTerm(x + 1, total);
          }
        }
        // a starts at entropy and falls with each better swap, so d is paired with the outlier
        // that gives the lowest h; on a tie the earlier slot stays.
        if (!sameCodes && entropy - h > 0 && a - h > 0) {
          haveBest = true;
          bestSlot = slot;
          a = h;
        }
      }
      if (!haveBest) continue;

      // The exchange is made at once, so later records of the same pass are tried against the new
      // counts and the new outliers.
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
      watch.Exchanged(dataSet, entropy, total);
    }
    // In exact arithmetic each exchange lowers the entropy and no set could return. The carried
    // sum is rounded, so one can; ending on a repeated set bounds the loop, as there are finitely
    // many sets of k records.
    if (!exchanged) return true;
    if (SeenBefore(outliers, history)) return true;
    history.insert(history.end(), outliers.begin(), outliers.end());
  }
}

// Avf alone fills the scores, with low ones outlying; the other two methods set only flags, hence
// their kNone.
DetectionResult DetectAvf(const TableView& table, const DetectorOptions& options) {
  return DetectByMethod(Avf, ScoreDirection::kLowerIsOutlying, table, options);
}

DetectionResult DetectGreedy(const TableView& table, const DetectorOptions& options) {
  return DetectByMethod(Greedy, ScoreDirection::kNone, table, options);
}

DetectionResult DetectLocalSearch(const TableView& table, const DetectorOptions& options) {
  return DetectByMethod(LocalSearch, ScoreDirection::kNone, table, options);
}

}  // namespace reference
