"""korvath_outliers.distributed: AVF, FPOF and Otey past one machine, on a
Dask cluster (dask.distributed), with the flags and score bits of the
single-machine estimators on the same table, however it is partitioned.

The table is a dask.dataframe (coded as the single-machine estimators code a
DataFrame) or a dask.array (read as the MEX files read their matrix),
partitioned by rows; ``read_csv`` reads a CSV file as the command-line tool
does. ``fit`` runs on the caller's current ``distributed.Client``, or on a
local cluster of worker processes it starts (and keeps with the estimator)
when there is none. The fitted ``labels_``, ``scores_`` and
``decision_scores_`` are dask arrays partitioned like the input: the scores
stay on the workers (``numpy.asarray`` computes them).

Every step is a sum over records, so the work is distributed by adding
counts, not by moving rows (count distribution):

- the codebook (DataFrames): one pass collects each partition's distinct
  values in the order they first appear; the driver concatenates them in
  partition order, which is their order of first appearance in the whole
  table, so every category gets the code one machine gives it;
- AVF: one round of per-column value counts, added up on the driver;
- FPOF and Otey: one round per level of the Apriori miner. Level 1 counts
  the items; the driver codes the frequent ones; each worker then keeps its
  partition's distinct recoded transactions and counts every pair they
  hold (level 2), then the candidates the driver made from the merged
  counts of the level before (levels 3 and up). When the partitions'
  distinct recoded transactions are small (32 MiB in all), they come back
  with the pair counts, and when their merge (each distinct transaction
  once, its multiplicities added) is small too (1 MiB) or holds no more
  transactions than one worker's share of them (the partitions hold about
  the same transactions), the driver counts the levels from 3 on over it: the same
  counts, without a round per level (``mined_on_``: "driver" or
  "workers"). The driver's miner prints the progress lines once, per
  level, as one machine prints them;
- scoring: each partition is scored against the global counts or itemsets
  by the single-machine code, every sum in the same order, so every score
  has the single-machine bits. FPOF and Otey take the path one machine
  takes on the whole table (``scoring_path_``): on dense tables bit sets of
  records per itemset, the partition's equal records scored once; on sparse
  ones the walk through the itemsets' trie, record by record;
- the k outliers: each partition proposes its k most extreme records by
  (score, global row index) and its NaN records among the first k; the
  driver merges them by the single-machine selection's rule
  (core/partition_extremes.h), and each partition flags its records against
  the resulting cut.

What crosses the network per round: counts as varint bytes, in proportion
to the distinct values, pairs or candidates of each partition, and the
candidate list (the frequent items, for level 2) to the workers, and at
level 2 the partitions' distinct recoded transactions when they are small;
never the rows. ``transfers_`` holds the figures of a fit, with each round's
wall time ("top-k" includes the scoring; ``on_driver`` marks the levels the
driver counted itself).

Faults: a worker that dies mid-run loses its partitions' counts, recoded
transactions and scores; Dask recomputes them from their task graph on the
other workers and the fit returns the same result (levels the driver counts
need no worker). The driver holds the
only copy of the run's state (the merged counts, the trie of candidates,
the cut): when the driver dies the fit is lost with it, the scheduler
releases the work held for it, and the fit has to be started again (its
result is the same).

GreedyEntropy and LocalSearchEntropy stay single-machine: greedy's choice
in a scan depends on a running comparison in row order over the whole
table, and letting each partition propose its best changed the flags;
local search exchanges records one pair at a time. Their classes here
raise NotImplementedError saying so.
"""

import math
import time
import warnings

import numpy as np
from sklearn.base import BaseEstimator

from . import _core, _estimators
from ._detector import _NamesItemsets, _ScoresOtherRecords, _log_progress, _print_progress
from ._parameters import check_flag, check_memory_budget, check_min_support, outlier_count
from ._tables import Codebook, check_real_table, fit_table, new_table

__all__ = ["AVF", "FPOF", "Otey", "GreedyEntropy", "LocalSearchEntropy", "read_csv"]

# Otey's widest table (itemsets/scoring/otey_scoring.h).
_OTEY_MAXIMUM_ATTRIBUTES = 66
_RECORD_LIMIT = 2**32 - 1


def _dask():
    try:
        import dask
        import dask.array as da
        import dask.dataframe as dd
        import distributed
    except ImportError as error:  # pragma: no cover - Debian installs them together
        raise ImportError("korvath_outliers.distributed needs dask and dask.distributed "
                          "(Debian: python3-dask python3-distributed)") from error
    return dask, da, dd, distributed


def _one_line(message):
    return " ".join(message.strip().split("\n"))


def read_csv(path, *, delimiter=",", na_values=(), drop=(), blocksize="64MB", **options):
    """Read a CSV file into a dask.dataframe as the command-line tool reads it.

    Every value is a category string, byte for byte (blanks included); an
    empty field, quoted or not, and every field text in ``na_values`` is a
    missing value. Fitting the result codes it as the tool codes the file
    (per column by first appearance, the codebook made in one pass over the
    partitions before anything is counted).

    Parameters
    ----------
    path : str or list of str
        The file(s), as dask.dataframe.read_csv takes them; the first line
        is the header.
    delimiter : str, default ","
        ",", ";", "\\t" (or "tab").
    na_values : iterable of str
        Field texts that mean a missing value besides the empty field (the
        tool's ``--na``).
    drop : iterable of str
        Columns left out, such as a record identifier or a label (the
        tool's ``--id``, ``--label``).
    blocksize : str or int or None, default "64MB"
        The partition size in bytes. Quoted fields with line breaks need
        ``blocksize=None`` (one partition per file), as dask's reader says.
    **options
        Passed on to dask.dataframe.read_csv.

    Returns
    -------
    dask.dataframe.DataFrame
    """
    _, _, dd, _ = _dask()
    if delimiter == "tab":
        delimiter = "\t"
    if delimiter not in (",", ";", "\t"):
        raise ValueError(f"delimiter must be ',', ';' or 'tab', got {delimiter!r}")
    missing = list(na_values)
    if not all(isinstance(value, str) for value in missing):
        raise TypeError(f"na_values must be strings, got {missing!r}")
    frame = dd.read_csv(path, sep=delimiter, dtype=str, keep_default_na=False,
                        skipinitialspace=False, blocksize=blocksize, **options)
    drop = list(drop)
    unknown = [name for name in drop if name not in frame.columns]
    if unknown:
        raise ValueError(f"drop: no column named {unknown!r} (columns: {list(frame.columns)!r})")
    if drop:
        frame = frame.drop(columns=drop)
    if missing:
        frame = frame.replace(missing, "")
    return frame


# --- what the workers run -------------------------------------------------

def _block_table(block):
    """A partition of a dask.array as the cores read it."""
    return np.asfortranarray(np.asarray(block), dtype=np.float64)


def _code_block(block):
    """A partition of small integers as AVF's code path reads it, in its
    own layout (C or Fortran order) and, for int16 and int32, in place: no
    conversion of each entry to float64. int32 holding INT32_MIN, which is
    no code, goes the float64 way and is refused there by name."""
    array = np.asarray(block)
    if array.dtype.itemsize <= 2 and array.dtype != np.uint16:
        wanted = np.int16
    elif array.dtype == np.int32 and array.size and array.min() == np.iinfo(np.int32).min:
        return _block_table(array)
    else:
        wanted = np.int32
    if array.flags.f_contiguous and not array.flags.c_contiguous:
        return np.asfortranarray(array, dtype=wanted)
    return np.ascontiguousarray(array, dtype=wanted)


# Integer dtypes whose every value is a code of its own.
_CODE_DTYPES = {np.dtype(t) for t in (np.bool_, np.int8, np.uint8, np.int16, np.uint16, np.int32)}


def _partition_categories(frame, items, integers_as_codes):
    """(rows, per-column categories in first-appearance order) of a partition."""
    if frame.shape[0] == 0:
        return 0, [[] for _ in range(frame.shape[1])]
    _, codebook = fit_table(frame, items=items, integers_as_codes=integers_as_codes)
    return frame.shape[0], codebook.categories


def _coded_partition(frame, codebook, items):
    if frame.shape[0] == 0:
        return np.zeros((0, len(codebook.columns)), dtype=np.float64, order="F")
    return new_table(frame, codebook, items=items, n_features=len(codebook.columns))


def _count_values(table, first_row):
    if table.dtype != np.float64:
        return _core.count_codes(table)
    return _core.count_values(table, first_row)


def _count_items(table, first_row):
    refusal = _core.check_items(table, first_row)
    return refusal if refusal is not None else _core.count_items(table)


def _recode(table, value_by_code):
    return _core.recode_block(table, value_by_code)


def _count_pairs(recoded, item_count, share):
    """(pair counts, the recoded block when it takes at most `share` bytes, else None)."""
    return _core.count_pairs(recoded, item_count), recoded if len(recoded) <= share else None


def _entries(recoded):
    """The number of distinct transactions of a recoded block: its leading varint."""
    count = 0
    for shift, byte in enumerate(recoded):
        count |= (byte & 0x7F) << (7 * shift)
        if byte < 0x80:
            break
    return count


def _count_candidates(recoded, item_count, k, candidates):
    return _core.count_candidates(recoded, item_count, k, candidates)


def _score(method, learned, table):
    """(scores, path) of a block. FPOF and Otey take the path one machine
    takes on the whole table: "bit sets" of records per itemset (dense
    tables) or the "trie" of the itemsets walked record by record."""
    if method == "avf":
        if table.dtype != np.float64:
            return _core.score_codes(learned, table), None
        return _core.score(method, learned, table), None
    scores, bitsets = _core.score_partition(method, learned, table)
    return scores, "bit sets" if bitsets else "trie"


def _scores_of(scored):
    return scored[0]


def _propose(scored, first_row, k, lower):
    scores, path = scored
    return _core.propose_extremes(scores, first_row, k, lower), path


def _flag(scores, first_row, cut, lower):
    return _core.flag_against_cut(scores, first_row, cut, lower)


def _negated(scores):
    return -scores


# --- the driver -----------------------------------------------------------

def _client_for(estimator):
    """The caller's current client, or a local cluster the estimator keeps."""
    _, _, _, distributed = _dask()
    try:
        # Not get_client(), which prefers a worker of this process, even one
        # of a cluster closed before.
        return distributed.Client.current()
    except ValueError:
        pass
    own = getattr(estimator, "_own_client", None)
    if own is not None and own.status == "running":
        return own
    cluster = distributed.LocalCluster(processes=True, host="127.0.0.1", dashboard_address=None)
    estimator._own_client = distributed.Client(cluster)
    return estimator._own_client


class _Blocks:
    """The table as a list of delayed Fortran float64 blocks with their row counts."""

    def __init__(self, tables, rows, width, codebook):
        self.tables = tables
        self.rows = rows
        self.first = [int(f) for f in np.concatenate(([0], np.cumsum(rows)[:-1]))] if rows else []
        self.width = width
        self.codebook = codebook
        self.records = int(sum(rows))


def _count_blocks(client, blocks, count):
    """count(table, first) on every block, gathered; where blocks refuse (a tuple), the least
    refusal's message is raised."""
    dask, _, _, _ = _dask()
    parts = client.gather(client.compute(
        [dask.delayed(count)(table, first) for table, first in zip(blocks.tables, blocks.first)]))
    refused = [part for part in parts if isinstance(part, tuple)]
    if refused:
        raise ValueError(_one_line(min(refused)[2]))
    return parts


def _array_blocks(X, client, codes):
    dask, da, _, _ = _dask()
    check_real_table(X, "X", "dask", "dask")
    if any(math.isnan(size) for size in X.chunks[0]):
        X = X.compute_chunk_sizes()
    if len(X.chunks[1]) != 1:
        X = X.rechunk({1: -1})
    blocks = X.to_delayed()[:, 0].tolist()
    read = _code_block if codes and X.dtype in _CODE_DTYPES else _block_table
    tables = [dask.delayed(read)(block) for block in blocks]
    return _Blocks(tables, [int(size) for size in X.chunks[0]], int(X.shape[1]), None)


def _frame_blocks(X, client, items, integers_as_codes):
    dask, _, _, _ = _dask()
    partitions = X.to_delayed()
    # One pass of value collection: the codebook, and each partition's rows.
    found = client.gather(client.compute(
        [dask.delayed(_partition_categories)(part, items, integers_as_codes)
         for part in partitions]))
    rows = [count for count, _ in found]
    columns = list(X.columns)
    categories = []
    for j in range(len(columns)):
        kinds = [names[j] is None for count, names in found if count > 0]
        if kinds and all(kinds):
            categories.append(None)  # an integer column AVF reads as it is
            continue
        merged = {}
        for count, names in found:
            for name in names[j] or ():
                merged.setdefault(name, None)
        categories.append(list(merged))
    codebook = Codebook(columns, categories)
    held = dask.delayed(codebook, pure=True)
    tables = client.persist([dask.delayed(_coded_partition)(part, held, items)
                             for part in partitions])
    return _Blocks(tables, rows, len(columns), codebook)


def _blocks_of(X, client, items, integers_as_codes):
    _, da, dd, _ = _dask()
    if isinstance(X, dd.DataFrame):
        if len(X.columns) == 0:
            raise ValueError("X must have at least one record and one column, got a DataFrame "
                             "without columns")
        return _frame_blocks(X, client, items, integers_as_codes)
    if isinstance(X, da.Array):
        return _array_blocks(X, client, codes=integers_as_codes)
    raise TypeError(f"X must be a dask.dataframe.DataFrame or a dask.array.Array partitioned "
                    f"by rows, got {type(X).__name__}; the estimators of korvath_outliers "
                    f"take tables that one machine holds")


class _Transfers:
    """Bytes between the driver and the workers, per round, and the round's
    wall time on the driver (from the end of the round before)."""

    def __init__(self):
        self.rounds = []
        self._last = time.perf_counter()

    def add(self, name, to_workers, parts, on_driver=False):
        now = time.perf_counter()
        self.rounds.append({"round": name, "to_workers": int(to_workers),
                            "to_driver": int(sum(len(part) for part in parts)),
                            "partitions": len(parts), "seconds": now - self._last,
                            "on_driver": on_driver})
        self._last = now


class _DistributedDetector(_ScoresOtherRecords, BaseEstimator):
    """The fit of AVF, FPOF and Otey over a cluster; the subclasses name the method."""

    _method = ""
    _title = ""
    _itemsets = False
    # FPOF and Otey: when the partitions' recoded blocks take at most this
    # many bytes in all, they come back with the pair counts and the driver
    # counts the levels from 3 on itself, over their merge: the same counts
    # without a round per level (each partition of a table of many equal
    # records holds about all its distinct transactions, so every partition
    # counted costs what the whole table costs).
    _driver_bytes = 32 * 2**20
    # ... and keeps them when their merge takes at most this (else when it
    # holds no more transactions than one worker's share of them).
    _driver_small_bytes = 2**20

    def _check_settings(self):
        if check_flag("log", self.log):
            raise NotImplementedError(
                f"log: {self._title} on a cluster writes no run log (the log traces the "
                f"records in row order in one file); fit korvath_outliers.{self._title} on a "
                f"table one machine holds for it")
        if self._itemsets:
            self._support = check_min_support(self._title, self.min_support)
            self._budget = check_memory_budget(self.memory_budget)
            verbose = check_flag("verbose", self.verbose)
            self._progress = _print_progress if verbose else _log_progress

    def _say(self, text):
        for line in text.splitlines(keepends=True):
            self._progress(line)

    def fit(self, X, y=None):
        """Flag the k most outlying records of X, on the cluster.

        Parameters
        ----------
        X : dask.dataframe.DataFrame or dask.array.Array of shape (n_records, n_columns)
            The table partitioned by rows: a DataFrame of categories, or
            numbers read as the MEX files read their matrix.
        y : ignored
            Not used; present for the scikit-learn interface.

        Returns
        -------
        self : object
            The fitted estimator.
        """
        self._check_settings()
        with warnings.catch_warnings():
            # The candidates, codebook and learned counts travel in the task
            # graph on purpose: the scheduler keeps them, so a lost worker's
            # tasks can be run again elsewhere (scattered data has no such
            # lineage).
            warnings.filterwarnings("ignore", message="Large object of size",
                                    category=UserWarning)
            return self._fit(X)

    def _fit(self, X):
        dask, da, _, _ = _dask()
        started = time.perf_counter()
        client = _client_for(self)
        blocks = _blocks_of(X, client, self._itemsets, self._method == "avf")
        if blocks.records == 0 or blocks.width == 0:
            raise ValueError(f"X must have at least one record and one column, got shape "
                             f"({blocks.records}, {blocks.width})")
        if blocks.records > _RECORD_LIMIT:
            raise ValueError(f"X has {blocks.records} records; one fit takes at most "
                             f"{_RECORD_LIMIT}")
        k, source = outlier_count(self.n_outliers, self.contamination, blocks.records)
        transfers = _Transfers()
        if self._itemsets:
            learned = self._mine(client, blocks, k, source, transfers)
        else:
            learned = self._count(client, blocks, k, source, transfers)
        lower = self._lower_is_outlying
        held = dask.delayed(learned, pure=True)
        scored = client.persist([dask.delayed(_score)(self._method, held, table)
                                 for table in blocks.tables])
        scores = client.persist([dask.delayed(_scores_of)(s) for s in scored])
        proposed = client.gather(client.compute(
            [dask.delayed(_propose)(s, first, k, lower) for s, first in zip(scored, blocks.first)]))
        proposals = [proposal for proposal, _ in proposed]
        if self._itemsets:
            self.scoring_path_ = ", ".join(sorted({path for _, path in proposed}))
        transfers.add("top-k", 0, [b"".join(np.asarray(a).tobytes() for a in p)
                                   for p in proposals])
        chosen, score, record, nan_records = _core.merge_extremes(
            proposals, blocks.records, k, lower)
        cut = (chosen, score, record, nan_records)
        held_cut = dask.delayed(cut, pure=True)

        def column(parts, dtype):
            return da.concatenate([da.from_delayed(part, shape=(rows,), dtype=dtype)
                                   for part, rows in zip(parts, blocks.rows)])

        self.scores_ = column(scores, np.float64)
        self.labels_ = column([dask.delayed(_flag)(s, first, held_cut, lower)
                               for s, first in zip(scores, blocks.first)], np.int32)
        self.decision_scores_ = (column([dask.delayed(_negated)(s) for s in scores], np.float64)
                                 if lower else self.scores_)
        if k <= 0:
            self.threshold_ = math.inf
        elif chosen == 0:
            self.threshold_ = math.nan
        else:
            self.threshold_ = float(-score if lower else score)
        self.n_outliers_ = k
        self.n_features_in_ = blocks.width
        self._learned = learned
        self._codebook = blocks.codebook
        self._keep_names(blocks.codebook)
        self.transfers_ = transfers.rounds
        self.milliseconds_ = (time.perf_counter() - started) * 1000.0
        self._held = (scored, scores, blocks.tables)
        return self

    def _keep_names(self, codebook):
        if codebook is None:
            self.categories_ = None
            if hasattr(self, "feature_names_in_"):
                del self.feature_names_in_
            return
        self.categories_ = [None if names is None else np.asarray(names, dtype=object)
                            for names in codebook.categories]
        if all(isinstance(name, str) for name in codebook.columns):
            self.feature_names_in_ = np.asarray(codebook.columns, dtype=object)
        elif hasattr(self, "feature_names_in_"):
            del self.feature_names_in_

    def fit_predict(self, X, y=None):
        """Fit on X and return labels_ (a dask array: 1 for the k flagged records)."""
        return self.fit(X).labels_

    # AVF: one round of value counts.
    def _count(self, client, blocks, k, source, transfers):
        if not 0 <= k <= blocks.records:
            raise ValueError(f"{source}: k must be between 0 and N (N = {blocks.records}), got "
                             f"{k}; nothing was computed")
        parts = _count_blocks(client, blocks, _count_values)
        transfers.add("value counts", 0, parts)
        return _core.learn_value_counts(parts)

    def _merged_for_driver(self, client, given, item_count):
        """The partitions' recoded blocks merged, when the driver counts
        them faster than the workers: when the merge is small (a level's
        rounds then cost more than its counting), or holds no more distinct
        transactions than one worker's share of the blocks (the partitions
        hold the same transactions, each counted by the workers once per
        partition); else None."""
        merged = _core.merge_recoded(given, item_count)
        workers = max(1, len(client.scheduler_info()["workers"]))
        if (len(merged) <= self._driver_small_bytes
                or _entries(merged) * workers <= sum(_entries(block) for block in given)):
            return merged
        return None

    # FPOF and Otey: one round per level of the miner.
    def _mine(self, client, blocks, k, source, transfers):
        dask, _, _, _ = _dask()
        miner = _core.CountDistributionMiner(self._support, self._budget)
        parts = _count_blocks(client, blocks, _count_items)
        if self._method == "otey" and blocks.width > _OTEY_MAXIMUM_ATTRIBUTES:
            raise ValueError(
                f"the Otey score counts the subsets of all the matrix's columns, which pass 64 "
                f"bits beyond {_OTEY_MAXIMUM_ATTRIBUTES} columns; the input matrix has "
                f"{blocks.width}. A basket table can be handed over as rows of item numbers "
                f"packed to the left (as many columns as the longest basket); or use FPOF or AVF")
        if k >= blocks.records:
            raise ValueError(f"{source}: k must be smaller than the number of records (N = "
                             f"{blocks.records}), got {k}")
        self._say(miner.begin())
        transfers.add("level 1", 0, parts)
        more, text = miner.add_item_supports(parts)
        self._say(text)
        recoded = None
        merged = None
        self.mined_on_ = "workers"
        while more:
            self._say(miner.begin_level())
            level = miner.level
            items = miner.value_by_code()
            if level == 2:
                held = dask.delayed(items, pure=True)
                recoded = client.persist([dask.delayed(_recode)(table, held)
                                          for table in blocks.tables])
                share = self._driver_bytes // len(recoded)
                parts = client.gather(client.compute(
                    [dask.delayed(_count_pairs)(r, len(items), share) for r in recoded]))
                transfers.add("level 2", items.nbytes,
                              [pairs + (given or b"") for pairs, given in parts])
                more, text = miner.add_pair_counts([pairs for pairs, _ in parts])
                if more and all(given is not None for _, given in parts):
                    merged = self._merged_for_driver(client, [given for _, given in parts],
                                                     len(items))
                    if merged is not None:
                        recoded = None  # the workers' copies are let go
                        self.mined_on_ = "driver"
            elif merged is not None:
                candidates = miner.candidates()
                parts = [_core.count_candidates(merged, len(items), level, candidates)]
                transfers.add(f"level {level}", 0, [], on_driver=True)
                more, text = miner.add_candidate_counts(parts)
            else:
                candidates = miner.candidates()
                held = dask.delayed(candidates, pure=True)
                parts = client.gather(client.compute(
                    [dask.delayed(_count_candidates)(r, len(items), level, held)
                     for r in recoded]))
                transfers.add(f"level {level}", candidates.nbytes, parts)
                more, text = miner.add_candidate_counts(parts)
            self._say(text)
        self.n_itemsets_ = miner.n_itemsets
        self.largest_itemset_ = miner.largest_itemset
        return miner.learned(blocks.records, blocks.width)


class FPOF(_NamesItemsets, _DistributedDetector):
    """FPOF over a Dask cluster: korvath_outliers.FPOF's flags and score bits.

    The parameters and attributes are those of korvath_outliers.FPOF, except
    that labels_, scores_ and decision_scores_ are dask arrays partitioned
    like X, ``log=True`` is refused (no run log on a cluster),
    ``transfers_`` lists the bytes of each round and ``scoring_path_`` says
    how the partitions were scored: "bit sets" (dense tables) or "trie"
    (sparse ones), as one machine chooses for the whole table; ``mined_on_``
    says who counted the levels from 3 on: "driver" (the partitions'
    distinct transactions gathered, when small) or "workers". The miner's
    progress lines are printed once, by the driver, per level.

    Examples
    --------
    >>> import dask.dataframe as dd, pandas as pd, numpy as np
    >>> from korvath_outliers import distributed
    >>> from distributed import Client, LocalCluster
    >>> cluster = LocalCluster(n_workers=2, processes=False, dashboard_address=None)
    >>> client = Client(cluster)
    >>> X = pd.DataFrame({"colour": ["red", "red", "red", "red", "blue"],
    ...                   "shape": ["round", "round", "round", "square", "square"]})
    >>> fpof = distributed.FPOF(min_support=0.4, n_outliers=1).fit(dd.from_pandas(X, npartitions=2))
    >>> np.asarray(fpof.labels_)
    array([0, 0, 0, 0, 1], dtype=int32)
    >>> np.asarray(fpof.scores_)
    array([0.5, 0.5, 0.5, 0.3, 0.1])
    >>> client.close(); cluster.close()
    """

    _method = "fpof"
    _title = "FPOF"
    _itemsets = True

    # The single-machine parameters, stored as it stores them.
    __init__ = _estimators.FPOF.__init__


class Otey(_NamesItemsets, _DistributedDetector):
    """Otey's method over a Dask cluster: korvath_outliers.Otey's flags and score bits.

    Parameters and attributes as korvath_outliers.Otey's, with the
    differences FPOF here lists.
    """

    _method = "otey"
    _title = "Otey"
    _itemsets = True
    _lower_is_outlying = False

    # The single-machine parameters, stored as it stores them.
    __init__ = _estimators.Otey.__init__


class AVF(_DistributedDetector):
    """AVF over a Dask cluster: korvath_outliers.AVF's flags and score bits.

    Parameters and attributes as korvath_outliers.AVF's, except that
    labels_, scores_ and decision_scores_ are dask arrays partitioned like
    X, ``log=True`` is refused and ``transfers_`` lists the bytes of each
    round.
    """

    _method = "avf"
    _title = "AVF"

    __init__ = _estimators.AVF.__init__


class _SingleMachineOnly(BaseEstimator):
    _title = ""
    _why = ""

    def __init__(self, n_outliers=None, contamination=None):
        self.n_outliers = n_outliers
        self.contamination = contamination

    def fit(self, X, y=None):
        """Not available on a cluster (raises NotImplementedError)."""
        raise NotImplementedError(
            f"{self._title} stays single-machine: {self._why}. Fit korvath_outliers."
            f"{self._title} on a table one machine holds (e.g. X.compute())")

    def fit_predict(self, X, y=None):
        """Not available on a cluster (raises NotImplementedError)."""
        return self.fit(X)


class GreedyEntropy(_SingleMachineOnly):
    """Not distributed: greedy's choice depends on a running comparison in row order."""

    _title = "GreedyEntropy"
    _why = ("each scan's choice depends on a running comparison over the records in row "
            "order, and letting each partition propose its best changes the flags")


class LocalSearchEntropy(_SingleMachineOnly):
    """Not distributed: local search exchanges records one pair at a time."""

    _title = "LocalSearchEntropy"
    _why = ("its passes exchange one flagged and one unflagged record at a time, each "
            "exchange depending on all before it")
