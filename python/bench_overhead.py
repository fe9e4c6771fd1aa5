#!/usr/bin/env python3
"""The package's overhead on AVF: a whole fit() through Python against the
core's own time for the method (milliseconds_, DetectionResult.milliseconds),
on a 10^6 x 20 table of small codes (Zipf-distributed, as the C++ benchmarks
use), given

  - as a Fortran-ordered float64 array (read in place): target 1.1x at most;
  - as a DataFrame of small integer codes (AVF reads integer columns as they
    are, in one pass into the core's table, with no recoding): target 3x;

and, for comparison, what a plain conversion of that DataFrame to a float64
array and a first-appearance recoding of it cost (outside the package).

Run with Debian's interpreter, the package importable, e.g.
    PYTHONPATH=build/python /usr/bin/python3 python/bench_overhead.py
Each figure is the median of --repeat runs (default 7).
"""

import argparse
import os
import statistics
import sys
import time

import numpy as np
import pandas as pd

# The package's sources sit beside this script, without their extension:
# import the built package from PYTHONPATH instead.
_here = os.path.dirname(os.path.abspath(__file__))
sys.path = [entry for entry in sys.path if os.path.abspath(entry or ".") != _here]
import korvath_outliers as ko  # noqa: E402


def zipf_codes(records, columns, seed=1):
    random = np.random.default_rng(seed)
    return np.minimum(random.zipf(1.6, size=(records, columns)), 64).astype(np.int64)


def timed(run, repeat):
    """Median wall seconds of run() and the median of what it returns."""
    walls, values = [], []
    for _ in range(repeat):
        start = time.perf_counter()
        value = run()
        walls.append(time.perf_counter() - start)
        values.append(value)
    return statistics.median(walls), statistics.median(values) if values[0] is not None else None


def fit_avf(X):
    return ko.AVF(n_outliers=10).fit(X).milliseconds_ / 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--records", type=int, default=1_000_000)
    parser.add_argument("--columns", type=int, default=20)
    parser.add_argument("--repeat", type=int, default=7)
    options = parser.parse_args()

    codes = zipf_codes(options.records, options.columns)
    fortran = np.asfortranarray(codes, dtype=np.float64)
    frame = pd.DataFrame({f"c{j}": codes[:, j] for j in range(options.columns)})
    strided = pd.DataFrame(codes, columns=[f"c{j}" for j in range(options.columns)])
    fit_avf(fortran)  # warm up: imports, page faults

    print(f"AVF on {options.records} x {options.columns} codes, median of {options.repeat} runs")
    print(f"{'input':<52} {'fit() ms':>9} {'core ms':>9} {'ratio':>7}")
    rows = [
        ("Fortran-ordered float64 array (target <= 1.1x)", fortran),
        ("DataFrame of int64 codes, from columns (target <= 3x)", frame),
        ("DataFrame of int64 codes, from a 2-D array", strided),
        ("DataFrame of int8 codes", frame.astype(np.int8)),
    ]
    for name, X in rows:
        wall, core = timed(lambda: fit_avf(X), options.repeat)
        print(f"{name:<52} {wall * 1e3:9.1f} {core * 1e3:9.1f} {wall / core:6.2f}x")

    _, core = timed(lambda: fit_avf(fortran), options.repeat)
    print("\nfor comparison, outside the package (ms, and as a multiple of the core's AVF):")
    conversions = [
        ("DataFrame.to_numpy(dtype=float64)", lambda: frame.to_numpy(dtype=np.float64)),
        ("np.asfortranarray(DataFrame, float64)",
         lambda: np.asfortranarray(frame.to_numpy(), dtype=np.float64)),
        ("pd.factorize per column (first-appearance codes)",
         lambda: [pd.factorize(frame[c])[0] for c in frame.columns]),
    ]
    for name, run in conversions:
        wall, _ = timed(lambda: (run(), None)[1], options.repeat)
        print(f"  {name:<50} {wall * 1e3:8.1f} ms  {wall / core:5.2f}x")


if __name__ == "__main__":
    main()
