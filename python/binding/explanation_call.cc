/*
 * Explains chosen records of a fitted table by running the explainer that belongs to a method and
 * copying its results into Python dicts. The table is first brought into one form, a view of
 * doubles, whether it came as an array or as codes; then the record numbers are checked, and the
 * fit's results are copied into vectors. Each branch builds its explainer once and reuses it for
 * all requested records. The output follows the order of the request, and a record asked for twice
 * is explained twice.
 */
#include "explanation_call.h"

#include "coded_arrays.h"
#include "explain/avf_explanation.h"
#include "explain/entropy_explanation.h"
#include "explain/fpof_explanation.h"
#include "explain/otey_explanation.h"
#include "learned_arrays.h"
#include "numpy_arrays.h"

namespace korvath_python {

namespace {

// None becomes an empty vector, which is how a missing result reaches an explainer. Anything else
// is converted to contiguous T and copied; input that cannot be converted raises Python's own
// error.
template <class T>
std::vector<T> VectorOf(const py::object& array) {
  if (array.is_none()) return {};
  const py::array_t<T, py::array::c_style | py::array::forcecast> values(array);
  return std::vector<T>(values.data(), values.data() + values.size());
}

// Gives (items, support) pairs in the order the explainer chose.
py::list ItemsetList(const std::vector<ItemsetSupport>& itemsets) {
  py::list list;
  for (const ItemsetSupport& itemset : itemsets) {
    list.append(py::make_tuple(py::cast(itemset.items), itemset.support));
  }
  return list;
}

// The three lists run in parallel: position i of columns, entries and counts describes the same
// value.
py::dict Values(const AvfExplanation& e) {
  py::dict d;
  py::list columns, entries, counts;
  for (const AvfValue& value : e.values) {
    columns.append(value.column);
    entries.append(value.entry);
    counts.append(value.count);
  }
  d["columns"] = columns;
  d["entries"] = entries;
  d["counts"] = counts;
  d["count_sum"] = e.countSum;
  d["records"] = e.records;
  d["attributes"] = e.attributes;
  d["score"] = e.score;
  d["rank"] = e.rank;
  return d;
}

}  // namespace

py::list ExplainRecords(const std::string& method, const py::object& table,
                        const py::object& flagsArray, const py::object& scoresArray,
                        const py::object& picksArray, const py::object& learned,
                        const std::vector<uint32_t>& records, size_t limit) {
  // Codes are decoded for the call: the explainers read the entries.
  std::vector<double> decoded;
  // The view only points at entries, so `decoded` is declared outside the branch below and has to
  // live as long as the view. In the other branch the memory belongs to the caller's array.
  TableView view;
  if (IsCodedTable(table)) {
    decoded = DecodedTable(table, "the fitted table");
    const py::tuple parts = table.cast<py::tuple>();
    view = TableView{decoded.data(), parts[1].cast<uint32_t>(), parts[2].cast<uint32_t>()};
  } else {
    view = ViewOfTable(table.cast<py::array>(), "the fitted table");
  }
  // All record numbers are checked before any explainer is built, so one bad number fails the
  // whole call. With 100 rows, 99 passes and 100 raises an IndexError.
  for (const uint32_t record : records) {
    if (record >= view.rows) {
      throw py::index_error("record " + std::to_string(record) + " is out of range: the fit had " +
                            std::to_string(view.rows) + " records (0 to " +
                            std::to_string(view.rows - 1) + ")");
    }
  }
  const std::vector<int32_t> flags = VectorOf<int32_t>(flagsArray);
  const std::vector<double> scores = VectorOf<double>(scoresArray);
  const std::vector<uint32_t> picks = VectorOf<uint32_t>(picksArray);
  py::list explanations;
  // This branch uses neither `flags`, `picks`, `learned` nor `limit`. The limit reaches only the
  // fpof and otey explainers.
  if (method == "avf" || method == "values") {
    const AvfExplainer explainer(view, scores);
    for (const uint32_t r : records) explanations.append(Values(explainer.Explain(r)));
  } else if (method == "fpof") {
    const LearnedItemsets itemsets = ItemsetsFromPython(learned, "the fitted itemsets");
    const FpofExplainer explainer(itemsets, view, scores);
    for (const uint32_t r : records) {
      const FpofExplanation e = explainer.Explain(r, limit);
      py::dict d;
      d["contained"] = e.contained;
      d["median_contained"] = e.medianContained;
      d["itemsets"] = e.itemsets;
      d["lacked"] = ItemsetList(e.lacked);
      d["score"] = e.score;
      d["rank"] = e.rank;
      explanations.append(d);
    }
  } else if (method == "otey") {
    const LearnedItemsets itemsets = ItemsetsFromPython(learned, "the fitted itemsets");
    OteyExplainer explainer(itemsets, view, scores);
    for (const uint32_t r : records) {
      const OteyExplanation e = explainer.Explain(r, limit);
      py::dict d;
      // Only the number of items is passed on here, not the items themselves.
      d["items"] = e.items.size();
      d["smallest_size"] = e.smallestSize;
      d["smallest_count"] = e.smallestCount;
      d["enumerated"] = e.enumerated;
      d["subsets"] = ItemsetList(e.subsets);
      d["infrequent_by_size"] = py::cast(e.infrequent);
      d["score"] = e.score;
      d["rank"] = e.rank;
      explanations.append(d);
    }
  } else if (method == "greedy" || method == "local-search") {
    // The flags are read per row of the table. Flags given as None arrive as an empty vector and
    // so fail this check for any table that has rows.
    if (flags.size() != view.rows) throw py::value_error("the fitted flags do not match the table");
    const EntropyExplainer explainer(view, flags, picks);
    for (const uint32_t r : records) {
      const EntropyExplanation e = explainer.Explain(r);
      py::dict d;
      py::list columns, entries, shared, drops;
      for (const ColumnEntropyDrop& column : e.columns) {
        columns.append(column.column);
        entries.append(column.entry);
        shared.append(column.sharedBy);
        drops.append(column.drop);
      }
      d["columns"] = columns;
      d["entries"] = entries;
      d["shared_by"] = shared;
      d["drops"] = drops;
      d["with_record"] = e.withRecord;
      d["without_record"] = e.withoutRecord;
      d["drop"] = e.drop;
      d["pick"] = e.pick;
      explanations.append(d);
    }
  } else {
    // An unknown method is noticed only after the table and the records were read, so a record out
    // of range is reported first.
    throw py::value_error("the method \"" + method + "\" has no explanations");
  }
  return explanations;
}

}  // namespace korvath_python
