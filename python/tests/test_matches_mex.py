"""The estimators on a numpy array give the flags and score bits of the MEX
files called from Octave on the same matrix: the votes as the tool codes
them for each module, and a seeded random matrix read as it is (zeros,
negative entries and NaNs included). Skipped without Octave and the
built MEX files."""

import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

import korvath_outliers as ko
from conftest import DATA_SETS, assert_same_bits, run_tool

OCTAVE = os.environ.get("KORVATH_OCTAVE_CLI")
MEX_DIR = os.environ.get("KORVATH_MEX_DIR")

# method: (estimator, the module call on X with k, whether it has scores)
METHODS = {
    "fpof": (lambda k, s: ko.FPOF(min_support=s, n_outliers=k), "Korvath(X, {s}, {k}, 1, 0)"),
    "otey": (lambda k, s: ko.Otey(min_support=s, n_outliers=k), "Korvath(X, {s}, {k}, 2, 0)"),
    "avf": (lambda k, s: ko.AVF(n_outliers=k), "Selbrin(X, {k}, 3, 0)"),
    "greedy": (lambda k, s: ko.GreedyEntropy(n_outliers=k), "Selbrin(X, {k}, 2, 0)"),
    "local-search": (lambda k, s: ko.LocalSearchEntropy(n_outliers=k), "Selbrin(X, {k}, 1, 0)"),
}
CASES = [("votes", "fpof", 0.4, 20), ("votes", "otey", 0.3, 5), ("votes", "avf", None, 20),
         ("votes", "greedy", None, 20), ("votes", "local-search", None, 20),
         ("random", "fpof", 0.1, 10), ("random", "otey", 0.2, 10), ("random", "avf", None, 10),
         ("random", "greedy", None, 10)]


def random_matrix():
    random = np.random.default_rng(21)
    X = random.integers(-1, 6, size=(200, 6)).astype(np.float64) + 10 * np.arange(6)
    X[random.random(X.shape) < 0.05] = np.nan
    X[random.random(X.shape) < 0.05] = 0.0
    return X


def matrices(folder):
    """Each case's matrix: the votes as the tool codes them, or the random one."""
    found = {}
    for name, method, support, k in CASES:
        if name == "random":
            found[(name, method)] = random_matrix()
            continue
        path = folder / f"{method}.csv"
        run_tool(method, DATA_SETS[name], k, support, label="class", matrix=path)
        found[(name, method)] = np.loadtxt(path, delimiter=",", ndmin=2)
    return found


def mex_results(folder, found):
    """(flags, scores or None) of each case from one Octave session."""
    lines = [f"addpath('{MEX_DIR}');"]
    for i, (name, method, support, k) in enumerate(CASES):
        np.asarray(found[(name, method)], dtype="<f8").T.tofile(folder / f"in{i}.bin")
        rows, columns = found[(name, method)].shape
        call = METHODS[method][1].format(s=support, k=k)
        outputs = "[f, ms, s]" if method in ("fpof", "otey", "avf") else "[f, ms]"
        lines.append(
            f"h = fopen('in{i}.bin'); X = reshape(fread(h, Inf, 'double'), {rows}, {columns});"
            f" fclose(h); {outputs} = {call}; if ~exist('s', 'var'), s = []; end;"
            f" h = fopen('out{i}.bin', 'w'); fwrite(h, [f(:); s(:)], 'double'); fclose(h);"
            f" clear s;")
    subprocess.run([OCTAVE, "--no-gui", "--norc", "--quiet", "--no-history", "--eval",
                    "\n".join(lines)], cwd=folder, check=True, capture_output=True)
    results = []
    for i, (name, method, _, _) in enumerate(CASES):
        values = np.fromfile(folder / f"out{i}.bin", dtype="<f8")
        records = found[(name, method)].shape[0]
        flags = values[:records].astype(np.int32)
        results.append((flags, values[records:] if len(values) > records else None))
    return results


@pytest.fixture(scope="module")
def mex(tmp_path_factory):
    if not OCTAVE or not MEX_DIR or not (Path(MEX_DIR) / "Korvath.mex").is_file():
        pytest.skip("no octave-cli or no built MEX files (KORVATH_OCTAVE_CLI, KORVATH_MEX_DIR)")
    folder = tmp_path_factory.mktemp("mex")
    found = matrices(folder)
    return found, mex_results(folder, found)


@pytest.mark.parametrize("index", range(len(CASES)),
                         ids=[f"{n}-{m}-k{k}" for n, m, _, k in CASES])
def test_a_numpy_array_gives_the_mex_files_flags_and_score_bits(mex, index):
    found, results = mex
    name, method, support, k = CASES[index]
    flags, scores = results[index]
    estimator = METHODS[method][0](k, support).fit(found[(name, method)])
    assert np.array_equal(estimator.labels_, flags)
    if scores is None:
        assert estimator.scores_ is None
    else:
        assert_same_bits(estimator.scores_, scores)
