/*
 * Checks the table, reads the learned tuple in the form the method needs, scores without the GIL
 * and returns the scores as an array or raises the refusal.
 */
#include "record_scoring_call.h"

#include "entropy/learned_avf_scoring.h"
#include "itemsets/scoring/learned_itemset_scoring.h"
#include "learned_arrays.h"
#include "numpy_arrays.h"
#include "pending_error.h"
#include "refusal_errors.h"

namespace korvath_python {

py::array_t<double> ScoreRecords(const std::string& method, const py::object& learned,
                                 const py::array& table) {
  const TableView view = ViewOfTable(table, "X");
  RecordScores scores;
  if (method == "fpof" || method == "otey") {
    const LearnedItemsets itemsets = ItemsetsFromPython(learned, "the fitted itemsets");
    // Released only after the tuple is converted, which needs the GIL. The end of the block takes
    // it back, before an exception or array is made below.
    py::gil_scoped_release release;
    scores = method == "fpof" ? ScoreFpofRecords(itemsets, view) : ScoreOteyRecords(itemsets, view);
  } else if (method == "avf") {
    const LearnedValueCounts counts = ValueCountsFromPython(learned, "the fitted value counts");
    py::gil_scoped_release release;
    scores = ScoreAvfRecords(counts, view);
  } else {
    throw py::value_error("the method \"" + method + "\" cannot score other records");
  }
  if (scores.Refused()) {
    // No handler runs during scoring, so there is no kept exception to pass on.
    PendingError none;
    RaiseRefusal(scores.refusal, "", none);
  }
  return ToNumpy(std::move(scores.scores));
}

}  // namespace korvath_python
