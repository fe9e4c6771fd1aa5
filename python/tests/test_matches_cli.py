"""The estimators give the command-line tool's flags and score bits, for all
five methods, several supports and k, on the bundled data sets and seeded
random tables. The tool is itself proven equal to the MEX files
(cli_matches_mex), so these tie the package to both.

Three ways into the package: the CSV file read as strings (the tool's own
coding, done by the package), the same file read by pandas with its usual
type inference (integer, float and object columns), and the numeric matrix
the tool hands to the module (--write-matrix), as a numpy array read as the
MEX files read theirs.
"""

import numpy as np
import pandas as pd
import pytest

import korvath_outliers as ko
from conftest import DATA_SETS, assert_same_bits, random_categories, read_categories, run_tool

ESTIMATOR = {
    "fpof": lambda k, s: ko.FPOF(min_support=s, n_outliers=k),
    "otey": lambda k, s: ko.Otey(min_support=s, n_outliers=k),
    "avf": lambda k, s: ko.AVF(n_outliers=k),
    "greedy": lambda k, s: ko.GreedyEntropy(n_outliers=k),
    "local-search": lambda k, s: ko.LocalSearchEntropy(n_outliers=k),
    "comprex": lambda k, s: ko.CompreX(n_outliers=k),
}

# (data set, method, minimum support, k)
CASES = [
    ("votes", "fpof", 0.4, 20), ("votes", "fpof", 0.25, 5), ("votes", "fpof", 0.1, 50),
    ("votes", "otey", 0.4, 20), ("votes", "otey", 0.2, 1),
    ("votes", "avf", None, 20), ("votes", "avf", None, 435),
    ("votes", "greedy", None, 20), ("votes", "local-search", None, 20),
    ("soybean", "fpof", 0.5, 30), ("soybean", "otey", 0.6, 10),
    ("soybean", "avf", None, 30), ("soybean", "greedy", None, 15),
    ("soybean", "local-search", None, 5),
    ("breast-cancer", "fpof", 0.05, 40), ("breast-cancer", "fpof", 0.3, 1),
    ("breast-cancer", "otey", 0.1, 40), ("breast-cancer", "avf", None, 40),
    ("breast-cancer", "greedy", None, 10), ("breast-cancer", "local-search", None, 10),
    ("votes", "comprex", None, 20), ("breast-cancer", "comprex", None, 40),
]

RANDOM_CASES = [
    (seed, method, support, k)
    for seed in (1, 2)
    for method, support, k in [("fpof", 0.05, 15), ("fpof", 0.2, 3), ("otey", 0.1, 15),
                               ("avf", None, 15), ("greedy", None, 8),
                               ("local-search", None, 8)]
]


def case_id(case):
    name, method, support, k = case
    return f"{name}-{method}" + (f"-s{support}" if support is not None else "") + f"-k{k}"


def assert_matches(estimator, X, flags, scores):
    estimator.fit(X)
    assert np.array_equal(estimator.labels_, flags)
    assert estimator.labels_.sum() == estimator.n_outliers_
    if scores is None:
        assert estimator.scores_ is None
    else:
        assert_same_bits(estimator.scores_, scores)


@pytest.mark.parametrize("reading", ["strings", "inferred"])
@pytest.mark.parametrize("case", CASES, ids=case_id)
def test_a_data_set_gives_the_tools_flags_and_score_bits(case, reading):
    name, method, support, k = case
    path = DATA_SETS[name]
    flags, scores = run_tool(method, path, k, support, label="class")
    table = read_categories(path) if reading == "strings" else pd.read_csv(path)
    X = table.drop(columns="class")
    assert_matches(ESTIMATOR[method](k, support), X, flags, scores)


@pytest.mark.parametrize("case", RANDOM_CASES, ids=lambda c: case_id((f"random{c[0]}",) + c[1:]))
def test_a_random_table_gives_the_tools_flags_and_score_bits(case, tmp_path):
    seed, method, support, k = case
    table = random_categories(seed, records=400, columns=7)
    path = tmp_path / "random.csv"
    table.to_csv(path, index=False)
    flags, scores = run_tool(method, path, k, support)
    assert_matches(ESTIMATOR[method](k, support), read_categories(path), flags, scores)
    assert_matches(ESTIMATOR[method](k, support), table.astype("category"), flags, scores)


@pytest.mark.parametrize("case", CASES[::2] + RANDOM_CASES[:6], ids=case_id)
def test_the_tools_matrix_as_a_numpy_array_gives_its_results(case, tmp_path):
    name, method, support, k = case
    if isinstance(name, int):
        path = tmp_path / "random.csv"
        random_categories(name, records=400, columns=7).to_csv(path, index=False)
        label = None
    else:
        path, label = DATA_SETS[name], "class"
    matrix_path = tmp_path / "matrix.csv"
    flags, scores = run_tool(method, path, k, support, label=label, matrix=matrix_path)
    matrix = np.loadtxt(matrix_path, delimiter=",", ndmin=2)
    for X in (np.asfortranarray(matrix), np.ascontiguousarray(matrix), matrix.astype(np.int64)):
        assert_matches(ESTIMATOR[method](k, support), X, flags, scores)
