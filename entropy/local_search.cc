#include "entropy/local_search.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "entropy/code_slots.h"
#include "entropy/entropy_term_table.h"
#include "entropy/exchange_watch.h"

// How the steps are computed. T is fixed for the whole run, so every term
// comes from one table, and each slot keeps the two terms that an outlier's
// step at that slot takes off and puts back: EntropyTerm(c) and
// EntropyTerm(c + 1), c the slot's count (for c = 0 that is "- 0.0 +
// EntropyTerm(1)", the method's "+ EntropyTerm(x + 1)" for x <= 0). While d
// is the non-outlier under consideration, its own slots hold the step for
// an outlier sharing d's code instead, EntropyTerm(c - 1) and
// EntropyTerm(c), so that trying an outlier is 2M additions on array reads
// with no comparison of codes.
//
// Where the method adds nothing (x - 1 = 0 when d is taken out), the sum
// here adds EntropyTerm(0) = +0.0, and subtracting 0.0 changes nothing
// either. No bit changes: a sum that starts at +0.0 and only adds or
// subtracts values that are never -0.0 is never -0.0 itself.

namespace {

// The two terms of the step at one slot: taken off, then put back.
struct StepTerms {
  double off;
  double on;
};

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

// values[r] = start - off + on at each slot of row r in order, for R rows of
// m slots from `rows` on. The R sums do not wait for each other.
template <size_t R>
void AddStepsToRows(double start, const StepTerms* steps, const uint32_t* rows, uint32_t m,
                    double* values) {
  double value[R];
  for (size_t r = 0; r < R; ++r) value[r] = start;
  for (uint32_t l = 0; l < m; ++l) {
    for (size_t r = 0; r < R; ++r) value[r] = value[r] - steps[rows[r * m + l]].off;
    for (size_t r = 0; r < R; ++r) value[r] = value[r] + steps[rows[r * m + l]].on;
  }
  for (size_t r = 0; r < R; ++r) values[r] = value[r];
}

// The same for `count` rows, four at a time as far as they go. Kept out of
// line, where the running sums stay in registers.
__attribute__((noinline)) void AddSteps(double start, const StepTerms* steps, const uint32_t* rows,
                                        size_t count, uint32_t m, double* values) {
  size_t r = 0;
  for (; r + 4 <= count; r += 4) AddStepsToRows<4>(start, steps, rows + r * m, m, values + r);
  if (r + 2 <= count) {
    AddStepsToRows<2>(start, steps, rows + r * m, m, values + r);
    r += 2;
  }
  if (r < count) AddStepsToRows<1>(start, steps, rows + r * m, m, values + r);
}

// start - EntropyTerm(x) + EntropyTerm(x - 1) for the count x of each of
// the m slots in order: d taken out. Out of line for the same reason.
__attribute__((noinline)) double TakeOut(double start, const int32_t* counts, const uint32_t* slots,
                                         uint32_t m, const EntropyTermTable& terms) {
  double value = start;
  for (uint32_t l = 0; l < m; ++l) {
    const int32_t x = counts[slots[l]];
    value = value - terms.At(x);
    value = value + terms.At(x - 1);
  }
  return value;
}

}  // namespace

bool LocalSearch(CategoricalDataSet& dataSet, uint32_t k) {
  return LocalSearchWatched(dataSet, k, {});
}

bool LocalSearchWatched(CategoricalDataSet& dataSet, uint32_t k, const ExchangeWatch& watch) {
  const uint32_t n = dataSet.recordCount;
  const uint32_t m = dataSet.attributeCount;
  if (k > n) return false;
  dataSet.AllocateFlags();
  int32_t* flags = dataSet.flags.data();
  for (uint32_t i = 0; i < n; ++i) flags[i] = i < k ? 1 : 0;

  // The counting pass, through the slots: records k to N - 1 count.
  CodeSlots slots;
  slots.Build(dataSet.data, n, m);
  const uint32_t slotCount = slots.SlotCount();
  const std::unique_ptr<int32_t[]> counts(new int32_t[slotCount]());
  for (uint32_t j = 0; j < m; ++j) {
    const uint32_t* column = slots.Column(j);
    for (uint32_t i = k; i < n; ++i) ++counts[column[i]];
  }
  dataSet.LoadCounts(slots, counts.get());
  std::vector<ValueCountTable>& tables = dataSet.valueCounts;

  const uint32_t total = n - k;
  EntropyTermTable terms(total);
  terms.SetTotal(total);
  for (uint32_t slot = 0; slot < slotCount; ++slot) terms.FillAround(counts[slot]);
  const std::unique_ptr<StepTerms[]> steps(new StepTerms[slotCount]);
  const auto outlierStep = [&terms](int32_t c) { return StepTerms{terms.At(c), terms.At(c + 1)}; };
  for (uint32_t slot = 0; slot < slotCount; ++slot) steps[slot] = outlierStep(counts[slot]);

  // The full sum: attribute by attribute, codes ascending.
  double entropy = 0.0;
  for (uint32_t slot = 0; slot < slotCount; ++slot) entropy += terms.At(counts[slot]);

  // The outliers in ascending index order (walking this list costs k per
  // non-outlier instead of N), and their slots one row per outlier in the
  // same order, so that trying them reads one compact block.
  std::vector<uint32_t> outliers(k);
  std::vector<uint32_t> outlierSlots(static_cast<size_t>(k) * m);
  for (uint32_t i = 0; i < k; ++i) {
    outliers[i] = i;
    for (uint32_t l = 0; l < m; ++l)
      outlierSlots[static_cast<size_t>(i) * m + l] = slots.Slot(i, l);
  }
  std::vector<uint32_t> dSlots(m);
  // h for each outlier, in the order of the list.
  std::vector<double> tried(k);
  // The final outlier set of every pass that made an exchange.
  std::vector<uint32_t> history;

  for (;;) {
    bool exchanged = false;
    for (uint32_t d = 0; d < n; ++d) {
      if (flags[d] != 0) continue;
      for (uint32_t l = 0; l < m; ++l) dSlots[l] = slots.Slot(d, l);
      const double f = TakeOut(entropy, counts.get(), dSlots.data(), m, terms);
      for (uint32_t l = 0; l < m; ++l) {
        const int32_t c = counts[dSlots[l]];
        steps[dSlots[l]] = StepTerms{terms.At(c - 1), terms.At(c)};
      }

      AddSteps(f, steps.get(), outlierSlots.data(), outliers.size(), m, tried.data());
      bool haveBest = false;
      size_t bestSlot = 0;
      double a = entropy;
      for (size_t slot = 0; slot < outliers.size(); ++slot) {
        const double h = tried[slot];
        const uint32_t* row = outlierSlots.data() + slot * m;
        if (entropy - h > 0 && a - h > 0 && !std::equal(row, row + m, dSlots.begin())) {
          haveBest = true;
          bestSlot = slot;
          a = h;
        }
      }
      for (uint32_t l = 0; l < m; ++l) steps[dSlots[l]] = outlierStep(counts[dSlots[l]]);
      if (!haveBest) continue;

      const uint32_t best = outliers[bestSlot];
      const uint32_t* bestRow = outlierSlots.data() + bestSlot * m;
      flags[best] = 0;
      flags[d] = 1;
      entropy = a;
      for (uint32_t l = 0; l < m; ++l) {
        ++counts[bestRow[l]];
        --counts[dSlots[l]];
        ++tables[l].Count(slots.CodeOf(bestRow[l]));
        --tables[l].Count(slots.CodeOf(dSlots[l]));
      }
      for (uint32_t l = 0; l < m; ++l) {
        for (const uint32_t changed : {bestRow[l], dSlots[l]}) {
          terms.FillAround(counts[changed]);
          steps[changed] = outlierStep(counts[changed]);
        }
      }
      // Keep both lists ascending: best leaves its place, d takes its own
      // among the others.
      outliers.erase(outliers.begin() + static_cast<std::ptrdiff_t>(bestSlot));
      const auto rowAt = [&outlierSlots, m](size_t slot) {
        return outlierSlots.begin() + static_cast<std::ptrdiff_t>(slot * m);
      };
      outlierSlots.erase(rowAt(bestSlot), rowAt(bestSlot + 1));
      const size_t place = static_cast<size_t>(
          std::upper_bound(outliers.begin(), outliers.end(), d) - outliers.begin());
      outliers.insert(outliers.begin() + static_cast<std::ptrdiff_t>(place), d);
      outlierSlots.insert(rowAt(place), dSlots.begin(), dSlots.end());
      exchanged = true;
      watch.Exchanged(dataSet, entropy, total);
    }
    if (!exchanged) return true;
    if (SeenBefore(outliers, history)) return true;
    history.insert(history.end(), outliers.begin(), outliers.end());
  }
}
