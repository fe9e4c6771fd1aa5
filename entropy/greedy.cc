#include "entropy/greedy.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "entropy/code_slots.h"
#include "entropy/entropy_term_table.h"
#include "entropy/exchange_watch.h"

// How the steps are computed. The records of a scan (those no earlier scan
// flagged, the candidate among them) stay the same through the scan: an
// exchange only changes which of them is out. With c the count of a slot's
// code over those records, removing record i with the candidate back in
// takes EntropyTerm(c) off and puts EntropyTerm(c - 1) back at i's slot in
// each attribute, whether or not the candidate shares i's code: when it
// does, the count x in the tables leaves the candidate out and the step
// reads x + 1 and x, which are c and c - 1 again. So the scan keeps its
// counts per slot, its terms in one table for its total, and trying a record
// is 2M additions on array reads.
//
// Where the method adds nothing (c - 1 = 0), the sum here adds
// EntropyTerm(0) = +0.0. That changes no bit: a sum that starts at +0.0 and
// only adds or subtracts values that are never -0.0 is never -0.0 itself.

namespace {

// start - EntropyTerm(c) + EntropyTerm(c - 1) at the record's slot of each
// attribute in order, c the slot's count. Kept out of line, where the
// running value stays in a register.
__attribute__((noinline)) double AddSteps(double start, const int32_t* counts,
                                          const EntropyTermTable& terms, const CodeSlots& slots,
                                          uint32_t record, uint32_t m) {
  double value = start;
  for (uint32_t j = 0; j < m; ++j) {
    const int32_t c = counts[slots.Slot(record, j)];
    value = value - terms.At(c);
    value = value + terms.At(c - 1);
  }
  return value;
}

// The state of a run: the slots, the per-slot counts over the records of
// the current scan, the entropy terms for the scan's total, and the scan's
// candidate with its slots and the entropies in force.
class GreedyRun {
 public:
  GreedyRun(CategoricalDataSet& dataSet, const ExchangeWatch& watch)
      : dataSet_(dataSet),
        watch_(watch),
        n_(dataSet.recordCount),
        m_(dataSet.attributeCount),
        flags_(dataSet.flags.data()),
        log_(dataSet.logFile),
        logging_(dataSet.logEnabled) {}

  // The counting pass, through the slots: every record counts.
  void Count() {
    slots_.Build(dataSet_.data, n_, m_);
    scanCounts_.reset(new int32_t[slots_.SlotCount()]());
    for (uint32_t j = 0; j < m_; ++j) {
      const uint32_t* column = slots_.Column(j);
      for (uint32_t i = 0; i < n_; ++i) ++scanCounts_[column[i]];
    }
    dataSet_.LoadCounts(slots_, scanCounts_.get());
  }

  void Scans(uint32_t k) {
    terms_.emplace(n_);
    curSlots_.reset(new uint32_t[m_]);
    total_ = n_;
    for (uint32_t scan = 0; scan < k; ++scan) Scan(scan);
  }

 private:
  void Scan(uint32_t scan) {
    CheckInterruption(dataSet_.interruption);
    if (logging_) log_.Printf("Scan %d:\n\n", static_cast<int>(scan));
    StartScan();
    for (uint32_t i = cur_ + 1; i < n_; ++i) {
      if (flags_[i] == 0) Try(i);
    }
    // The scan's outlier leaves the records of the scans to come.
    for (uint32_t j = 0; j < m_; ++j) --scanCounts_[curSlots_[j]];
    dataSet_.picks.push_back(cur_);
  }

  // The first unflagged record becomes the candidate, out of the counts.
  void StartScan() {
    while (flags_[firstUnflagged_] != 0) ++firstUnflagged_;
    cur_ = firstUnflagged_;
    --total_;
    dataSet_.UncountRecord(cur_);
    terms_->SetTotal(total_);
    for (uint32_t slot = 0; slot < slots_.SlotCount(); ++slot) {
      terms_->Fill(scanCounts_[slot]);
      terms_->Fill(scanCounts_[slot] - 1);
    }
    TakeCandidateSlots();
    entropy_ = EntropyWithoutCandidate();
    flags_[cur_] = 1;
    if (logging_) {
      log_.Printf("First Scan... So, automatically labeled as outlier.\n");
      log_.Printf("Current Outlier: %d\n", static_cast<int>(cur_));
      log_.Printf("Initial Entropy.\n\n");
    }
    returned_ = EntropyWithCandidateBack();
  }

  // The full sum with the candidate out: attribute by attribute, codes
  // ascending; the candidate's slots hold c - 1 counted records.
  double EntropyWithoutCandidate() const {
    double entropy = 0.0;
    for (uint32_t j = 0; j < m_; ++j) {
      for (uint32_t slot = slots_.AttributeBegin(j); slot < slots_.AttributeEnd(j); ++slot) {
        entropy += terms_->At(scanCounts_[slot] - (slot == curSlots_[j] ? 1 : 0));
      }
    }
    return entropy;
  }

  // The entropy with the candidate back (x = c - 1 at its slots: minus
  // EntropyTerm(x), plus EntropyTerm(x + 1)); fixed until an exchange.
  double EntropyWithCandidateBack() const {
    double temp = entropy_;
    for (uint32_t j = 0; j < m_; ++j) {
      const int32_t c = scanCounts_[curSlots_[j]];
      temp = temp - terms_->At(c - 1);
      temp = temp + terms_->At(c);
    }
    return temp;
  }

  void TakeCandidateSlots() {
    for (uint32_t j = 0; j < m_; ++j) curSlots_[j] = slots_.Slot(cur_, j);
  }

  // The exchange in which the candidate returns and record i leaves.
  void Try(uint32_t i) {
    const double temp = AddSteps(returned_, scanCounts_.get(), *terms_, slots_, i, m_);
    if (logging_) {
      log_.Printf("Current Outlier: %d\n", static_cast<int>(cur_));
      log_.Printf("Current Non-outlier: %d\n", static_cast<int>(i));
      log_.Printf("Current Entropy: %f\n", entropy_);
      log_.Printf("Temporar Entropy: %f\n", temp);
    }
    if (entropy_ - temp > 0 && !slots_.SameCodes(i, cur_)) {
      Exchange(i, temp);
      if (logging_) log_.Printf("Switched!!!\n\n");
      watch_.Exchanged(dataSet_, entropy_, total_);
    } else if (logging_) {
      log_.Printf("Not Switched!!!\n\n");
    }
  }

  void Exchange(uint32_t i, double temp) {
    std::vector<ValueCountTable>& counts = dataSet_.valueCounts;
    flags_[cur_] = 0;
    flags_[i] = 1;
    entropy_ = temp;
    for (uint32_t j = 0; j < m_; ++j) {
      ++counts[j].Count(slots_.CodeOf(curSlots_[j]));
      --counts[j].Count(slots_.CodeOf(slots_.Slot(i, j)));
    }
    cur_ = i;
    TakeCandidateSlots();
    returned_ = EntropyWithCandidateBack();
  }

  CategoricalDataSet& dataSet_;
  const ExchangeWatch& watch_;
  const uint32_t n_;
  const uint32_t m_;
  int32_t* flags_;
  RunLog& log_;
  const bool logging_;
  CodeSlots slots_;
  // Over the records of the current scan (those no earlier scan flagged).
  std::unique_ptr<int32_t[]> scanCounts_;
  std::optional<EntropyTermTable> terms_;
  std::unique_ptr<uint32_t[]> curSlots_;
  uint32_t total_ = 0;
  uint32_t firstUnflagged_ = 0;
  uint32_t cur_ = 0;
  double entropy_ = 0.0;   // of the counted set: the candidate out
  double returned_ = 0.0;  // with the candidate back in
};

}  // namespace

bool Greedy(CategoricalDataSet& dataSet, uint32_t k) { return GreedyWatched(dataSet, k, {}); }

bool GreedyWatched(CategoricalDataSet& dataSet, uint32_t k, const ExchangeWatch& watch) {
  if (k > dataSet.recordCount) return false;
  dataSet.AllocateFlags();
  dataSet.picks.clear();
  dataSet.picks.reserve(k);
  GreedyRun run(dataSet, watch);
  run.Count();
  if (dataSet.logEnabled) dataSet.logFile.Open("greedy ");
  if (k == 0) return true;
  run.Scans(k);
  return true;
}
