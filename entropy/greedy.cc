#include "entropy/greedy.h"

#include <algorithm>
#include <memory>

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

}  // namespace

bool Greedy(CategoricalDataSet& dataSet, uint32_t k) { return GreedyWatched(dataSet, k, {}); }

bool GreedyWatched(CategoricalDataSet& dataSet, uint32_t k, const ExchangeWatch& watch) {
  const uint32_t n = dataSet.recordCount;
  const uint32_t m = dataSet.attributeCount;
  if (k > n) return false;
  dataSet.AllocateFlags();
  int32_t* flags = dataSet.flags.data();

  // The counting pass, through the slots: every record counts.
  CodeSlots slots;
  slots.Build(dataSet.data, n, m);
  const uint32_t slotCount = slots.SlotCount();
  // Over the records of the current scan (those no earlier scan flagged).
  const std::unique_ptr<int32_t[]> scanCounts(new int32_t[slotCount]());
  for (uint32_t j = 0; j < m; ++j) {
    const uint32_t* column = slots.Column(j);
    for (uint32_t i = 0; i < n; ++i) ++scanCounts[column[i]];
  }
  dataSet.LoadCounts(slots, scanCounts.get());

  const bool logging = dataSet.logEnabled;
  RunLog& log = dataSet.logFile;
  if (logging) log.Open("greedy ");
  if (k == 0) return true;

  std::vector<ValueCountTable>& counts = dataSet.valueCounts;
  EntropyTermTable terms(n);
  const std::unique_ptr<uint32_t[]> curSlots(new uint32_t[m]);
  uint32_t total = n;
  uint32_t firstUnflagged = 0;
  for (uint32_t scan = 0; scan < k; ++scan) {
    if (logging) log.Printf("Scan %d:\n\n", static_cast<int>(scan));
    while (flags[firstUnflagged] != 0) ++firstUnflagged;
    uint32_t cur = firstUnflagged;
    --total;
    dataSet.UncountRecord(cur);
    terms.SetTotal(total);
    for (uint32_t slot = 0; slot < slotCount; ++slot) {
      terms.Fill(scanCounts[slot]);
      terms.Fill(scanCounts[slot] - 1);
    }
    for (uint32_t j = 0; j < m; ++j) curSlots[j] = slots.Slot(cur, j);

    // The full sum with the candidate out: attribute by attribute, codes
    // ascending; the candidate's slots hold c - 1 counted records.
    double entropy = 0.0;
    for (uint32_t j = 0; j < m; ++j) {
      for (uint32_t slot = slots.AttributeBegin(j); slot < slots.AttributeEnd(j); ++slot) {
        entropy += terms.At(scanCounts[slot] - (slot == curSlots[j] ? 1 : 0));
      }
    }
    flags[cur] = 1;
    if (logging) {
      log.Printf("First Scan... So, automatically labeled as outlier.\n");
      log.Printf("Current Outlier: %d\n", static_cast<int>(cur));
      log.Printf("Initial Entropy.\n\n");
    }

    // The entropy with the candidate back (x = c - 1 at its slots: minus
    // EntropyTerm(x), plus EntropyTerm(x + 1)); fixed until an exchange.
    const auto returnCandidate = [&](double entropyNow) {
      double temp = entropyNow;
      for (uint32_t j = 0; j < m; ++j) {
        const int32_t c = scanCounts[curSlots[j]];
        temp = temp - terms.At(c - 1);
        temp = temp + terms.At(c);
      }
      return temp;
    };
    double returned = returnCandidate(entropy);

    for (uint32_t i = cur + 1; i < n; ++i) {
      if (flags[i] != 0) continue;
      const double temp = AddSteps(returned, scanCounts.get(), terms, slots, i, m);
      if (logging) {
        log.Printf("Current Outlier: %d\n", static_cast<int>(cur));
        log.Printf("Current Non-outlier: %d\n", static_cast<int>(i));
        log.Printf("Current Entropy: %f\n", entropy);
        log.Printf("Temporar Entropy: %f\n", temp);
      }
      if (entropy - temp > 0 && !slots.SameCodes(i, cur)) {
        flags[cur] = 0;
        flags[i] = 1;
        entropy = temp;
        for (uint32_t j = 0; j < m; ++j) {
          ++counts[j].Count(slots.CodeOf(curSlots[j]));
          --counts[j].Count(slots.CodeOf(slots.Slot(i, j)));
        }
        cur = i;
        for (uint32_t j = 0; j < m; ++j) curSlots[j] = slots.Slot(cur, j);
        returned = returnCandidate(entropy);
        if (logging) log.Printf("Switched!!!\n\n");
        watch.Exchanged(dataSet, entropy, total);
      } else if (logging) {
        log.Printf("Not Switched!!!\n\n");
      }
    }
    // The scan's outlier leaves the records of the scans to come.
    for (uint32_t j = 0; j < m; ++j) --scanCounts[curSlots[j]];
  }
  return true;
}
