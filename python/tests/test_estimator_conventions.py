"""The scikit-learn and outlier-library conventions: parameters only in
__init__, clone and Pipeline, the fitted attributes and how they relate,
k from n_outliers or contamination, scoring other records, pickling."""

import math
import pickle

import numpy as np
import pandas as pd
import pytest
from sklearn.base import clone
from sklearn.pipeline import Pipeline
from sklearn.preprocessing import FunctionTransformer

import korvath_outliers as ko
from conftest import assert_same_bits, random_categories

ALL = [
    pytest.param(lambda **k: ko.FPOF(min_support=0.2, **k), id="fpof"),
    pytest.param(lambda **k: ko.Otey(min_support=0.2, **k), id="otey"),
    pytest.param(lambda **k: ko.AVF(**k), id="avf"),
    pytest.param(lambda **k: ko.GreedyEntropy(**k), id="greedy"),
    pytest.param(lambda **k: ko.LocalSearchEntropy(**k), id="local-search"),
]
SCORED = ALL[:3]
TRANSDUCTIVE = ALL[3:]


@pytest.fixture
def table():
    return random_categories(7, records=120, columns=5)


@pytest.mark.parametrize("make", ALL)
def test_init_stores_the_parameters_and_clone_and_set_params_work(make):
    estimator = make(n_outliers=3)
    params = estimator.get_params()
    assert params["n_outliers"] == 3 and params["contamination"] is None
    copy = clone(estimator)
    assert copy is not estimator and copy.get_params() == params
    assert copy.set_params(n_outliers=5) is copy
    assert copy.n_outliers == 5 and estimator.n_outliers == 3
    # A bad value is stored as given and refused by fit, as scikit-learn wants.
    assert make(n_outliers=-1).get_params()["n_outliers"] == -1


@pytest.mark.parametrize("make", ALL)
def test_fit_returns_itself_with_exactly_k_flags_and_consistent_attributes(make, table):
    estimator = make(n_outliers=7)
    assert estimator.fit(table) is estimator
    labels = estimator.labels_
    assert labels.dtype == np.int32 and labels.shape == (120,)
    assert set(np.unique(labels)) <= {0, 1} and labels.sum() == 7 == estimator.n_outliers_
    decision = estimator.decision_scores_
    if estimator.scores_ is None:
        assert np.array_equal(decision, labels.astype(np.float64))
        assert estimator.threshold_ == 1.0
    else:
        direction = 1.0 if isinstance(estimator, ko.Otey) else -1.0
        assert_same_bits(decision, direction * estimator.scores_)
        assert estimator.threshold_ == decision[labels == 1].min()
        # The flagged are the most outlying: nothing unflagged lies above them.
        assert decision[labels == 0].max() <= estimator.threshold_
    assert estimator.n_features_in_ == 5
    assert list(estimator.feature_names_in_) == list(table.columns)
    assert estimator.milliseconds_ >= 0
    assert np.array_equal(estimator.fit_predict(table), labels)


@pytest.mark.parametrize("contamination, records, k", [
    (0.1, 120, 12), (0.07, 100, 7), (0.05, 30, 2), (0.0, 50, 0), (0.5, 9, 5), (1 / 3, 9, 3),
], ids=lambda v: str(v))
def test_contamination_gives_k_as_ceil_of_its_share(contamination, records, k):
    table = random_categories(3, records=records, columns=3)
    assert ko.AVF(contamination=contamination).fit(table).n_outliers_ == k
    assert k == math.ceil(round(contamination * records, 9))


def test_neither_n_outliers_nor_contamination_takes_a_tenth(table):
    assert ko.AVF().fit(table).n_outliers_ == 12


@pytest.mark.parametrize("make", ALL)
def test_k_zero_flags_nothing(make, table):
    estimator = make(n_outliers=0).fit(table)
    assert estimator.labels_.sum() == 0 and estimator.threshold_ == math.inf


@pytest.mark.parametrize("make", SCORED)
@pytest.mark.parametrize("form", ["frame", "array"])
def test_decision_function_on_the_fit_table_gives_the_fitted_scores(make, form, table):
    X = table if form == "frame" else np.asfortranarray(
        np.random.default_rng(4).integers(0, 5, size=(150, 6)) + 5 * np.arange(6), dtype=float)
    estimator = make(n_outliers=9).fit(X)
    assert_same_bits(estimator.decision_function(X), estimator.decision_scores_)
    # In another order and layout, record by record the same.
    shuffled = X.iloc[::-1] if form == "frame" else np.ascontiguousarray(X[::-1])
    assert_same_bits(estimator.decision_function(shuffled), estimator.decision_scores_[::-1])
    predicted = estimator.predict(X)
    assert predicted.dtype == np.int32
    assert np.all(predicted[estimator.labels_ == 1] == 1)
    assert np.array_equal(predicted, (estimator.decision_scores_ >= estimator.threshold_))


def test_other_records_are_coded_with_the_fits_categories():
    fitted = pd.DataFrame({"a": ["x", "x", "x", "y"], "b": ["p", "q", "p", "p"]})
    other = pd.DataFrame({"b": ["p", "zzz", None], "a": ["y", "x", "new"]})  # columns reordered
    avf = ko.AVF(n_outliers=1).fit(fitted)
    # a: x 3, y 1; b: p 3, q 1; unseen values and a missing value never seen count 0.
    assert np.array_equal(avf.scores_, [6 / 8, 4 / 8, 6 / 8, 4 / 8])
    assert np.array_equal(avf.decision_function(other), [-4 / 8, -3 / 8, -0 / 8])
    fpof = ko.FPOF(min_support=0.5, n_outliers=1).fit(fitted)
    # Frequent: x (3), p (3), {x, p} (2); the unseen "zzz" and "new" are no items.
    assert np.array_equal(fpof.decision_function(other),
                          -np.array([3 / 4, 3 / 4, 0.0]) / 3)


def test_avf_counts_what_an_integer_column_read_as_it_is_never_held_as_unseen():
    fitted = pd.DataFrame({"a": [1, 1, 2, 2**40]})  # 2^40: coded as a category instead
    other = pd.DataFrame({"a": [1.0, 1.5, np.nan, 2.0**40, 3e12, np.inf]})
    avf = ko.AVF(n_outliers=1).fit(fitted)
    assert list(avf.categories_[0]) == ["1", "2", "1099511627776"]
    assert np.array_equal(avf.decision_function(other), [-0.5, 0, 0, -0.25, 0, 0])
    as_is = ko.AVF(n_outliers=1).fit(fitted.iloc[:3])
    assert as_is.categories_ == [None]
    assert np.array_equal(as_is.decision_function(other), -np.array([2, 0, 0, 0, 0, 0]) / 3)


@pytest.mark.parametrize("make", TRANSDUCTIVE)
def test_greedy_and_local_search_cannot_score_other_records(make, table):
    estimator = make(n_outliers=3).fit(table)
    for method in (estimator.decision_function, estimator.predict):
        with pytest.raises(NotImplementedError, match="transductive.*fit_predict"):
            method(table)


@pytest.mark.parametrize("make", ALL)
def test_a_pipeline_with_a_column_step_fits_and_clones(make, votes):
    drop_label = FunctionTransformer(lambda frame: frame.drop(columns="class"))
    pipeline = Pipeline([("features", drop_label), ("detector", make(n_outliers=20))])
    labels = pipeline.fit_predict(votes)
    direct = make(n_outliers=20).fit(votes.drop(columns="class"))
    assert np.array_equal(labels, direct.labels_)
    assert np.array_equal(clone(pipeline).fit(votes)["detector"].labels_, direct.labels_)
    if direct.scores_ is not None:
        assert_same_bits(pipeline.decision_function(votes), direct.decision_scores_)
    pipeline.set_params(detector__n_outliers=5)
    assert pipeline.fit(votes)["detector"].labels_.sum() == 5


@pytest.mark.parametrize("make", SCORED)
def test_a_fitted_estimator_pickles_with_what_it_learned(make, table):
    estimator = make(n_outliers=4).fit(table)
    again = pickle.loads(pickle.dumps(estimator))
    assert np.array_equal(again.labels_, estimator.labels_)
    assert_same_bits(again.decision_function(table), estimator.decision_scores_)


def test_the_codebook_names_the_categories_in_code_order():
    frame = pd.DataFrame({"a": ["y", "n", None, "y"], "b": [3, 1, 3, 2], "c": [True, False, True, True]})
    estimator = ko.GreedyEntropy(n_outliers=1).fit(frame)
    assert [list(names) for names in estimator.categories_] == [["y", "n"], ["3", "1", "2"],
                                                                ["True", "False"]]
    # AVF reads the integer column as it is: no categories for it.
    assert ko.AVF(n_outliers=1).fit(frame).categories_[1] is None
    assert ko.AVF(n_outliers=1).fit(frame[["b"]].to_numpy()).categories_ is None


def test_a_fortran_float64_array_reaches_the_core_in_place():
    from korvath_outliers._tables import fit_table
    X = np.asfortranarray(np.random.default_rng(1).integers(0, 4, size=(50, 3)), dtype=np.float64)
    assert fit_table(X, items=False, integers_as_codes=True)[0] is X
    assert fit_table(np.ascontiguousarray(X), items=False, integers_as_codes=True)[0] is not X


@pytest.mark.parametrize("make", ALL[:2])
def test_the_frequent_itemsets_are_named_and_have_their_supports(make, votes):
    X = votes.drop(columns="class")
    estimator = make(n_outliers=3).set_params(min_support=0.3).fit(X)
    itemsets = estimator.frequent_itemsets()
    assert len(itemsets) == estimator.n_itemsets_ > 20
    assert max(len(items) for items, _ in itemsets) == estimator.largest_itemset_
    for items, support in itemsets:
        contained = np.ones(len(X), dtype=bool)
        for column, category in items:
            contained &= (X[column] == category).to_numpy()
        assert contained.sum() == support
        assert support >= int(0.3 * len(X))  # the threshold truncates


def test_greedy_gives_the_order_of_its_picks(table):
    greedy = ko.GreedyEntropy(n_outliers=9).fit(table)
    assert greedy.picks_.shape == (9,)
    assert sorted(greedy.picks_.tolist()) == np.flatnonzero(greedy.labels_).tolist()
    # The first pick of k scans is the single pick of one scan.
    assert greedy.picks_[0] == ko.GreedyEntropy(n_outliers=1).fit(table).picks_[0]


def test_the_version_is_the_projects():
    from conftest import SOURCE_DIR
    import re
    cmake = (SOURCE_DIR / "CMakeLists.txt").read_text()
    assert ko.__version__ == re.search(r"project\(\S+ VERSION (\S+)", cmake).group(1)
