"""n_jobs: every estimator gives the same flags and score bits on every
thread count, on a table large enough that the cores hand work to four
threads (AVF needs about 2^18 entries a worker)."""

import numpy as np
import pytest

import korvath_outliers as ko
from conftest import assert_same_bits, random_categories

ESTIMATORS = [
    pytest.param(lambda **k: ko.FPOF(min_support=0.2, **k), 120000, id="fpof"),
    pytest.param(lambda **k: ko.Otey(min_support=0.2, **k), 120000, id="otey"),
    pytest.param(lambda **k: ko.AVF(**k), 120000, id="avf"),
    pytest.param(lambda **k: ko.GreedyEntropy(**k), 3000, id="greedy"),
    pytest.param(lambda **k: ko.LocalSearchEntropy(**k), 3000, id="local-search"),
    pytest.param(lambda **k: ko.CompreX(**k), 3000, id="comprex"),
]


@pytest.mark.parametrize("make, records", ESTIMATORS)
def test_every_thread_count_gives_the_same_bits(make, records):
    table = random_categories(5, records=records, columns=10)
    one = make(n_outliers=9, n_jobs=1).fit(table)
    for n_jobs in (2, 3, 4, -1, None):
        other = make(n_outliers=9, n_jobs=n_jobs).fit(table)
        assert np.array_equal(other.labels_, one.labels_), n_jobs
        assert_same_bits(other.decision_scores_, one.decision_scores_)
        if one.scores_ is not None:
            assert_same_bits(other.scores_, one.scores_)


def test_n_jobs_is_a_parameter_of_every_estimator_and_defaults_to_every_core():
    for make in (ko.FPOF, ko.Otey, ko.AVF, ko.GreedyEntropy, ko.LocalSearchEntropy, ko.CompreX):
        estimator = make(n_jobs=3)
        assert estimator.get_params()["n_jobs"] == 3
        assert make().get_params()["n_jobs"] is None
