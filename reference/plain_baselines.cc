/*
 * Computes AVF scores and runs two searches for the k records whose removal leaves the rest with
 * low entropy. Both searches keep per-attribute counts of the records not flagged, work out an
 * exchange's entropy from the few terms it changes, and touch flags and counts only when they
 * carry it out. Greedy adds one outlier per scan; local search starts from k outliers and
 * exchanges them until it settles. Counts, flags and the running entropy must therefore change
 * together.
 */
#include "reference/plain_baselines.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cmath>
#include <unordered_map>

namespace reference {
namespace {

using Counts = std::vector<std::unordered_map<int32_t, int32_t>>;

struct Table {
  const double* values;
  uint32_t rows;
  uint32_t columns;
};

// Truncation toward zero; NaN and values out of the signed 32-bit range
// give INT32_MIN (a plain cast of those is undefined).
int32_t Code(double entry) {
  // The lower bound lies one below INT32_MIN because truncation brings -2147483648.5 back into
  // range. NaN fails both comparisons.
  if (entry > -2147483649.0 && entry < 2147483648.0) return static_cast<int32_t>(entry);
  return INT32_MIN;
}

int32_t Code(const Table& table, uint32_t row, uint32_t column) {
  // Widened before multiplying, so a large table's index does not wrap at 32 bits.
  return Code(table.values[static_cast<size_t>(row) + static_cast<size_t>(column) * table.rows]);
}

// A code not seen before starts at 0, and one whose count falls to 0 stays in the map.
void Count(Counts& counts, const Table& table, uint32_t row, int32_t delta) {
  for (uint32_t j = 0; j < table.columns; ++j) counts[j][Code(table, row, j)] += delta;
}

double FullEntropy(const Counts& counts, uint32_t total) {
  double sum = 0.0;
  std::vector<std::pair<int32_t, int32_t>> ordered;
  for (const auto& attribute : counts) {
    ordered.assign(attribute.begin(), attribute.end());
    // A hash map has no fixed order and a floating-point sum depends on its order, so the codes
    // are sorted first.
    std::sort(ordered.begin(), ordered.end());
    for (const auto& [code, count] : ordered) {
      if (count != 0) sum = sum + PlainEntropyTerm(count, total);
    }
  }
  return sum;
}

bool SameCodes(const Table& table, uint32_t a, uint32_t b) {
  for (uint32_t j = 0; j < table.columns; ++j) {
    if (Code(table, a, j) != Code(table, b, j)) return false;
  }
  return true;
}

}  // namespace

// A count of 1 in 4 gives 0 - (-2 * 0.25) = 0.5. The early return for 0 avoids log(0), and also
// the division when no record is left.
double PlainEntropyTerm(int32_t count, uint32_t total) {
  if (count == 0) return 0.0;
  const double p = static_cast<double>(count) / static_cast<double>(total);
  return 0.0 - ((std::log(p) / std::log(2.0)) * p);
}

// One column with codes 1, 1, 2 gives counts 2, 2, 1 and a divisor of 3, so scores 2/3, 2/3, 1/3:
// the rarer the values, the lower the score.
std::vector<double> PlainAvfScores(const double* values, uint32_t rows, uint32_t columns) {
  const Table table{values, rows, columns};
  std::vector<std::unordered_map<int32_t, int32_t>> counts(columns);
  for (uint32_t j = 0; j < columns; ++j) {
    for (uint32_t i = 0; i < rows; ++i) ++counts[j][Code(table, i, j)];
  }
  std::vector<double> scores(rows, 0.0);
  const double divisor = static_cast<double>(static_cast<uint32_t>(rows * columns));
  for (uint32_t i = 0; i < rows; ++i) {
    double score = 0.0;
    for (uint32_t j = 0; j < columns; ++j) {
      score += static_cast<double>(counts[j][Code(table, i, j)]);
    }
    scores[i] = score / divisor;
  }
  return scores;
}

PlainSearchResult PlainGreedy(const double* values, uint32_t rows, uint32_t columns, uint32_t k) {
  const Table table{values, rows, columns};
  const uint32_t n = table.rows;
  const uint32_t m = table.columns;
  PlainSearchResult result;
  result.flags.assign(n, 0);
  std::vector<int32_t>& flags = result.flags;
  Counts counts(m);
  for (uint32_t i = 0; i < n; ++i) Count(counts, table, i, +1);

  uint32_t total = n;
  for (uint32_t scan = 0; scan < k; ++scan) {
    bool haveCandidate = false;
    uint32_t cur = 0;
    double entropy = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
      if (flags[i] != 0) continue;
      if (!haveCandidate) {
        // The first free record is taken out provisionally, so total is n - scan - 1 for the rest
        // of the scan. From here on cur is flagged and not in the counts.
        --total;
        Count(counts, table, i, -1);
        entropy = FullEntropy(counts, total);
        haveCandidate = true;
        cur = i;
        flags[i] = 1;
        continue;
      }
      ++result.evaluated;
      // Becomes the entropy with cur put back and i taken out. This first loop puts cur back: each
      // of its codes goes from x to x + 1.
      double temp = entropy;
      for (uint32_t j = 0; j < m; ++j) {
        const int32_t x = counts[j][Code(table, cur, j)];
        temp = temp - PlainEntropyTerm(x, total);
        temp = temp + PlainEntropyTerm(x + 1, total);
      }
      for (uint32_t j = 0; j < m; ++j) {
        const int32_t code = Code(table, i, j);
        const int32_t x = counts[j][code];
        if (x > 0) {
          // Putting cur back already raised this shared code to x + 1, so taking i out returns it
          // to x and the two changes cancel. Otherwise the code goes from x to x - 1.
          if (code == Code(table, cur, j)) {
            temp = temp - PlainEntropyTerm(x + 1, total);
            temp = temp + PlainEntropyTerm(x, total);
          } else {
            temp = temp - PlainEntropyTerm(x, total);
            if (x - 1 > 0) temp = temp + PlainEntropyTerm(x - 1, total);
          }
        }
      }
      // Only a strict gain counts, so on a tie the earlier candidate stays. Records with equal
      // codes would leave the entropy unchanged, and rounding alone could make that look like a
      // gain.
      if (entropy - temp > 0 && !SameCodes(table, i, cur)) {
        flags[cur] = 0;
        flags[i] = 1;
        entropy = temp;
        Count(counts, table, cur, +1);
        Count(counts, table, i, -1);
        cur = i;
        ++result.carriedOut;
      }
    }
  }
  return result;
}

PlainSearchResult PlainLocalSearch(const double* values, uint32_t rows, uint32_t columns,
                                   uint32_t k) {
  const Table table{values, rows, columns};
  const uint32_t n = table.rows;
  const uint32_t m = table.columns;
  PlainSearchResult result;
  result.flags.assign(n, 0);
  std::vector<int32_t>& flags = result.flags;
  Counts counts(m);
  for (uint32_t i = 0; i < n; ++i) {
    flags[i] = i < k ? 1 : 0;
    if (i >= k) Count(counts, table, i, +1);
  }
  // Each exchange swaps one record for one, so total stays fixed. With k equal to n it is 0, but
  // then no record is counted and no term is divided by it.
  const uint32_t total = n - k;
  double entropy = FullEntropy(counts, total);

  // The outliers in ascending order: walking them costs k per record, as
  // in the module.
  std::vector<uint32_t> outliers;
  for (uint32_t i = 0; i < k; ++i) outliers.push_back(i);
  std::vector<std::vector<uint32_t>> endings;

  while (true) {
    ++result.passes;
    bool exchanged = false;
    for (uint32_t d = 0; d < n; ++d) {
      if (flags[d] != 0) continue;
      // The entropy with d taken out, worked out once and shared by all outliers tried against d.
      // The counts themselves still include d.
      double f = entropy;
      for (uint32_t j = 0; j < m; ++j) {
        const int32_t x = counts[j][Code(table, d, j)];
        f = f - PlainEntropyTerm(x, total);
        if (x - 1 > 0) f = f + PlainEntropyTerm(x - 1, total);
      }
      bool haveBest = false;
      size_t bestSlot = 0;
      double a = entropy;
      for (size_t slot = 0; slot < outliers.size(); ++slot) {
        const uint32_t o = outliers[slot];
        ++result.evaluated;
        double h = f;
        for (uint32_t l = 0; l < m; ++l) {
          const int32_t code = Code(table, o, l);
          const int32_t x = counts[l][code];
          // A code no counted record has: it goes from 0 to 1 and there is no old term to
          // subtract.
          if (x <= 0) {
            h = h + PlainEntropyTerm(x + 1, total);
          } else if (code == Code(table, d, l)) {
            // d shares this code and f already lowered it to x - 1, so adding o brings it back to
            // x.
            h = h - PlainEntropyTerm(x - 1, total);
            h = h + PlainEntropyTerm(x, total);
          } else {
            h = h - PlainEntropyTerm(x, total);
            h = h + PlainEntropyTerm(x + 1, total);
          }
        }
        // a starts at the current entropy and only falls, so the best outlier wins and a tie goes
        // to the lowest record number.
        if (entropy - h > 0 && a - h > 0 && !SameCodes(table, o, d)) {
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
      Count(counts, table, best, +1);
      Count(counts, table, d, -1);
      outliers.erase(outliers.begin() + static_cast<std::ptrdiff_t>(bestSlot));
      // Inserted at its sorted place, since endings compares whole vectors and equal sets must
      // give equal vectors.
      outliers.insert(std::upper_bound(outliers.begin(), outliers.end(), d), d);
      exchanged = true;
      ++result.carriedOut;
    }
    if (!exchanged || outliers.empty()) break;
    // Rounding in the running entropy could let the search go round in circles. There are finitely
    // many outlier sets, so stopping at a repeated one guarantees an end.
    if (std::find(endings.begin(), endings.end(), outliers) != endings.end()) break;
    endings.push_back(outliers);
  }
  return result;
}

}  // namespace reference
