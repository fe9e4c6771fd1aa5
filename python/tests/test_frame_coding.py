"""Every kind of DataFrame column is coded as the command-line tool codes
the same column written in a CSV file: typed columns give the results of
their string forms, missing values included, for the itemset and the
entropy methods alike."""

import numpy as np
import pandas as pd
import pytest

import korvath_outliers as ko
from conftest import assert_same_bits

RECORDS = 240
random = np.random.default_rng(8)
draw = random.integers(0, 4, size=RECORDS)
holes = random.random(RECORDS) < 0.1

# name: (the typed column, the strings the CSV file would hold, "" missing)
COLUMNS = {
    "object with None, NaN and empty strings": (
        pd.Series(np.array(["a", "b", "c", None], dtype=object)[draw]).where(~holes, np.nan)
        .mask(draw == 2, ""),
        pd.Series(np.array(["a", "b", "", ""])[draw]).where(~holes, "")),
    "pandas strings with NA": (
        pd.Series(np.array(["x", "y", "z", "w"])[draw], dtype="string").mask(holes, pd.NA),
        pd.Series(np.array(["x", "y", "z", "w"])[draw]).where(~holes, "")),
    "int64": (pd.Series(draw * 7 - 3), pd.Series((draw * 7 - 3).astype(str))),
    "int8": (pd.Series(draw.astype(np.int8)), pd.Series(draw.astype(str))),
    "nullable Int64 with NA": (
        pd.Series(draw, dtype="Int64").mask(holes, pd.NA),
        pd.Series(draw.astype(str)).where(~holes, "")),
    "floats of whole numbers with NaN": (
        pd.Series(draw.astype(float)).where(~holes, np.nan),
        pd.Series(draw.astype(str)).where(~holes, "")),
    "floats": (pd.Series(draw * 0.5), pd.Series((draw * 0.5).astype(str))),
    "bool": (pd.Series(draw > 1), pd.Series((draw > 1).astype(str))),
    "nullable boolean with NA": (
        pd.Series(draw > 1, dtype="boolean").mask(holes, pd.NA),
        pd.Series((draw > 1).astype(str)).where(~holes, "")),
    "categorical with an unused category": (
        pd.Series(pd.Categorical(np.array(["p", "q", "r", "q"])[draw],
                                 categories=["r", "s", "q", "p"])).mask(holes, np.nan),
        pd.Series(np.array(["p", "q", "r", "q"])[draw]).where(~holes, "")),
}

METHODS = [
    pytest.param(lambda: ko.FPOF(min_support=0.05, n_outliers=10), id="fpof"),
    pytest.param(lambda: ko.Otey(min_support=0.05, n_outliers=10), id="otey"),
    pytest.param(lambda: ko.AVF(n_outliers=10), id="avf"),
    pytest.param(lambda: ko.GreedyEntropy(n_outliers=10), id="greedy"),
    pytest.param(lambda: ko.LocalSearchEntropy(n_outliers=10), id="local-search"),
]

# A second column, so that the itemset methods see combinations.
PARTNER = pd.Series(np.array(["u", "v", "u"])[random.integers(0, 3, size=RECORDS)])


@pytest.mark.parametrize("name", COLUMNS)
@pytest.mark.parametrize("make", METHODS)
def test_a_typed_column_gives_the_results_of_its_strings(make, name):
    typed, strings = COLUMNS[name]
    fitted = make().fit(pd.DataFrame({"column": typed, "partner": PARTNER}))
    expected = make().fit(pd.DataFrame({"column": strings, "partner": PARTNER}))
    assert np.array_equal(fitted.labels_, expected.labels_)
    if expected.scores_ is not None:
        assert_same_bits(fitted.scores_, expected.scores_)


@pytest.mark.parametrize("name", COLUMNS)
@pytest.mark.parametrize("make", METHODS[:3])
def test_other_records_of_a_typed_column_are_coded_as_its_strings(make, name):
    typed, strings = COLUMNS[name]
    fitted = make().fit(pd.DataFrame({"column": typed, "partner": PARTNER}))
    expected = make().fit(pd.DataFrame({"column": strings, "partner": PARTNER}))
    # The second half of the records, in reverse, as other records.
    half = slice(RECORDS - 1, RECORDS // 2 - 1, -1)
    ours = fitted.decision_function(pd.DataFrame({"column": typed[half], "partner": PARTNER[half]}))
    theirs = expected.decision_function(
        pd.DataFrame({"column": strings[half], "partner": PARTNER[half]}))
    assert_same_bits(ours, theirs)
    assert_same_bits(ours, fitted.decision_scores_[half])
