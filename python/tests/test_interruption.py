"""Ctrl-C between a core's phases: the binding runs the interpreter's signal
handlers at every question the core asks (between the miner's levels and
the searches' scans and passes), a handler's exception stops the run and is
raised, and nothing of the run is kept.

The private hook _interruption_check, called at every question, stands in
for the timing of a real Ctrl-C; a last test sends a real signal."""

import signal

import numpy as np
import pytest

import korvath_outliers as ko
from conftest import random_categories

TABLE = random_categories(5, records=300, columns=8)

STOPPABLE = [
    pytest.param(lambda: ko.FPOF(min_support=0.05, n_outliers=10), id="fpof"),
    pytest.param(lambda: ko.Otey(min_support=0.05, n_outliers=10), id="otey"),
    pytest.param(lambda: ko.GreedyEntropy(n_outliers=10), id="greedy"),
    pytest.param(lambda: ko.LocalSearchEntropy(n_outliers=10), id="local-search"),
]


class Questions:
    """Counts the core's questions; on the `at`-th, does `act`."""

    def __init__(self, at=None, act=None):
        self.asked = 0
        self.at = at
        self.act = act

    def __call__(self):
        self.asked += 1
        if self.asked == self.at:
            self.act()


def keyboard_interrupt():
    raise KeyboardInterrupt


def ctrl_c():
    signal.raise_signal(signal.SIGINT)


@pytest.mark.parametrize("make", STOPPABLE)
@pytest.mark.parametrize("act", [keyboard_interrupt, ctrl_c], ids=["raised", "SIGINT"])
def test_an_interruption_between_phases_raises_keyboard_interrupt(make, act):
    plain = make().fit(TABLE)
    estimator = make()
    estimator._interruption_check = Questions(at=2, act=act)
    with pytest.raises(KeyboardInterrupt):
        estimator.fit(TABLE)
    assert estimator._interruption_check.asked == 2
    assert not hasattr(estimator, "labels_")
    del estimator._interruption_check
    again = estimator.fit(TABLE)
    assert np.array_equal(again.labels_, plain.labels_)


@pytest.mark.parametrize("make", STOPPABLE)
def test_questions_never_answered_change_nothing(make):
    plain = make().fit(TABLE)
    estimator = make()
    estimator._interruption_check = Questions()
    estimator.fit(TABLE)
    assert estimator._interruption_check.asked > 1
    assert np.array_equal(estimator.labels_, plain.labels_)


class Alarm(Exception):
    pass


def test_a_real_signal_stops_a_long_greedy_run():
    # About a thousand scans of a large table: far longer than the alarm.
    random = np.random.default_rng(2)
    X = np.asfortranarray(random.integers(0, 6, size=(200_000, 12)), dtype=np.float64)

    def ring(signum, frame):
        raise Alarm

    previous = signal.signal(signal.SIGALRM, ring)
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.3)
        with pytest.raises(Alarm):
            ko.GreedyEntropy(n_outliers=1000).fit(X)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
