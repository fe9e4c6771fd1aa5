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

// The state of a run: the slots and their counts over the non-outliers, the
// terms for the fixed total, each slot's outlier step, and the outliers in
// ascending index order with their slots one row per outlier, so that trying
// them reads one compact block (walking this list costs k per non-outlier
// instead of N).
class LocalSearchRun {
 public:
  LocalSearchRun(CategoricalDataSet& dataSet, uint32_t k, const ExchangeWatch& watch)
      : dataSet_(dataSet),
        watch_(watch),
        n_(dataSet.recordCount),
        m_(dataSet.attributeCount),
        k_(k),
        flags_(dataSet.flags.data()),
        terms_(n_ - k) {}

  // The counting pass, through the slots: records k to N - 1 count.
  void Count() {
    for (uint32_t i = 0; i < n_; ++i) flags_[i] = i < k_ ? 1 : 0;
    slots_.Build(dataSet_.data, n_, m_);
    const uint32_t slotCount = slots_.SlotCount();
    counts_.reset(new int32_t[slotCount]());
    for (uint32_t j = 0; j < m_; ++j) {
      const uint32_t* column = slots_.Column(j);
      for (uint32_t i = k_; i < n_; ++i) ++counts_[column[i]];
    }
    dataSet_.LoadCounts(slots_, counts_.get());
  }

  void Search() {
    Prepare();
    // The final outlier set of every pass that made an exchange.
    std::vector<uint32_t> history;
    while (Pass() && !SeenBefore(outliers_, history)) {
      history.insert(history.end(), outliers_.begin(), outliers_.end());
    }
  }

 private:
  void Prepare() {
    const uint32_t slotCount = slots_.SlotCount();
    terms_.SetTotal(n_ - k_);
    for (uint32_t slot = 0; slot < slotCount; ++slot) terms_.FillAround(counts_[slot]);
    steps_.reset(new StepTerms[slotCount]);
    for (uint32_t slot = 0; slot < slotCount; ++slot) steps_[slot] = OutlierStep(counts_[slot]);
    // The full sum: attribute by attribute, codes ascending.
    entropy_ = 0.0;
    for (uint32_t slot = 0; slot < slotCount; ++slot) entropy_ += terms_.At(counts_[slot]);
    outliers_.resize(k_);
    outlierSlots_.resize(static_cast<size_t>(k_) * m_);
    for (uint32_t i = 0; i < k_; ++i) {
      outliers_[i] = i;
      for (uint32_t l = 0; l < m_; ++l) {
        outlierSlots_[static_cast<size_t>(i) * m_ + l] = slots_.Slot(i, l);
      }
    }
    dSlots_.resize(m_);
    tried_.resize(k_);
  }

  StepTerms OutlierStep(int32_t c) const { return StepTerms{terms_.At(c), terms_.At(c + 1)}; }

  // One pass over the non-outliers; true when it made an exchange.
  bool Pass() {
    CheckInterruption(dataSet_.interruption);
    bool exchanged = false;
    for (uint32_t d = 0; d < n_; ++d) {
      if (flags_[d] == 0 && TryNonOutlier(d)) exchanged = true;
    }
    return exchanged;
  }

  // d against every outlier: carries out the exchange with the lowest
  // entropy when it lies strictly below the current one.
  bool TryNonOutlier(uint32_t d) {
    // Locals, not members: the stores into the step table below would
    // otherwise make the compiler reload every member double after each.
    const uint32_t m = m_;
    const double entropy = entropy_;
    const int32_t* counts = counts_.get();
    StepTerms* steps = steps_.get();
    uint32_t* dSlots = dSlots_.data();
    const uint32_t* outlierSlots = outlierSlots_.data();
    const size_t outlierCount = outliers_.size();
    const double* tried = tried_.data();
    const uint32_t* slotsOfD = slots_.Column(0) + d;
    const size_t rows = n_;
    for (uint32_t l = 0; l < m; ++l) dSlots[l] = slotsOfD[static_cast<size_t>(l) * rows];
    const double f = TakeOut(entropy, counts, dSlots, m, terms_);
    for (uint32_t l = 0; l < m; ++l) {
      const int32_t c = counts[dSlots[l]];
      steps[dSlots[l]] = StepTerms{terms_.At(c - 1), terms_.At(c)};
    }
    AddSteps(f, steps, outlierSlots, outlierCount, m, tried_.data());
    bool haveBest = false;
    size_t bestSlot = 0;
    double a = entropy;
    for (size_t slot = 0; slot < outlierCount; ++slot) {
      const double h = tried[slot];
      const uint32_t* row = outlierSlots + slot * m;
      if (entropy - h > 0 && a - h > 0 && !std::equal(row, row + m, dSlots)) {
        haveBest = true;
        bestSlot = slot;
        a = h;
      }
    }
    for (uint32_t l = 0; l < m; ++l) steps[dSlots[l]] = OutlierStep(counts[dSlots[l]]);
    if (!haveBest) return false;
    Exchange(d, bestSlot, a);
    watch_.Exchanged(dataSet_, entropy_, n_ - k_);
    return true;
  }

  void Exchange(uint32_t d, size_t bestSlot, double entropy) {
    std::vector<ValueCountTable>& tables = dataSet_.valueCounts;
    const uint32_t best = outliers_[bestSlot];
    const uint32_t* bestRow = outlierSlots_.data() + bestSlot * m_;
    flags_[best] = 0;
    flags_[d] = 1;
    entropy_ = entropy;
    for (uint32_t l = 0; l < m_; ++l) {
      ++counts_[bestRow[l]];
      --counts_[dSlots_[l]];
      ++tables[l].Count(slots_.CodeOf(bestRow[l]));
      --tables[l].Count(slots_.CodeOf(dSlots_[l]));
    }
    for (uint32_t l = 0; l < m_; ++l) {
      for (const uint32_t changed : {bestRow[l], dSlots_[l]}) {
        terms_.FillAround(counts_[changed]);
        steps_[changed] = OutlierStep(counts_[changed]);
      }
    }
    MoveOutlier(bestSlot, d);
  }

  // Keeps both lists ascending: the outlier at `slot` leaves its place, d
  // takes its own among the others.
  void MoveOutlier(size_t slot, uint32_t d) {
    outliers_.erase(outliers_.begin() + static_cast<std::ptrdiff_t>(slot));
    const auto rowAt = [this](size_t at) {
      return outlierSlots_.begin() + static_cast<std::ptrdiff_t>(at * m_);
    };
    outlierSlots_.erase(rowAt(slot), rowAt(slot + 1));
    const size_t place = static_cast<size_t>(
        std::upper_bound(outliers_.begin(), outliers_.end(), d) - outliers_.begin());
    outliers_.insert(outliers_.begin() + static_cast<std::ptrdiff_t>(place), d);
    outlierSlots_.insert(rowAt(place), dSlots_.begin(), dSlots_.end());
  }

  CategoricalDataSet& dataSet_;
  const ExchangeWatch& watch_;
  const uint32_t n_;
  const uint32_t m_;
  const uint32_t k_;
  int32_t* flags_;
  CodeSlots slots_;
  std::unique_ptr<int32_t[]> counts_;  // over the non-outliers
  EntropyTermTable terms_;             // for the fixed total N - k
  std::unique_ptr<StepTerms[]> steps_;
  double entropy_ = 0.0;
  std::vector<uint32_t> outliers_;
  std::vector<uint32_t> outlierSlots_;
  std::vector<uint32_t> dSlots_;
  std::vector<double> tried_;  // h for each outlier, in the order of the list
};

}  // namespace

bool LocalSearch(CategoricalDataSet& dataSet, uint32_t k) {
  return LocalSearchWatched(dataSet, k, {});
}

bool LocalSearchWatched(CategoricalDataSet& dataSet, uint32_t k, const ExchangeWatch& watch) {
  if (k > dataSet.recordCount) return false;
  dataSet.AllocateFlags();
  LocalSearchRun run(dataSet, k, watch);
  run.Count();
  run.Search();
  return true;
}
