"""Bad parameters, bad tables and the cores' refusals raise the documented
exception with a message naming the argument and what was expected; an
allocation that fails inside a core raises MemoryError and leaves the
interpreter working."""

import subprocess
import sys
import textwrap

import numpy as np
import pandas as pd
import pytest
from sklearn.exceptions import NotFittedError

import korvath_outliers as ko
from conftest import random_categories

TABLE = random_categories(11, records=120, columns=5)


def fpof(**parameters):
    return ko.FPOF(**{"min_support": 0.3, "n_outliers": 5, **parameters})


PARAMETER_CASES = [
    ("no min_support", lambda: ko.FPOF(n_outliers=5), ValueError,
     r"min_support: FPOF needs a minimum support.*FPOF\(min_support=0.4\)"),
    ("min_support a string", lambda: fpof(min_support="0.4"), TypeError,
     r"min_support must be a number from 0 to 1, got '0.4' \(str\)"),
    ("min_support above 1", lambda: ko.Otey(min_support=1.5), ValueError,
     r"min_support must be a number from 0 to 1, got 1.5"),
    ("min_support NaN", lambda: fpof(min_support=float("nan")), ValueError,
     r"min_support must be a number from 0 to 1, got nan"),
    ("n_outliers a float", lambda: ko.AVF(n_outliers=2.5), TypeError,
     r"n_outliers must be a whole number, got 2.5 \(float\)"),
    ("n_outliers a bool", lambda: ko.AVF(n_outliers=True), TypeError,
     r"n_outliers must be a whole number, got True \(bool\)"),
    ("n_outliers negative", lambda: ko.GreedyEntropy(n_outliers=-1), ValueError,
     r"n_outliers must be 0 or more \(and below 2\^63\), got -1"),
    ("both k parameters", lambda: ko.AVF(n_outliers=3, contamination=0.1), ValueError,
     r"give n_outliers or contamination, not both \(got n_outliers=3, contamination=0.1\)"),
    ("contamination above 1", lambda: ko.LocalSearchEntropy(contamination=1.5), ValueError,
     r"contamination must be a number from 0 to 1, got 1.5"),
    ("verbose not a bool", lambda: fpof(verbose="yes"), TypeError,
     r"verbose must be True or False, got 'yes' \(str\)"),
    ("log not a bool", lambda: ko.AVF(log=1), TypeError, r"log must be True or False, got 1"),
    ("log_dir missing", lambda: ko.AVF(log=True, log_dir="/nonexistent-folder"), ValueError,
     r"log_dir must be an existing folder, got '/nonexistent-folder'"),
    ("memory_budget 0", lambda: fpof(memory_budget=0), ValueError,
     r"memory_budget must be at least 1 byte"),
    ("n_jobs 0", lambda: ko.AVF(n_jobs=0), ValueError,
     r"n_jobs must be at least 1, or -1 \(every core\) down to -\d+ .*got 0"),
    ("n_jobs below every core", lambda: fpof(n_jobs=-100000), ValueError,
     r"n_jobs must be at least 1, or -1 \(every core\).*got -100000"),
    ("n_jobs a float", lambda: ko.CompreX(n_jobs=2.0), TypeError,
     r"n_jobs must be a whole number of threads or None, got 2.0 \(float\)"),
    ("n_jobs a bool", lambda: ko.GreedyEntropy(n_jobs=True), TypeError,
     r"n_jobs must be a whole number of threads or None, got True \(bool\)"),
]


@pytest.mark.parametrize("name, make, error, message", PARAMETER_CASES,
                         ids=[case[0] for case in PARAMETER_CASES])
def test_a_bad_parameter_is_refused_by_fit_naming_it(name, make, error, message):
    with pytest.raises(error, match=message):
        make().fit(TABLE)


TABLE_CASES = [
    ("a vector", np.arange(5.0), ValueError,
     r"X must be a two-dimensional table \(records x columns\), got an array of 1 dimension"),
    ("strings in an array", np.array([["a", "b"], ["c", "d"]]), TypeError,
     r"X: a numpy array must hold real numbers .* got dtype <U1; pass a pandas DataFrame"),
    ("complex numbers", np.ones((3, 2), dtype=complex), TypeError,
     r"got dtype complex128"),
    ("no records", pd.DataFrame({"a": pd.Series([], dtype=str)}), ValueError,
     r"X must have at least one record and one column"),
    ("no columns", np.ones((4, 0)), ValueError,
     r"X must have at least one record and one column, got shape \(4, 0\)"),
]


@pytest.mark.parametrize("name, X, error, message", TABLE_CASES,
                         ids=[case[0] for case in TABLE_CASES])
def test_a_table_that_is_no_table_is_refused(name, X, error, message):
    with pytest.raises(error, match=message):
        ko.AVF(n_outliers=1).fit(X)


def wide(columns):
    return np.asfortranarray(np.ones((5, columns)) + np.arange(columns))


CORE_CASES = [
    ("fpof k = N", lambda: fpof(n_outliers=120), TABLE, ValueError,
     r"^n_outliers=120: k must be smaller than the number of records \(N = 120\), got 120$"),
    ("otey k from contamination = N", lambda: ko.Otey(min_support=0.3, contamination=1.0),
     TABLE, ValueError,
     r"^contamination=1.0 gives k = ceil\(1.0 x 120\) = 120: k must be smaller than the "
     r"number of records \(N = 120\), got 120$"),
    ("avf k above N", lambda: ko.AVF(n_outliers=121), TABLE, ValueError,
     r"^n_outliers=121: k must be between 0 and N \(N = 120\), got 121; nothing was computed$"),
    ("an item of 2^31", lambda: fpof(n_outliers=1), np.array([[1.0, 2.0**31], [1.0, 2.0]]),
     ValueError,
     r"the input matrix holds 2147483648 at row 1, column 2; item values must be below 2147483648"),
    ("otey on 67 columns", lambda: ko.Otey(min_support=0.5, n_outliers=1), wide(67), ValueError,
     r"the Otey score counts the subsets of all the matrix's columns, which pass 64 bits beyond "
     r"66 columns; the input matrix has 67"),
    ("an infinite entry for avf", lambda: ko.AVF(n_outliers=1),
     np.array([[1.0, 2.0], [np.inf, 2.0]]), ValueError,
     r"the input matrix holds inf at row 2, column 1; entries must truncate to integers from "
     r"-2147483647 to 2147483647 \(NaN is a category of its own\)"),
    ("the miner's budget", lambda: fpof(min_support=0.0, memory_budget=4096), TABLE, MemoryError,
     r"mining at a minimum support of .* needs more than the memory budget .* raise the "
     r"minimum support"),
]


@pytest.mark.parametrize("name, make, X, error, message", CORE_CASES,
                         ids=[case[0] for case in CORE_CASES])
def test_a_core_refusal_raises_with_the_cores_message(name, make, X, error, message):
    estimator = make()
    with pytest.raises(error, match=message):
        estimator.fit(X)
    assert not hasattr(estimator, "labels_")
    # Nothing is left half done: the same estimator fits a good table after.
    estimator.set_params(n_outliers=1, contamination=None)
    if "memory_budget" in estimator.get_params():
        estimator.set_params(memory_budget=None, min_support=0.3)
    assert estimator.fit(TABLE).labels_.sum() == 1


OTHER_RECORD_CASES = [
    ("before fit", None, TABLE, NotFittedError, r"not fitted yet"),
    ("a column missing", TABLE, TABLE.drop(columns="c2"), ValueError,
     r"X must have the columns of the fit \['c0', 'c1', 'c2', 'c3', 'c4'\]; missing: \['c2'\]"),
    ("an array after a frame", TABLE, np.ones((3, 5)), TypeError,
     r"fitted on a DataFrame; pass a DataFrame"),
    ("a frame after an array", np.ones((4, 3)), pd.DataFrame(np.ones((2, 3))), TypeError,
     r"fitted on a numpy array; pass a numpy array"),
    ("fewer columns", np.ones((4, 3)), np.ones((4, 2)), ValueError,
     r"X has 2 columns; the fit had 3"),
]


@pytest.mark.parametrize("name, fitted, X, error, message", OTHER_RECORD_CASES,
                         ids=[case[0] for case in OTHER_RECORD_CASES])
@pytest.mark.parametrize("make", [lambda: ko.FPOF(min_support=0.3, n_outliers=1),
                                  lambda: ko.AVF(n_outliers=1)], ids=["fpof", "avf"])
def test_other_records_the_fit_cannot_score_are_refused(make, name, fitted, X, error, message):
    estimator = make()
    if fitted is not None:
        estimator.fit(fitted)
    with pytest.raises(error, match=message):
        estimator.decision_function(X)


@pytest.mark.parametrize("make, spoil, message", [
    (lambda: ko.FPOF(min_support=0.3, n_outliers=1),
     lambda learned: learned[:4] + (np.zeros_like(learned[4]),) + learned[5:],
     r"the learned itemsets are not a list a fit gives: itemset 0 has a support outside"),
    (lambda: ko.Otey(min_support=0.3, n_outliers=1),
     lambda learned: learned[:5] + (learned[5][::-1].copy(),),
     r"the learned itemsets are not a list a fit gives"),
    (lambda: ko.AVF(n_outliers=1),
     lambda learned: learned[:4] + (learned[4] * 2,),
     r"the learned value counts are not counts a fit gives: the counts of attribute 0"),
    (lambda: ko.AVF(n_outliers=1), lambda learned: ("itemsets",) + learned[1:],
     r"the fitted value counts must be the \(\"value counts\", ...\) tuple a fit leaves"),
], ids=["fpof supports", "otey items", "avf counts", "avf tuple"])
def test_what_a_fit_learned_is_checked_before_it_scores(make, spoil, message):
    estimator = make().fit(TABLE)
    estimator._learned = spoil(estimator._learned)
    with pytest.raises(ValueError, match=message):
        estimator.decision_function(TABLE)


def test_an_allocation_failing_in_the_core_raises_memory_error_and_the_interpreter_goes_on():
    # A child process whose address space is capped just above what it has:
    # AVF's arrays for ten million records cannot be allocated.
    script = textwrap.dedent("""
        import resource
        import numpy as np
        import korvath_outliers as ko
        X = np.asfortranarray(np.ones((10_000_000, 1)))
        small = np.asfortranarray(np.array([[1.0], [1.0], [2.0]]))
        ko.AVF(n_outliers=1).fit(small)
        with open("/proc/self/status") as status:
            size = next(int(line.split()[1]) for line in status if line.startswith("VmSize"))
        limit = (size + 40 * 1024) * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit, resource.RLIM_INFINITY))
        try:
            ko.AVF(n_outliers=1).fit(X)
            print("no failure")
        except MemoryError:
            print("MemoryError")
        print(ko.AVF(n_outliers=1).fit(small).labels_.tolist())
    """)
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          timeout=120, check=False)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split("\n")[:2] == ["MemoryError", "[0, 0, 1]"]
