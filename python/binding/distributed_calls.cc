/*
 * Registers the Python calls of a computation split over blocks of rows. Counting calls take one
 * block and return its counts as bytes; merging calls parse a list of such byte strings and add
 * them up. Itemset mining goes through one stateful object that takes each level's parts and holds
 * the value codes and candidates the block calls need as arguments. Outliers take three stateless
 * calls: propose per block, merge the proposals into a cut, flag each block against that cut.
 * Where the GIL is released, Python arguments are read before and results are built after.
 */
#include "distributed_calls.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/partition_extremes.h"
#include "entropy/code_block_avf.h"
#include "entropy/partition_value_counts.h"
#include "itemsets/mining/mining_memory_budget.h"
#include "itemsets/scoring/count_distribution_miner.h"
#include "itemsets/scoring/partition_itemset_counts.h"
#include "itemsets/scoring/partition_itemset_scoring.h"
#include "learned_arrays.h"
#include "numpy_arrays.h"
#include "pending_error.h"
#include "refusal_errors.h"

namespace korvath_python {

namespace {

namespace py = pybind11;

// The parameter type makes pybind11 convert other dtypes and strided input to a contiguous array
// of T, so one pointer range covers every element. The result is a C++ copy that can be read
// without the GIL; a two-dimensional array comes out flat, row after row.
template <class T>
std::vector<T> VectorFrom(const py::array_t<T, py::array::c_style | py::array::forcecast>& array) {
  return std::vector<T>(array.data(), array.data() + array.size());
}

// Parses each of `parts` with `parse` and adds them up with `add`.
template <class Counts, class Parse, class Add>
Counts MergeAll(const std::vector<std::string>& parts, Parse parse, Add add) {
  // Stays default-constructed when `parts` is empty, so a caller that needs a certain size or item
  // count has to set it afterwards.
  Counts sum;
  std::string why;
  for (size_t p = 0; p < parts.size(); ++p) {
    Counts counts;
    // py::value_error is an ordinary C++ exception that pybind11 translates at the call's edge, so
    // it can be thrown here even while a caller such as learn_value_counts has released the GIL.
    if (!parse(parts[p], counts, why)) throw py::value_error(why);
    // The first part is taken over rather than added to an empty sum. An `add` that compares
    // sizes, as the one for candidate counts does, would refuse the first part against a
    // default-constructed vector of length 0.
    if (p == 0) {
      sum = std::move(counts);
    } else {
      add(sum, counts);
    }
  }
  return sum;
}

// The miner's progress text, taken by the Python side after each step.
class ProgressText final : public TextSink {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// The driver's miner with its progress text.
class DriverMiner {
 public:
  // A budget of 0 stands for the default budget; any other value is passed on as it is.
  DriverMiner(double minimumSupport, uint64_t memoryBudget)
      : miner_(minimumSupport, memoryBudget != 0 ? memoryBudget : DefaultMiningMemoryBudget(),
               &progress_) {}

  std::string Begin() {
    miner_.Begin();
    return progress_.Take();
  }
  std::tuple<bool, std::string> AddItemSupports(const std::vector<std::string>& parts) {
    // The leading :: selects the free function that adds two counts. Inside this class the bare
    // name would find the method itself. Merging runs with the GIL held; only the miner's own work
    // in Step releases it.
    const ItemSupportCounts merged =
        MergeAll<ItemSupportCounts>(parts, ItemSupportsFromBytes, ::AddItemSupports);
    return Step([&] { return miner_.AddItemSupports(merged); });
  }
  std::string BeginLevel() {
    miner_.BeginLevel();
    return progress_.Take();
  }
  std::tuple<bool, std::string> AddPairCounts(const std::vector<std::string>& parts) {
    PairCounts merged = MergeAll<PairCounts>(parts, PairCountsFromBytes, ::AddPairCounts);
    // With no parts the merged counts know no item count, so it is taken from the miner's code
    // table. With parts it comes from the parsed counts.
    if (parts.empty()) merged.itemCount = miner_.ValueByCode().size();
    return Step([&] { return miner_.AddPairCounts(merged); });
  }
  std::tuple<bool, std::string> AddCandidateCounts(const std::vector<std::string>& parts) {
    // Adds position by position: {4, 1} and {2, 5} give {6, 6}. The sums mean something only if
    // each part counted the same candidates in the same order; the length check catches a part
    // from a level with another number of candidates, not a reordered one.
    const auto add = [](std::vector<uint64_t>& into, const std::vector<uint64_t>& from) {
      if (from.size() != into.size()) throw py::value_error("candidate counts of another level");
      for (size_t c = 0; c < into.size(); ++c) into[c] += from[c];
    };
    std::vector<uint64_t> merged =
        MergeAll<std::vector<uint64_t>>(parts, CandidateCountsFromBytes, add);
    // Candidates lie flat, Level() codes each, so the division gives their number: 12 codes at
    // level 3 are 4 candidates, and no parts then means four zero counts. Without this the miner
    // would get a vector of length 0.
    if (parts.empty()) merged.assign(miner_.Candidates().size() / miner_.Level(), 0);
    return Step([&] { return miner_.AddCandidateCounts(merged); });
  }
  uint32_t Level() const { return miner_.Level(); }
  uint64_t Transactions() const { return miner_.TransactionCount(); }
  // The explicit copy gives ToNumpy a vector of its own to take over, so the miner keeps its table
  // for later levels and the array in Python does not depend on the miner's lifetime.
  py::array_t<uint32_t> ValueByCode() const {
    return ToNumpy(std::vector<uint32_t>(miner_.ValueByCode()));
  }
  py::array_t<uint32_t> Candidates() const { return ToNumpy(miner_.Candidates()); }
  // Has its own try block because it returns itemsets instead of Step's flag and text. It holds
  // the GIL throughout and leaves the progress text where it is.
  py::tuple Learned(uint32_t records, uint32_t attributes) {
    LearnedItemsets learned;
    try {
      learned = miner_.Learned(records, attributes);
    } catch (const MiningMemoryExhausted& exhausted) {
      throw MemoryError(exhausted);
    }
    return ItemsetsToPython(std::move(learned));
  }
  uint64_t ItemsetCount() const { return miner_.ItemsetCount(); }
  uint32_t LargestItemset() const { return miner_.LargestItemset(); }

 private:
  // Builds the exception for the caller to throw. The core's C++ exception becomes Python's
  // MemoryError, with the line breaks at the end of its message removed.
  static py::error_already_set MemoryError(const MiningMemoryExhausted& exhausted) {
    std::string message = exhausted.what();
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // The order matters: the error_already_set constructor picks up the Python error that is
    // pending at that moment, so it has to be set first. Both lines need the GIL.
    PyErr_SetString(PyExc_MemoryError, message.c_str());
    return py::error_already_set();
  }
  // Runs one miner step and pairs its answer with the text written during it. The three methods
  // that add counts share it, so running out of memory looks the same to Python in each.
  template <class Run>
  std::tuple<bool, std::string> Step(Run run) {
    bool more = false;
    try {
      // Scoped inside the try block on purpose: when run() throws, unwinding destroys `release`
      // and takes the GIL back before the handler runs, and the handler sets a Python error.
      py::gil_scoped_release release;
      more = run();
    } catch (const MiningMemoryExhausted& exhausted) {
      throw MemoryError(exhausted);
    }
    return {more, progress_.Take()};
  }

  // Declared before miner_, whose constructor gets its address. Members are built in this order
  // and destroyed in reverse, so the sink exists for as long as the miner does.
  ProgressText progress_;
  CountDistributionMiner miner_;
};

// The three extremes calls each take this flag anew and nothing carries it between them. A caller
// has to pass the same value to all three, or a cut made at one end of the scores would be applied
// at the other.
ScoreDirection Direction(bool lowerIsOutlying) {
  return lowerIsOutlying ? ScoreDirection::kLowerIsOutlying : ScoreDirection::kHigherIsOutlying;
}

// Calls run(codes, rows, columns, rowMajor) without the GIL on a
// two-dimensional, C- or Fortran-ordered int16 or int32 array.
template <class Run>
void CodesCall(const py::array& block, Run run) {
  // An array can be both C- and Fortran-contiguous, for example with a single column; it then
  // counts as row-major, which describes the same memory.
  const bool rowMajor = (block.flags() & py::array::c_style) != 0;
  // `run` gets a pointer and two dimensions but no strides, so a block with gaps, such as every
  // second column of a larger array, has neither flag and is refused. The shape limits keep the
  // casts to uint32_t below from cutting off high bits.
  if (block.ndim() != 2 || (!rowMajor && (block.flags() & py::array::f_style) == 0) ||
      block.shape(0) > static_cast<py::ssize_t>(UINT32_MAX) ||
      block.shape(1) > static_cast<py::ssize_t>(UINT32_MAX)) {
    throw py::type_error("the block must be a C- or Fortran-ordered two-dimensional code array");
  }
  const auto rows = static_cast<uint32_t>(block.shape(0));
  const auto columns = static_cast<uint32_t>(block.shape(1));
  // The dtype has to match exactly and nothing is converted: int64 codes end in the type error
  // below. Each branch calls `run` with its own pointer type, which is why the callers pass
  // generic lambdas.
  if (block.dtype().equal(py::dtype::of<int16_t>())) {
    const auto* codes = static_cast<const int16_t*>(block.data());
    // `run` works without the GIL from here on, so it may touch only C++ objects. The callers
    // write into captured variables and make Python objects after CodesCall has returned.
    py::gil_scoped_release release;
    run(codes, rows, columns, rowMajor);
  } else if (block.dtype().equal(py::dtype::of<int32_t>())) {
    const auto* codes = static_cast<const int32_t*>(block.data());
    py::gil_scoped_release release;
    run(codes, rows, columns, rowMajor);
  } else {
    throw py::type_error("the block must hold int16 or int32 codes");
  }
}

using Scores = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Records = py::array_t<uint64_t, py::array::c_style | py::array::forcecast>;

}  // namespace

void DefineDistributedCalls(py::module_& module) {
  // A bad entry is returned as a tuple rather than raised, so its column and row reach Python as
  // values. The caller tells the two outcomes apart by type: bytes or tuple.
  module.def(
      "count_values",
      [](const py::array& table, uint64_t firstRow) -> py::object {
        const TableView view = ViewOfTable(table, "the block");
        PartitionValueCounts counts;
        BadEntry bad;
        std::string bytes;
        {
          py::gil_scoped_release release;
          bad = CountBlockValues(view, firstRow, counts);
          // The counts are turned into bytes only if the whole block was accepted; after a refusal
          // they are dropped.
          if (bad.refusal.kind == RefusalKind::kNone) bytes = ValueCountsToBytes(counts);
        }
        if (bad.refusal.kind != RefusalKind::kNone) {
          return py::make_tuple(bad.column, bad.row, bad.refusal.message);
        }
        return py::bytes(bytes);
      },
      py::arg("table"), py::arg("first_row"),
      "AVF's value counts of a block as bytes, or (column, row, message) for its first bad "
      "entry.");
  module.def(
      "count_codes",
      [](const py::array& block) {
        std::string bytes;
        CodesCall(block, [&](const auto* codes, uint32_t rows, uint32_t columns, bool rowMajor) {
          PartitionValueCounts counts;
          CountCodeBlock(codes, rows, columns, rowMajor, counts);
          bytes = ValueCountsToBytes(counts);
        });
        return py::bytes(bytes);
      },
      py::arg("block"), "AVF's value counts of a C- or Fortran-ordered int16 or int32 code block.");
  module.def(
      "score_codes",
      [](const py::object& learned, const py::array& block) {
        // Read before CodesCall because taking the learned object apart needs the GIL.
        const LearnedValueCounts counts = ValueCountsFromPython(learned, "the fitted value counts");
        RecordScores scores;
        CodesCall(block, [&](const auto* codes, uint32_t rows, uint32_t columns, bool rowMajor) {
          scores = ScoreCodeBlock(counts, codes, rows, columns, rowMajor);
        });
        // A refusal travels inside the result out of the part without the GIL and is raised here,
        // before the scores are moved into an array.
        if (scores.Refused()) throw py::value_error(scores.refusal.message);
        return ToNumpy(std::move(scores.scores));
      },
      py::arg("learned"), py::arg("block"),
      "AVF scores of a C- or Fortran-ordered int16 or int32 code block against learned counts.");
  module.def(
      "learn_value_counts",
      [](const std::vector<std::string>& parts) {
        PartitionValueCounts merged;
        LearnedValueCounts learned;
        std::string why;
        {
          py::gil_scoped_release release;
          // A part that does not parse throws from inside this scope; unwinding takes the GIL back
          // on the way out.
          merged = MergeAll<PartitionValueCounts>(parts, ValueCountsFromBytes, AddValueCounts);
          // Clearing the offsets marks the failure for the check after the scope. This relies on a
          // successful fit leaving at least one offset.
          if (!LearnMergedValueCounts(merged, learned, why)) learned.offsets.clear();
        }
        if (learned.offsets.empty()) throw py::value_error(why);
        return ValueCountsToPython(std::move(learned));
      },
      py::arg("parts"), "The blocks' value counts added up, as an AVF fit learns them.");
  module.def(
      "check_items",
      [](const py::array& table, uint64_t firstRow) -> py::object {
        // The refusal kind decides between None and the tuple; a bad item value is an ordinary
        // result here, not an exception.
        const BadItem bad = CheckBlockItemValues(ViewOfTable(table, "the block"), firstRow);
        if (bad.refusal.kind == RefusalKind::kNone) return py::none();
        return py::make_tuple(bad.column, bad.row, bad.refusal.message);
      },
      py::arg("table"), py::arg("first_row"),
      "None, or (column, row, message) for the block's first item value of 2^31 or more.");
  module.def(
      "count_items",
      [](const py::array& table) {
        const TableView view = ViewOfTable(table, "the block");
        std::string bytes;
        {
          py::gil_scoped_release release;
          bytes = ItemSupportsToBytes(CountBlockItems(view));
        }
        return py::bytes(bytes);
      },
      py::arg("table"), "The 1-item supports of a block, as bytes.");
  module.def(
      "recode_block",
      [](const py::array& table,
         const py::array_t<uint32_t, py::array::c_style | py::array::forcecast>& valueByCode) {
        const TableView view = ViewOfTable(table, "the block");
        // The code table is copied while the GIL is held, so RecodeBlock reads a plain vector
        // afterwards. The position in it is the code and the element is the value, the form that
        // value_by_code of the miner returns.
        const std::vector<uint32_t> values = VectorFrom(valueByCode);
        std::string bytes;
        {
          py::gil_scoped_release release;
          bytes = RecodeBlock(view, values);
        }
        return py::bytes(bytes);
      },
      py::arg("table"), py::arg("value_by_code"),
      "The block's distinct recoded transactions, as bytes.");
  module.def(
      "count_pairs",
      [](const std::string& recoded, uint32_t itemCount) {
        PairCounts counts;
        std::string why;
        std::string bytes;
        bool parsed = false;
        {
          py::gil_scoped_release release;
          // Counting also parses the recoded bytes, so malformed input shows up here. The result
          // is kept in `parsed` and raised as a value error after the scope, with the text from
          // `why`.
          parsed = CountBlockPairs(recoded, itemCount, counts, why);
          if (parsed) bytes = PairCountsToBytes(counts);
        }
        if (!parsed) throw py::value_error(why);
        return py::bytes(bytes);
      },
      py::arg("recoded"), py::arg("item_count"), "The pair counts of a recoded block.");
  module.def(
      "merge_recoded",
      [](const std::vector<std::string>& blocks, uint32_t itemCount) {
        std::string merged;
        std::string why;
        bool parsed = false;
        {
          py::gil_scoped_release release;
          // The views point into the strings of `blocks`, which outlives the call, so only
          // pointers and lengths are copied and not the blocks themselves.
          parsed = MergeRecodedBlocks(std::vector<std::string_view>(blocks.begin(), blocks.end()),
                                      itemCount, merged, why);
        }
        if (!parsed) throw py::value_error(why);
        return py::bytes(merged);
      },
      py::arg("blocks"), py::arg("item_count"),
      "Recoded blocks as one: each distinct transaction once, its multiplicities added.");
  module.def(
      "count_candidates",
      [](const std::string& recoded, uint32_t itemCount, uint32_t k,
         const py::array_t<uint32_t, py::array::c_style | py::array::forcecast>& candidates) {
        // The candidates arrive as one flat list. A C-ordered array with one candidate per row
        // flattens to the same codes, k after k.
        const std::vector<uint32_t> codes = VectorFrom(candidates);
        std::vector<uint64_t> counts;
        std::string why;
        std::string bytes;
        bool parsed = false;
        {
          py::gil_scoped_release release;
          parsed = CountBlockCandidates(recoded, itemCount, k, codes, counts, why);
          if (parsed) bytes = CandidateCountsToBytes(counts);
        }
        if (!parsed) throw py::value_error(why);
        return py::bytes(bytes);
      },
      py::arg("recoded"), py::arg("item_count"), py::arg("k"), py::arg("candidates"),
      "The counts of a level's candidates over a recoded block.");
  module.def(
      "score_partition",
      [](const std::string& method, const py::object& learned, const py::array& table) {
        // Checked before anything is read, and needed by the choice below, which treats every
        // method other than "fpof" as Otey.
        if (method != "fpof" && method != "otey") {
          throw py::value_error("the method \"" + method + "\" scores no itemset partition");
        }
        const TableView view = ViewOfTable(table, "the block");
        const LearnedItemsets itemsets = ItemsetsFromPython(learned, "the fitted itemsets");
        PartitionScores scores;
        {
          py::gil_scoped_release release;
          scores = method == "fpof" ? ScoreFpofPartition(itemsets, view)
                                    : ScoreOteyPartition(itemsets, view);
        }
        // Checked with the GIL held again, since raising the refusal deals with Python errors. The
        // tuple below is for accepted scores.
        if (scores.scores.Refused()) {
          PendingError none;
          RaiseRefusal(scores.scores.refusal, "", none);
        }
        return py::make_tuple(ToNumpy(std::move(scores.scores.scores)), scores.byBitsets);
      },
      py::arg("method"), py::arg("learned"), py::arg("table"),
      "FPOF or Otey scores of a block against the whole table's itemsets, by one machine's "
      "path: (scores, whether bit sets were used).");
  // The methods that add counts return (flag, progress text), and begin and begin_level return the
  // text alone. Scalars are exposed as properties; the code table and the candidates are methods
  // because each call builds an array.
  py::class_<DriverMiner>(module, "CountDistributionMiner",
                          "The driver's miner: candidates from the merged counts of each level.")
      .def(py::init<double, uint64_t>(), py::arg("min_support"), py::arg("memory_budget"))
      .def("begin", &DriverMiner::Begin)
      .def("add_item_supports", &DriverMiner::AddItemSupports, py::arg("parts"))
      .def("begin_level", &DriverMiner::BeginLevel)
      .def("add_pair_counts", &DriverMiner::AddPairCounts, py::arg("parts"))
      .def("add_candidate_counts", &DriverMiner::AddCandidateCounts, py::arg("parts"))
      .def_property_readonly("level", &DriverMiner::Level)
      .def_property_readonly("transactions", &DriverMiner::Transactions)
      .def("value_by_code", &DriverMiner::ValueByCode)
      .def("candidates", &DriverMiner::Candidates)
      .def("learned", &DriverMiner::Learned, py::arg("records"), py::arg("attributes"))
      .def_property_readonly("n_itemsets", &DriverMiner::ItemsetCount)
      .def_property_readonly("largest_itemset", &DriverMiner::LargestItemset);
  module.def(
      "propose_extremes",
      [](const Scores& scores, uint64_t firstRecord, int64_t k, bool lowerIsOutlying) {
        BlockExtremes proposal;
        {
          py::gil_scoped_release release;
          // The array type of `scores` ensures contiguous doubles, so the bare pointer and length
          // are enough and no Python object is touched in this scope.
          proposal = ProposeExtremes(scores.data(), static_cast<size_t>(scores.size()), firstRecord,
                                     k, Direction(lowerIsOutlying));
        }
        return py::make_tuple(ToNumpy(std::move(proposal.scores)),
                              ToNumpy(std::move(proposal.records)),
                              ToNumpy(std::move(proposal.nanRecords)));
      },
      py::arg("scores"), py::arg("first_record"), py::arg("k"), py::arg("lower_is_outlying"),
      "A block's candidates for the k outliers: (scores, records, NaN records).");
  module.def(
      "merge_extremes",
      [](const std::vector<std::tuple<Scores, Records, Records>>& proposals, uint64_t records,
         int64_t k, bool lowerIsOutlying) {
        std::vector<BlockExtremes> blocks;
        for (const auto& [scores, ranked, nan] : proposals) {
          // Score i belongs to record i, so the two arrays have to be equally long: three scores
          // with two records are refused. The NaN records are a list of their own and may have any
          // length.
          if (scores.size() != ranked.size())
            throw py::value_error("a proposal's arrays differ in length");
          BlockExtremes block;
          block.scores.assign(scores.data(), scores.data() + scores.size());
          block.records.assign(ranked.data(), ranked.data() + ranked.size());
          block.nanRecords.assign(nan.data(), nan.data() + nan.size());
          blocks.push_back(std::move(block));
        }
        ExtremeCut cut = MergeExtremes(blocks, records, k, Direction(lowerIsOutlying));
        // The order of these four is the order in which flag_against_cut unpacks its `cut`
        // argument, so the tuple can be handed on unchanged. A change here has to be made there
        // too.
        return py::make_tuple(cut.chosen, cut.score, cut.record,
                              ToNumpy(std::move(cut.nanRecords)));
      },
      py::arg("proposals"), py::arg("records"), py::arg("k"), py::arg("lower_is_outlying"),
      "The cut of the k passes: (chosen, score, record, NaN records flagged).");
  module.def(
      "flag_against_cut",
      [](const Scores& scores, uint64_t firstRecord,
         const std::tuple<uint64_t, double, uint64_t, Records>& cutParts, bool lowerIsOutlying) {
        ExtremeCut cut;
        cut.chosen = std::get<0>(cutParts);
        cut.score = std::get<1>(cutParts);
        cut.record = std::get<2>(cutParts);
        const Records& nan = std::get<3>(cutParts);
        cut.nanRecords.assign(nan.data(), nan.data() + nan.size());
        // One flag per score, allocated before the GIL is released. FlagAgainstCut writes through
        // the pointer and relies on this size.
        std::vector<int32_t> flags(static_cast<size_t>(scores.size()));
        {
          py::gil_scoped_release release;
          FlagAgainstCut(scores.data(), flags.size(), firstRecord, cut, Direction(lowerIsOutlying),
                         flags.data());
        }
        return ToNumpy(std::move(flags));
      },
      py::arg("scores"), py::arg("first_record"), py::arg("cut"), py::arg("lower_is_outlying"),
      "The flags of a block's records against the cut.");
}

}  // namespace korvath_python
