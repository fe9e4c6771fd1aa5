"""Shared pieces of the package's tests: the bundled data sets, the
command-line tool run as a child process, and bit-for-bit comparisons."""

import os
import subprocess
from pathlib import Path

import numpy as np
import pandas as pd
import pytest

SOURCE_DIR = Path(os.environ.get("KORVATH_SOURCE_DIR", Path(__file__).resolve().parents[2]))
TOOL = os.environ.get("KORVATH_OUTLIERS_TOOL")

DATA_SETS = {
    "votes": SOURCE_DIR / "data" / "votes.csv",
    "soybean": SOURCE_DIR / "bench" / "data" / "soybean.csv",
    "breast-cancer": SOURCE_DIR / "bench" / "data" / "breast-cancer-wisconsin.csv",
}

# The tool's subcommands by the package's method names.
CLI_METHOD = {"fpof": "fpof", "otey": "otey", "avf": "avf", "greedy": "greedy",
              "local-search": "local-search", "comprex": "comprex"}


def needs_tool():
    if not TOOL or not Path(TOOL).is_file():
        pytest.skip("korvath-outliers is not built (KORVATH_OUTLIERS_TOOL unset)")
    return TOOL


def read_categories(path):
    """A CSV file as the tool reads it: every value a string, an empty field missing."""
    return pd.read_csv(path, dtype=str, keep_default_na=False)


def run_tool(method, path, k, support=None, label=None, matrix=None):
    """(flags, scores or None) of the tool's run; with `matrix`, it also
    writes the matrix it hands to the module there."""
    command = [needs_tool(), CLI_METHOD[method], "-k", str(k), "--quiet"]
    if support is not None:
        command += ["--min-support", repr(support)]
    if label is not None:
        command += ["--label", label]
    if matrix is not None:
        command += ["--write-matrix", str(matrix)]
    done = subprocess.run(command + [str(path)], capture_output=True, text=True, check=False)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    header = lines[0].split(",")
    rows = [line.split(",") for line in lines[1:]]
    flags = np.array([int(row[1]) for row in rows], dtype=np.int32)
    scores = None
    if header == ["record", "flag", "score"]:
        scores = np.array([float(row[2]) for row in rows], dtype=np.float64)
    return flags, scores


def assert_same_bits(ours, theirs):
    """Equal doubles bit for bit (the tool writes every NaN as NaN)."""
    ours = np.asarray(ours, dtype=np.float64)
    theirs = np.asarray(theirs, dtype=np.float64)
    assert ours.shape == theirs.shape
    nan = np.isnan(theirs)
    assert np.array_equal(np.isnan(ours), nan)
    assert np.array_equal(ours[~nan].view(np.uint64), theirs[~nan].view(np.uint64))


def random_categories(seed, records, columns, missing=0.05):
    """A seeded table of category strings, skewed so that itemsets of
    several sizes are frequent, with missing values (empty strings)."""
    random = np.random.default_rng(seed)
    table = {}
    for j in range(columns):
        count = int(random.integers(2, 7))
        weights = random.dirichlet(np.full(count, 0.7))
        values = random.choice([f"v{c}" for c in range(count)], size=records, p=weights)
        values[random.random(records) < missing] = ""
        table[f"c{j}"] = values
    return pd.DataFrame(table)


@pytest.fixture
def votes():
    return read_categories(DATA_SETS["votes"])
