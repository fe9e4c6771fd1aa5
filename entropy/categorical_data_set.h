// CategoricalDataSet: the per-call object of the Selbrin module. It views the
// caller's table in place (one record per row, one categorical
// attribute per column, each entry a value code stored as a double), holds
// one ValueCountTable per attribute, the result arrays and the run log, and
// releases all of them when it goes, also when an exception passes.
//
// The detection methods work on it: Avf (avf.h), Greedy (greedy.h) and
// LocalSearch (local_search.h). Each begins with a counting pass that
// leaves the tables as the plain counting pass of the reference methods
// would (reference/plain_counting.h): Avf counts column by column, the
// searches through CodeSlots and LoadCounts.
#pragma once

#include <cstdint>
#include <vector>

#include "core/interruption.h"
#include "core/table_view.h"
#include "entropy/value_code.h"
#include "entropy/value_count_table.h"
#include "runlog/run_log.h"

class CodeSlots;
class CodedTable;

class CategoricalDataSet {
 public:
  CategoricalDataSet() = default;
  CategoricalDataSet(const CategoricalDataSet&) = delete;
  CategoricalDataSet& operator=(const CategoricalDataSet&) = delete;
  ~CategoricalDataSet() { Release(); }

  // Binds a column-major table of rows x columns entries, borrowed for the
  // data set's life, and creates one empty table per attribute. Reads no
  // entry.
  void Bind(const double* entries, uint32_t rows, uint32_t columns);
  void Bind(const TableView& table) { Bind(table.values, table.rows, table.columns); }
  // Frees flags, then scores, then the tables, then closes the log.
  void Release();

  // The value code of an entry (value_code.h).
  static int32_t ValueCode(double entry) { return ::ValueCode(entry); }
  int32_t Code(uint32_t record, uint32_t attribute) const {
    return ValueCode(
        data[static_cast<size_t>(record) + static_cast<size_t>(attribute) * recordCount]);
  }

  // Takes the record out of the counts, attribute by attribute.
  void UncountRecord(uint32_t record);
  // The counting pass from slots already numbered for this data set's
  // entries: lays every table out for its attribute's codes and gives each
  // code the count counts[slot] (codes of count 0 are left out).
  void LoadCounts(const CodeSlots& slots, const int32_t* counts);
  // The data-set entropy for `total`: one running sum over the attributes
  // in order and, within each, over its codes in ascending order.
  double Entropy(uint32_t total) const;

  // Result arrays of N zero entries; replace any held before.
  void AllocateFlags();
  void AllocateScores();

  RunLog logFile;
  uint32_t recordCount = 0;     // N
  uint32_t attributeCount = 0;  // M
  const double* data = nullptr;
  std::vector<int32_t> flags;   // 1 = outlier; empty until a method runs
  std::vector<double> scores;   // Avf only
  std::vector<uint32_t> picks;  // Greedy only: the flagged records, scan by scan
  std::vector<ValueCountTable> valueCounts;
  bool logEnabled = false;
  // Asked by the searches before each scan or pass (null: never stops).
  Interruption* interruption = nullptr;
  // Worker threads Avf may use (1: the calling thread alone); every count
  // gives the same bits.
  int threads = 1;
  // Not null: Avf leaves the table there as codes (coded_table.h).
  CodedTable* codes = nullptr;
};
