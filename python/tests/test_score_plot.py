"""plot_scores: the picture matplotlib draws (a PNG and an SVG of the
expected size), the order of its records (the selection's, the tool's
--sort), and what it refuses."""

import struct
import subprocess
import xml.etree.ElementTree as ElementTree

import numpy as np
import pytest

import korvath_outliers as ko
from korvath_outliers._score_plot import outlying_order

from conftest import DATA_SETS, needs_tool, random_categories, read_categories

SCORED = [
    pytest.param(lambda: ko.FPOF(min_support=0.4, n_outliers=20), "fpof", id="fpof"),
    pytest.param(lambda: ko.Otey(min_support=0.4, n_outliers=20), "otey", id="otey"),
    pytest.param(lambda: ko.AVF(n_outliers=20), "avf", id="avf"),
    pytest.param(lambda: ko.CompreX(n_outliers=20), "comprex", id="comprex"),
]


@pytest.fixture(scope="module")
def votes_table():
    votes = read_categories(DATA_SETS["votes"])
    return votes.drop(columns="class"), votes["class"]


@pytest.mark.parametrize("make, method", SCORED)
def test_the_picture_is_a_png_and_an_svg_of_800_by_500(make, method, votes_table, tmp_path):
    X, classes = votes_table
    ax = make().fit(X).plot_scores(y=classes, outlier_class="republican")
    # The class marked: one dot per republican.
    assert len(ax.lines[1].get_xdata()) == int((classes == "republican").sum())
    png = tmp_path / "scores.png"
    ax.figure.savefig(png)
    data = png.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    assert data[12:16] == b"IHDR"
    assert struct.unpack(">II", data[16:24]) == (800, 500)
    svg = tmp_path / "scores.svg"
    ax.figure.savefig(svg)
    root = ElementTree.parse(svg).getroot()
    assert root.tag == "{http://www.w3.org/2000/svg}svg"
    assert (root.get("width"), root.get("height")) == ("576pt", "360pt")  # 8 x 5 inches


@pytest.mark.parametrize("make, method", SCORED)
def test_the_records_come_as_the_tools_sort_writes_them(make, method, votes_table):
    X, _ = votes_table
    fitted = make().fit(X)
    order = outlying_order(fitted.decision_scores_)
    assert sorted(order[:20]) == np.flatnonzero(fitted.labels_ == 1).tolist()
    command = [needs_tool(), method, "-k", "20", "--quiet", "--sort", str(DATA_SETS["votes"]),
               "--label", "class"]
    if method in ("fpof", "otey"):
        command += ["-s", "0.4"]
    done = subprocess.run(command, capture_output=True, text=True, check=True)
    records = [int(line.split(",")[0]) - 1 for line in done.stdout.splitlines()[1:]]
    assert order.tolist() == records
    ax = fitted.plot_scores()
    assert np.array_equal(ax.lines[0].get_ydata(), fitted.scores_[order], equal_nan=True)


def test_nan_scores_come_where_the_selection_reaches_them():
    # No itemset at support 1: every FPOF score is NaN, the first k flagged.
    X = random_categories(3, 30, 4)
    fitted = ko.FPOF(min_support=1.0, n_outliers=5).fit(X)
    assert np.isnan(fitted.scores_).all()
    assert outlying_order(fitted.decision_scores_).tolist() == list(range(30))
    decision = np.array([np.nan, 0.3, np.nan, 0.1, 0.3])
    assert outlying_order(decision).tolist() == [0, 1, 2, 4, 3]


def test_what_it_refuses(votes_table):
    X, classes = votes_table
    with pytest.raises(NotImplementedError, match="GreedyEntropy gives no scores to plot"):
        ko.GreedyEntropy(n_outliers=3).fit(X).plot_scores()
    with pytest.raises(ValueError, match=r"y must hold one class per record of the fit \(435\)"):
        ko.AVF(n_outliers=3).fit(X).plot_scores(y=classes[:10])
    from sklearn.exceptions import NotFittedError
    with pytest.raises(NotFittedError):
        ko.AVF().plot_scores()
