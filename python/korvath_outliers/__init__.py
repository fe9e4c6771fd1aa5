"""korvath_outliers: the outlier detectors of the Korvath and Selbrin modules for
categorical tables, on pandas DataFrames and numpy arrays.

Five estimators, each flagging exactly the k records it finds most outlying
(ties go to the lower record index), bit for bit as the MEX files and the
command-line tool ``korvath-outliers`` do:

- ``FPOF`` and ``Otey`` mine the table's frequent itemsets and score each
  record by the patterns it contains (FPOF: lower is more outlying) or the
  rare combinations it has (Otey: higher is more outlying);
- ``AVF`` scores each record by how common its values are in their columns
  (lower is more outlying);
- ``GreedyEntropy`` and ``LocalSearchEntropy`` choose the k records whose
  removal leaves the rest with the lowest entropy (flags only).

They follow the conventions of Python's outlier-detection libraries on
scikit-learn's ``BaseEstimator``: ``fit(X)`` sets ``labels_`` (0/1),
``decision_scores_`` (higher is more outlying), ``threshold_`` and the
method's own ``scores_``; ``fit_predict``; k as ``n_outliers`` or as a
``contamination`` share. FPOF, Otey and AVF also score other records
(``decision_function``, ``predict``); the five explain their records in the
table's own words (``explain(i)``, ``plot_explanation(i)``).

A DataFrame is coded as the command-line tool codes a CSV file (per-column
categories, missing values a category of their own for the entropy methods
and no item for the itemset methods); a numpy array is read as the MEX files
read their matrix. The miner's progress lines go to the logger
``korvath_outliers`` (level INFO) unless ``verbose=True``. The core runs with
the GIL released; Ctrl-C stops the miner between levels and the searches
between scans with KeyboardInterrupt.

Bad parameters raise TypeError or ValueError naming the parameter; a table
the core refuses raises ValueError with the core's message; a miner that
would pass its memory budget raises MemoryError.
"""

import logging

try:
    from . import _core  # noqa: F401
except ImportError as error:
    raise ImportError(
        "korvath_outliers has no compiled extension here (was it imported from its sources?): "
        "build it with CMake and import it from build/python, or install it with "
        "python3 -m pip install --no-build-isolation --no-deps --target DIR .") from error

from ._estimators import AVF, FPOF, CompreX, GreedyEntropy, LocalSearchEntropy, Otey

__all__ = ["FPOF", "Otey", "AVF", "GreedyEntropy", "LocalSearchEntropy", "CompreX"]
__version__ = "1.1.0"  # the project's, project(VERSION) in CMakeLists.txt

# A library's logger stays silent until the application configures logging.
logging.getLogger("korvath_outliers").addHandler(logging.NullHandler())
