"""explain(i) and plot_explanation(i): explanations known by hand, the
ones that must agree with the scores (AVF's counts give its score bits,
FPOF's contained itemsets are the run log's trace), the same explanations
as the command-line tool's, the picture, and the refusals."""

import io
import json
import pickle
import struct
import subprocess

import matplotlib
import numpy as np
import pandas as pd
import pytest
from sklearn.exceptions import NotFittedError

import korvath_outliers as ko

from conftest import DATA_SETS, needs_tool, read_categories

matplotlib.use("Agg")

# colour: red x 4, blue; shape: round x 3, square x 2. Frequent at 2 of 5:
# {red} 4, {round} 3, {square} 2, {red, round} 3.
SMALL = pd.DataFrame({"colour": ["red"] * 4 + ["blue"],
                      "shape": ["round"] * 3 + ["square"] * 2})


def votes():
    return read_categories(DATA_SETS["votes"]).drop(columns="class")


def test_avf_lists_the_values_rarest_first():
    e = ko.AVF(n_outliers=1).fit(SMALL).explain(4)
    assert e.to_dict("list") == {"column": ["colour", "shape"], "value": ["blue", "square"],
                                 "count": [1, 2], "share": [0.2, 0.4]}
    assert e.attrs == {"record": 4, "flagged": True, "score": 0.3, "rank": 1, "count_sum": 3,
                       "records": 5, "attributes": 2}


def test_fpof_lists_the_most_frequent_itemsets_the_record_lacks():
    e = ko.FPOF(min_support=0.4, n_outliers=1).fit(SMALL).explain(4, limit=2)
    assert e["itemset"].tolist() == [(("colour", "red"),), (("shape", "round"),)]
    assert e["support"].tolist() == [4, 3]
    assert e.attrs["contained"] == 1
    assert e.attrs["median_contained"] == 3.0
    assert e.attrs["itemsets"] == 4
    assert e.attrs["rank"] == 1


def test_otey_gives_the_smallest_infrequent_combinations():
    otey = ko.Otey(min_support=0.4, n_outliers=1).fit(SMALL)
    blue = otey.explain(4)
    assert blue.to_dict("list") == {"itemset": [(("colour", "blue"),)], "size": [1],
                                    "support": [1], "share": [0.2]}
    assert blue.attrs["infrequent_by_size"] == [1, 1]  # 1/1 + 1/2 = the score 1.5
    assert blue.attrs["score"] == 1.5
    square = otey.explain(3)
    assert square["itemset"].tolist() == [(("colour", "red"), ("shape", "square"))]
    assert square.attrs["smallest_size"] == 2


@pytest.mark.parametrize("estimator", [ko.GreedyEntropy, ko.LocalSearchEntropy])
def test_the_entropy_methods_give_the_drop_per_column(estimator):
    # Without record 4 colour is constant and shape 3 : 1; with it 4 : 1 and 3 : 2.
    e = estimator(n_outliers=1).fit(SMALL).explain(4)
    h = lambda *counts: -sum(c / sum(counts) * np.log2(c / sum(counts)) for c in counts)
    assert e["column"].tolist() == ["colour", "shape"]
    assert e["value"].tolist() == ["blue", "square"]
    assert e["shared_by"].tolist() == [0, 1]
    assert e["drop"].tolist() == pytest.approx([h(4, 1), h(3, 2) - h(3, 1)])
    assert e.attrs["drop"] == pytest.approx(h(4, 1) + h(3, 2) - h(3, 1))
    assert e.attrs["flagged"] is True
    if estimator is ko.GreedyEntropy:
        assert e.attrs["pick"] == 1


@pytest.mark.parametrize("table", ["votes", "random"])
def test_avf_counts_give_the_score_bits(table):
    if table == "votes":
        X = votes()
    else:
        rng = np.random.default_rng(3)
        X = np.asfortranarray(rng.integers(-3, 6, size=(200, 23)).astype(np.float64))
        X[rng.random(X.shape) < 0.05] = np.nan
    avf = ko.AVF(n_outliers=10).fit(X)
    n, m = X.shape
    for i in range(n):
        e = avf.explain(i)
        assert int(e["count"].sum()) == e.attrs["count_sum"]
        score = np.float64(e.attrs["count_sum"]) / np.float64(n * m)
        assert score.tobytes() == avf.scores_[i].tobytes(), i
        assert (e.attrs["rank"] <= 10) == bool(avf.labels_[i])


def test_fpof_contained_counts_are_the_run_logs_trace(tmp_path):
    fpof = ko.FPOF(min_support=0.4, n_outliers=20, log=True, log_dir=tmp_path).fit(votes())
    (log,) = tmp_path.glob("fimFPOF *.txt")
    found = []
    for line in log.read_text().splitlines():
        if line.startswith("Current Transaction:"):
            found.append(0)
        elif line.startswith("Frequent Itemset Found."):
            found[-1] += 1
    assert len(found) == 435
    for i in list(np.flatnonzero(fpof.labels_)) + [0, 200]:
        assert fpof.explain(int(i)).attrs["contained"] == found[i]


@pytest.mark.parametrize("method", ["fpof", "otey", "avf"])
def test_the_tools_json_explanations_say_the_same(method):
    tool = needs_tool()
    command = [tool, method, "-k", "5", "-q", "--label", "class", "--explain",
               "--explain-format", "json", str(DATA_SETS["votes"])]
    if method != "avf":
        command[2:2] = ["-s", "0.4"]
    done = subprocess.run(command, capture_output=True, text=True, check=True)
    lines = [json.loads(line) for line in done.stderr.splitlines() if line.startswith("{")]
    estimator = {"fpof": ko.FPOF(min_support=0.4, n_outliers=5),
                 "otey": ko.Otey(min_support=0.4, n_outliers=5),
                 "avf": ko.AVF(n_outliers=5)}[method].fit(votes())
    assert len(lines) == 5
    for theirs in lines:
        ours = estimator.explain(theirs["record"] - 1)
        assert ours.attrs["rank"] == theirs["rank"]
        if method == "avf":
            assert ours["count"].tolist() == [v["count"] for v in theirs["values"]]
            assert ours["value"].tolist() == [v["value"] for v in theirs["values"]]
        else:
            key = "lacked" if method == "fpof" else "subsets"
            assert ours["support"].tolist() == [s["support"] for s in theirs[key]]
            assert ours["itemset"].tolist() == [
                tuple((item["column"], item["value"]) for item in s["items"]) for s in theirs[key]]


def test_plot_explanation_draws_a_png_of_the_expected_size():
    avf = ko.AVF(n_outliers=5).fit(votes())
    record = int(np.flatnonzero(avf.labels_)[0])
    ax = avf.plot_explanation(record)
    assert len(ax.patches) == 16  # one bar per column
    ax.figure.set_size_inches(6.4, 4.8)
    png = io.BytesIO()
    ax.figure.savefig(png, format="png", dpi=100)
    data = png.getvalue()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    assert data[12:16] == b"IHDR"
    assert struct.unpack(">II", data[16:24]) == (640, 480)
    import matplotlib.pyplot as plt
    plt.close(ax.figure)


def test_an_array_changed_after_the_fit_does_not_change_its_explanation():
    X = np.asfortranarray(np.array([[1, 3], [1, 3], [1, 3], [1, 4], [2, 4]], dtype=np.float64))
    avf = ko.AVF(n_outliers=1).fit(X)
    X[:] = 7
    assert avf.explain(4)["count"].tolist() == [1, 2]


def _same_frames(left, right):
    # NaN compares unequal to itself; the frames' text says the same.
    return left.to_string() == right.to_string() and left.attrs == right.attrs


EVERY_METHOD = [
    pytest.param(lambda: ko.AVF(n_outliers=3), id="avf"),
    pytest.param(lambda: ko.FPOF(min_support=0.2, n_outliers=3), id="fpof"),
    pytest.param(lambda: ko.Otey(min_support=0.2, n_outliers=3), id="otey"),
    pytest.param(lambda: ko.GreedyEntropy(n_outliers=3), id="greedy"),
    pytest.param(lambda: ko.LocalSearchEntropy(n_outliers=3), id="local-search"),
]


@pytest.mark.parametrize("make", EVERY_METHOD)
def test_every_method_explains_from_the_fits_codes_not_from_the_changed_array(make):
    # Columns the codes keep as bytes (small codes, with NaN, with -0) and
    # as copies (a fraction, a span of 300 values), over more than one
    # block of records.
    rng = np.random.default_rng(5)
    n = 5000
    X = np.asfortranarray(np.column_stack([
        rng.integers(1, 5, n), np.where(rng.random(n) < 0.1, np.nan, rng.integers(1, 4, n)),
        np.where(rng.random(n) < 0.5, -0.0, 1.0), rng.integers(1, 4, n) + 0.5,
        rng.integers(1, 301, n)]).astype(np.float64))
    records = [0, 1, 4999] + list(range(2, 8))
    fresh = make().fit(X.copy(order="F"))
    fitted = make().fit(X)
    coded = fitted._fit_table
    X[:] = 7
    for i in records:
        assert _same_frames(fitted.explain(i), fresh.explain(i)), i
    assert _same_frames(fitted.explain(records[-1]), fresh.explain(records[-1]))
    ax = fitted.plot_explanation(0)
    import matplotlib.pyplot as plt
    labels = [tick.get_text() for tick in ax.get_yticklabels()]
    plt.close(ax.figure)
    assert labels == [tick.get_text() for tick in fresh.plot_explanation(0).get_yticklabels()]
    plt.close("all")
    # Bytes for the three columns that allow them, copies of the other two.
    assert coded[0] == "coded table"
    assert [kept is None for kept in coded[7]] == [True, True, True, False, False]
    again = pickle.loads(pickle.dumps(fitted))
    assert _same_frames(again.explain(4999), fresh.explain(4999))


def test_refusals_name_the_coded_table():
    avf = ko.AVF(n_outliers=1).fit(np.asfortranarray(np.ones((4, 2))))
    tag, rows, columns, codes, bases, nan_bytes, rotations, kept = avf._fit_table
    avf._fit_table = (tag, rows, columns, codes[:-1], bases, nan_bytes, rotations, kept)
    with pytest.raises(ValueError, match="the fitted table's bytes must be a one-dimensional "
                                         "array of 8 entries"):
        avf.explain(0)
    avf._fit_table = (tag, rows, columns, codes, bases, np.array([-1, 300], np.int16), rotations,
                      kept)
    with pytest.raises(ValueError, match="column 1 has NaN byte 300"):
        avf.explain(0)


def test_refusals_name_the_argument():
    with pytest.raises(NotFittedError):
        ko.AVF().explain(0)
    avf = ko.AVF(n_outliers=1).fit(SMALL)
    with pytest.raises(IndexError, match=r"i = 5 is out of range: the fit had 5 records \(0 to 4\)"):
        avf.explain(5)
    with pytest.raises(IndexError, match="i = -1"):
        avf.plot_explanation(-1)
    with pytest.raises(TypeError, match="i must be a record's position"):
        avf.explain(1.0)
    with pytest.raises(ValueError, match="limit must be a whole number"):
        avf.explain(0, limit=-1)
    assert not hasattr(ko.CompreX(), "explain")
