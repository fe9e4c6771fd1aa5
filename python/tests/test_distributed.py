"""korvath_outliers.distributed on a local cluster of worker processes
(loopback only): the single-machine estimators' flags, score bits,
thresholds and itemsets for AVF, FPOF and Otey, whatever the partitioning
(1, 3 and 7 partitions), on the bundled data and seeded random tables, with
ties, NaN scores and k near N; the miner's progress text; the CSV reader;
the refusals; the later levels counted on the driver or on the workers; and
a worker killed during the miner's third level."""

import logging
import os
import pickle
import signal

import numpy as np
import pandas as pd
import pytest

dask = pytest.importorskip("dask")
da = pytest.importorskip("dask.array")
dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

import korvath_outliers as ko  # noqa: E402
from korvath_outliers import distributed as kd  # noqa: E402
from conftest import DATA_SETS, assert_same_bits, random_categories, read_categories  # noqa: E402

PARTITIONS = [1, 3, 7]


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                       host="127.0.0.1", dashboard_address=None)
    with distributed.Client(cluster) as client:
        yield client
    cluster.close()


def estimators(method, support, k):
    """(single-machine, distributed) estimators of the same parameters."""
    if method == "avf":
        return ko.AVF(n_outliers=k), kd.AVF(n_outliers=k)
    single = {"fpof": ko.FPOF, "otey": ko.Otey}[method]
    spread = {"fpof": kd.FPOF, "otey": kd.Otey}[method]
    return single(min_support=support, n_outliers=k), spread(min_support=support, n_outliers=k)


def assert_same_fit(single, spread):
    assert np.array_equal(np.asarray(spread.labels_), single.labels_)
    assert_same_bits(np.asarray(spread.scores_), single.scores_)
    assert_same_bits(np.asarray(spread.decision_scores_), single.decision_scores_)
    assert_same_bits([spread.threshold_], [single.threshold_])
    assert spread.n_outliers_ == single.n_outliers_
    if hasattr(single, "n_itemsets_"):
        assert spread.n_itemsets_ == single.n_itemsets_
        assert spread.largest_itemset_ == single.largest_itemset_
        assert spread.frequent_itemsets() == single.frequent_itemsets()


def tied_table():
    """Few distinct records over many rows: long runs of equal scores."""
    random = np.random.default_rng(5)
    rows = random.choice(["a,x,p", "a,x,q", "a,y,p", "b,x,p", "b,y,q"], size=240,
                         p=[0.5, 0.2, 0.15, 0.1, 0.05])
    return pd.DataFrame([row.split(",") for row in rows], columns=["one", "two", "three"])


TABLES = {
    "votes": lambda: read_categories(DATA_SETS["votes"]),
    "soybean": lambda: read_categories(DATA_SETS["soybean"]),
    "breast-cancer": lambda: read_categories(DATA_SETS["breast-cancer"]),
    "random1": lambda: random_categories(1, records=300, columns=6),
    "random2": lambda: random_categories(2, records=257, columns=5, missing=0.2),
    "tied": tied_table,
}

# (table, method, minimum support, k); k = None: N - 1 for FPOF and Otey,
# N for AVF (k near N).
CASES = [
    ("votes", "fpof", 0.3, 20), ("votes", "otey", 0.4, None), ("votes", "avf", None, None),
    ("soybean", "fpof", 0.5, 30), ("soybean", "avf", None, 30),
    ("breast-cancer", "otey", 0.1, 40), ("breast-cancer", "fpof", 0.05, 40),
    ("random1", "fpof", 0.05, 15), ("random1", "otey", 0.1, 15), ("random1", "avf", None, 15),
    ("random2", "fpof", 0.2, None), ("random2", "otey", 0.05, 3),
    ("tied", "fpof", 0.1, 50), ("tied", "otey", 0.1, 120), ("tied", "avf", None, 100),
    # Nothing frequent: every FPOF score is NaN and the first k are flagged.
    ("random2", "fpof", 0.99, 7),
    # k = 0: nothing flagged, the threshold inf.
    ("votes", "otey", 0.4, 0), ("soybean", "avf", None, 0),
]


@pytest.mark.parametrize("partitions", PARTITIONS)
@pytest.mark.parametrize("case", CASES, ids=lambda c: f"{c[0]}-{c[1]}-s{c[2]}-k{c[3]}")
def test_frames_give_the_single_machine_bits(client, case, partitions):
    name, method, support, k = case
    table = TABLES[name]()
    if k is None:
        k = len(table) if method == "avf" else len(table) - 1
    single, spread = estimators(method, support, k)
    single.fit(table)
    frame = dd.from_pandas(table, npartitions=partitions, sort=False)
    spread.fit(frame)
    assert_same_fit(single, spread)
    assert spread.labels_.numblocks == (frame.npartitions,)


def typed_table():
    random = np.random.default_rng(3)
    return pd.DataFrame({
        "kind": pd.Categorical(random.choice(["z", "y", "x", "w"], 300),
                               categories=["w", "x", "y", "z"]),
        "count": random.integers(0, 5, 300),
        "size": random.choice([1.0, 2.0, np.nan, 3.5], 300),
        "flag": random.choice([True, False], 300),
    })


@pytest.mark.parametrize("method,support", [("fpof", 0.1), ("otey", 0.1), ("avf", None)])
def test_typed_columns_that_travel_between_processes_code_as_on_one_machine(client, method,
                                                                            support):
    # Partitions reach the workers pickled; their arrays' dtypes are then
    # equal to numpy's own but not the same objects.
    table = typed_table()
    single, spread = estimators(method, support, 10)
    single.fit(table)
    spread.fit(dd.from_pandas(table, npartitions=4))
    assert_same_fit(single, spread)
    again, _ = estimators(method, support, 10)
    assert_same_bits(again.fit(pickle.loads(pickle.dumps(table))).scores_, single.scores_)


def coded_arrays():
    """Numeric tables as the MEX files read them: item numbers with zeros
    and negatives (no item) for FPOF and Otey, codes with NaN for AVF."""
    random = np.random.default_rng(11)
    items = random.integers(-2, 9, size=(400, 5)).astype(np.float64)
    items += np.arange(5) * 10 * (items > 0)
    codes = random.integers(0, 4, size=(400, 7)).astype(np.float64)
    codes[random.random(codes.shape) < 0.05] = np.nan
    codes[:, 2] = np.trunc(codes[:, 2]) + 0.5  # truncated to the code
    return items, codes


@pytest.mark.parametrize("partitions", PARTITIONS)
@pytest.mark.parametrize("method,support,k", [("fpof", 0.1, 25), ("otey", 0.15, 399),
                                              ("avf", None, 37)])
def test_coded_arrays_give_the_single_machine_bits(client, method, support, k, partitions):
    items, codes = coded_arrays()
    table = codes if method == "avf" else items
    single, spread = estimators(method, support, k)
    single.fit(table)
    array = da.from_array(table, chunks=(-(-len(table) // partitions), 2))
    spread.fit(array)
    assert_same_fit(single, spread)
    assert spread.scores_.chunks == (array.chunks[0],)


def sparse_items():
    """Many values per column, each in few records (two columns of three
    values make longer itemsets): one machine walks the itemsets' trie."""
    random = np.random.default_rng(17)
    spread = np.array([3, 3] + [400] * 6)
    return np.arange(8) * 400 + 1.0 + random.integers(0, spread, size=(6000, 8))


@pytest.mark.parametrize("method", ["fpof", "otey"])
@pytest.mark.parametrize("table,path", [("votes", "bit sets"), ("sparse", "trie")])
def test_partitions_are_scored_by_the_path_one_machine_takes(client, method, table, path):
    if table == "votes":
        single, spread = estimators(method, 0.3, 20)
        single.fit(TABLES["votes"]())
        spread.fit(dd.from_pandas(TABLES["votes"](), npartitions=3, sort=False))
    else:
        items = sparse_items()
        single, spread = estimators(method, 0.0015, 20)
        single.fit(items)
        spread.fit(da.from_array(items, chunks=(900, 8)))
        assert single.largest_itemset_ > 1
    assert spread.scoring_path_ == path
    assert_same_fit(single, spread)


# The bytes of recoded transactions up to which the driver counts the levels
# from 3 on itself: the default (these tables' all fit) and none.
DRIVER_BYTES = {"driver": kd.FPOF._driver_bytes, "workers": 0}


@pytest.mark.parametrize("partitions", PARTITIONS)
@pytest.mark.parametrize("mined_on", ["driver", "workers"])
@pytest.mark.parametrize("name,method,support,k", [
    ("breast-cancer", "fpof", 0.05, 40), ("random1", "otey", 0.1, 15),
    ("tied", "fpof", 0.1, 50)])
def test_the_later_levels_counted_on_the_driver_or_the_workers_give_the_same_bits(
        client, name, method, support, k, mined_on, partitions):
    """Where every partition's recoded transactions come back, or none."""
    table = TABLES[name]()
    single, spread = estimators(method, support, k)
    single.fit(table)
    spread._driver_bytes = DRIVER_BYTES[mined_on]
    spread.fit(dd.from_pandas(table, npartitions=partitions, sort=False))
    assert spread.mined_on_ == mined_on
    later = [t for t in spread.transfers_ if t["round"] not in ("level 1", "level 2", "top-k")]
    assert later and all(t["on_driver"] == (mined_on == "driver") for t in later)
    assert all(t["partitions"] == (0 if mined_on == "driver" else partitions) for t in later)
    assert_same_fit(single, spread)


@pytest.mark.parametrize("name,mined_on", [("tied", "driver"), ("distinct", "workers")])
def test_gathered_transactions_stay_with_the_workers_unless_the_partitions_share_them(
        client, name, mined_on):
    """The blocks come back (all small), but past the small merge the driver
    keeps them only when their merge is no larger than one worker's share:
    3 workers, 3 partitions of few distinct transactions (tied) or of
    mostly distinct ones (distinct)."""
    table = (TABLES["tied"]() if name == "tied" else
             random_categories(8, records=3000, columns=9, missing=0.0))
    single, spread = estimators("fpof", 0.01, 20)
    single.fit(table)
    spread._driver_small_bytes = 0
    spread.fit(dd.from_pandas(table, npartitions=3, sort=False))
    assert spread.mined_on_ == mined_on
    assert single.largest_itemset_ >= 3
    assert_same_fit(single, spread)


@pytest.mark.parametrize("order", ["C", "F"])
@pytest.mark.parametrize("dtype", [np.bool_, np.uint8, np.int16, np.uint16, np.int32])
def test_integer_codes_give_the_single_machine_bits(client, dtype, order):
    random = np.random.default_rng(13)
    info = np.iinfo(dtype) if dtype != np.bool_ else None
    low, high = (0, 2) if info is None else (max(info.min, -3), min(info.max, 5) + 1)
    codes = random.integers(low, high, size=(301, 6)).astype(dtype)
    if info is not None:
        codes[7, 2] = info.max  # a code far from the others: a hashed table
    single = ko.AVF(n_outliers=30).fit(codes)
    # Fortran-ordered blocks: whole columns of a Fortran-ordered array.
    blocks = da.from_array(np.asarray(codes, order=order), chunks=(50 if order == "C" else 301, 6))
    spread = kd.AVF(n_outliers=30).fit(blocks)
    assert_same_fit(single, spread)


def test_progress_text_is_the_single_machines(client, capsys):
    table = TABLES["random1"]()
    ko.FPOF(min_support=0.05, n_outliers=5, verbose=True).fit(table)
    one_machine = capsys.readouterr().out
    kd.FPOF(min_support=0.05, n_outliers=5, verbose=True).fit(dd.from_pandas(table, npartitions=3))
    assert capsys.readouterr().out == one_machine
    assert "Finding the support of the 4-item candidates.\n" in one_machine


def test_csv_reader_codes_as_the_tool(client, tmp_path):
    table = random_categories(4, records=3000, columns=5, missing=0.2)
    table.iloc[3, 1] = "?"
    table.iloc[40, 2] = " v1"  # blanks are part of the value
    path = tmp_path / "table.csv"
    table.to_csv(path, index=False)
    frame = kd.read_csv(str(path), na_values=["?"], blocksize=5000)
    assert frame.npartitions > 1
    expected = read_categories(path).replace("?", "")
    for single, spread in [estimators("fpof", 0.1, 9), estimators("avf", None, 9)]:
        single.fit(expected)
        spread.fit(frame)
        assert_same_fit(single, spread)
        assert [list(c) for c in spread.categories_] == [list(c) for c in single.categories_]


def test_scores_other_records_as_the_fit(client):
    table = TABLES["votes"]()
    single, spread = estimators("otey", 0.4, 10)
    single.fit(table)
    spread.fit(dd.from_pandas(table, npartitions=3))
    assert_same_bits(spread.decision_function(table.iloc[:50]),
                     single.decision_function(table.iloc[:50]))


def one_line_error(fit):
    with pytest.raises(ValueError) as raised:
        fit()
    return str(raised.value)


@pytest.mark.parametrize("method,k", [("fpof", 400), ("otey", 401), ("avf", 401)])
def test_k_outside_the_methods_range_is_refused_as_on_one_machine(client, method, k):
    items, codes = coded_arrays()
    table = codes if method == "avf" else items
    single, spread = estimators(method, 0.1, k)
    expected = one_line_error(lambda: single.fit(table))
    assert one_line_error(lambda: spread.fit(da.from_array(table, chunks=(100, 7)))) == expected


def test_an_item_value_past_31_bits_is_refused_as_on_one_machine(client):
    items, _ = coded_arrays()
    items[250, 4] = 2.0**31
    items[390, 1] = 1e12
    expected = one_line_error(lambda: ko.FPOF(min_support=0.1, n_outliers=3).fit(items))
    spread = kd.FPOF(min_support=0.1, n_outliers=3)
    assert one_line_error(lambda: spread.fit(da.from_array(items, chunks=(90, 5)))) == expected


def test_int32_holding_no_code_is_refused_as_on_one_machine(client):
    codes = np.zeros((100, 3), dtype=np.int32)
    codes[60, 1] = np.iinfo(np.int32).min
    expected = one_line_error(lambda: ko.AVF(n_outliers=3).fit(codes))
    spread = kd.AVF(n_outliers=3)
    assert one_line_error(lambda: spread.fit(da.from_array(codes, chunks=(30, 3)))) == expected


def test_an_entry_that_is_no_code_is_refused_as_on_one_machine(client):
    _, codes = coded_arrays()
    codes[250, 4] = np.inf
    codes[390, 1] = -1e12
    expected = one_line_error(lambda: ko.AVF(n_outliers=3).fit(codes))
    spread = kd.AVF(n_outliers=3)
    assert one_line_error(lambda: spread.fit(da.from_array(codes, chunks=(90, 7)))) == expected
    assert "row 391, column 2" in expected


def test_a_miner_past_its_memory_budget_raises_memory_error(client):
    table = dd.from_pandas(TABLES["votes"](), npartitions=3)
    with pytest.raises(MemoryError, match="memory budget"):
        kd.FPOF(min_support=0.1, n_outliers=3, memory_budget=1000).fit(table)


@pytest.mark.parametrize("estimator,words", [
    (kd.GreedyEntropy(n_outliers=3), "GreedyEntropy stays single-machine"),
    (kd.LocalSearchEntropy(n_outliers=3), "LocalSearchEntropy stays single-machine"),
    (kd.FPOF(min_support=0.3, n_outliers=3, log=True), "writes no run log"),
])
def test_what_stays_on_one_machine_says_so(client, estimator, words):
    with pytest.raises(NotImplementedError, match=words):
        estimator.fit(dd.from_pandas(TABLES["votes"](), npartitions=2))


def test_other_inputs_are_refused_with_what_is_expected():
    with pytest.raises(TypeError, match="dask.dataframe.DataFrame or a dask.array.Array"):
        kd.AVF(n_outliers=3).fit(np.zeros((4, 2)))
    with pytest.raises(TypeError, match="must hold real numbers"):
        kd.AVF(n_outliers=3).fit(da.from_array(np.array([["a"]], dtype=object), chunks=1))


class KillAtLevel(logging.Handler):
    """Kills one worker process when the miner starts counting a level."""

    def __init__(self, client, line):
        super().__init__()
        self.client = client
        self.line = line
        self.killed = None

    def emit(self, record):
        if self.killed is None and record.getMessage() == self.line:
            pids = self.client.run(os.getpid)
            # A worker that holds some of the recoded partitions.
            holders = {w for keys in self.client.who_has().values() for w in keys}
            address = sorted(a for a in pids if a in holders)[0]
            self.killed = pids[address]
            os.kill(self.killed, signal.SIGKILL)


@pytest.mark.parametrize("mined_on", ["driver", "workers"])
def test_a_worker_killed_during_the_third_level_leaves_the_result_unchanged(client, mined_on):
    table = TABLES["random1"]()
    single = ko.FPOF(min_support=0.05, n_outliers=15).fit(table)
    killer = KillAtLevel(client, "Finding the support of the 3-item candidates.")
    logger = logging.getLogger("korvath_outliers")
    logger.addHandler(killer)
    previous = logger.level
    logger.setLevel(logging.INFO)
    try:
        spread = kd.FPOF(min_support=0.05, n_outliers=15)
        spread._driver_bytes = DRIVER_BYTES[mined_on]
        spread.fit(dd.from_pandas(table, npartitions=7))
    finally:
        logger.removeHandler(killer)
        logger.setLevel(previous)
    assert killer.killed is not None
    assert spread.mined_on_ == mined_on
    assert_same_fit(single, spread)
    client.wait_for_workers(3, timeout=60)
