"""What the five estimators share: fitting through the extension, and the
conventions of Python's outlier-detection libraries on top of
scikit-learn's BaseEstimator.

The estimators hold their parameters only (__init__ stores them, so
get_params, set_params and clone work); fit checks them, reads X
(_tables.py), runs the core with the GIL released and keeps the results.
The k most outlying records are flagged, exactly k, ties going to the lower
record index as in every door of the cores.
"""

import logging
import sys
import warnings

import numpy as np
from sklearn.base import BaseEstimator
from sklearn.utils.validation import check_is_fitted

from . import _core
from ._parameters import (check_flag, check_log_dir, check_memory_budget, check_min_support,
                          check_n_jobs, outlier_count)
from ._score_plot import _PlotsScores
from ._tables import fit_table, new_table

logger = logging.getLogger("korvath_outliers")


def _log_progress(line):
    logger.info(line.rstrip("\n"))


def _print_progress(line):
    sys.stdout.write(line)
    sys.stdout.flush()


class _Detector(_PlotsScores, BaseEstimator):
    """The fit of every method; the subclasses name the method."""

    _method = ""        # the extension's name of the method
    _title = ""         # the class name, for messages
    _itemsets = False   # FPOF and Otey: item numbers, a minimum support
    _writes_log = True  # local search writes no run log

    def _detect_settings(self):
        """The checked parameters, as the extension's detect takes them."""
        settings = {"threads": check_n_jobs(self.n_jobs)}
        if self._itemsets:
            settings["min_support"] = check_min_support(self._title, self.min_support)
            settings["memory_budget"] = check_memory_budget(self.memory_budget)
            verbose = check_flag("verbose", self.verbose)
            settings["progress"] = _print_progress if verbose else _log_progress
        if self._writes_log:
            settings["log"] = check_flag("log", self.log)
            if settings["log"]:
                settings["log_dir"] = check_log_dir(self.log_dir)
        return settings

    def fit(self, X, y=None):
        """Flag the k most outlying records of X.

        Parameters
        ----------
        X : pandas.DataFrame or array-like of shape (n_records, n_columns)
            The table: a DataFrame of categories, or numbers read as the MEX
            files read their matrix (see the package's documentation).
        y : ignored
            Not used; present for the scikit-learn interface.

        Returns
        -------
        self : object
            The fitted estimator.
        """
        settings = self._detect_settings()
        table, codebook = fit_table(X, items=self._itemsets,
                                    integers_as_codes=self._method == "avf")
        records, width = table.shape
        if records == 0 or width == 0:
            raise ValueError(f"X must have at least one record and one column, got shape "
                             f"{table.shape}")
        k, source = outlier_count(self.n_outliers, self.contamination, records)
        # explain() reads the fitted table. A caller's array read in place
        # may change after the fit, so the core hands the table back as
        # codes (one byte an entry where a column allows: AVF's counting
        # makes them as it reads), which explain() decodes.
        in_place = isinstance(X, np.ndarray) and np.shares_memory(table, X)
        result = _core.detect(self._method, table, k, k_source=source,
                              check=getattr(self, "_interruption_check", None),
                              keep_codes=in_place, **settings)
        for notice in result["notices"].decode("utf-8", "replace").splitlines():
            warnings.warn(notice, RuntimeWarning, stacklevel=2)
        self._keep(result, codebook, k, width)
        self._fit_table = result["codes"] if in_place else table
        return self

    def _keep(self, result, codebook, k, width):
        self.labels_ = result["flags"]
        self.decision_scores_ = result["decision"]
        self.threshold_ = result["threshold"]
        self.scores_ = result["scores"]
        self.n_outliers_ = k
        self.milliseconds_ = result["milliseconds"]
        self.n_features_in_ = width
        self._codebook = codebook
        self._learned = result["learned"]
        if codebook is None:
            self.categories_ = None
        else:
            self.categories_ = [None if names is None else np.asarray(names, dtype=object)
                                for names in codebook.categories]
        if codebook is not None and all(isinstance(name, str) for name in codebook.columns):
            self.feature_names_in_ = np.asarray(codebook.columns, dtype=object)
        elif hasattr(self, "feature_names_in_"):
            del self.feature_names_in_  # left from an earlier fit
        if result["picks"] is not None:
            self.picks_ = result["picks"]
        if self._itemsets:
            self.n_itemsets_ = result["frequent_itemsets"]
            self.largest_itemset_ = result["largest_itemset"]

    def fit_predict(self, X, y=None):
        """Fit on X and return labels_: 1 for the k flagged records, 0 for the others.

        Parameters
        ----------
        X : pandas.DataFrame or array-like of shape (n_records, n_columns)
            The table, as for fit.
        y : ignored
            Not used; present for the scikit-learn interface.

        Returns
        -------
        labels : numpy.ndarray of int32, shape (n_records,)
        """
        return self.fit(X).labels_

    def _more_tags(self):
        return {"X_types": ["2darray", "categorical", "string"], "allow_nan": True}


class _ScoresOtherRecords:
    """decision_function and predict of FPOF, Otey and AVF: other records
    scored against what the fit learned (its frequent itemsets with their
    supports, or its value counts), coded with the fit's codebook."""

    _lower_is_outlying = True

    def decision_function(self, X):
        """Score records against the fit: higher is more outlying.

        The records are coded with the fit's categories and scored with
        what the fit learned, so the fit's own table gets decision_scores_
        back, bit for bit.

        Parameters
        ----------
        X : pandas.DataFrame or array-like of shape (n_records, n_features_in_)
            Records with the fit's columns: a DataFrame when the fit had
            one, a numpy array when it had one.

        Returns
        -------
        scores : numpy.ndarray of float64, shape (n_records,)
        """
        check_is_fitted(self, "labels_")
        table = new_table(X, self._codebook, items=self._itemsets,
                          n_features=self.n_features_in_)
        scores = _core.score(self._method, self._learned, table)
        return -scores if self._lower_is_outlying else scores

    def predict(self, X):
        """Label records 1 when at least as outlying as the least outlying flagged one.

        That is, decision_function(X) >= threshold_. On the fit's own table
        this is labels_ except for records tied with the threshold, which
        the fit may have left unflagged to keep exactly k (ties go to the
        lower index).

        Parameters
        ----------
        X : pandas.DataFrame or array-like of shape (n_records, n_features_in_)
            Records with the fit's columns, as for decision_function.

        Returns
        -------
        labels : numpy.ndarray of int32, shape (n_records,)
        """
        return (self.decision_function(X) >= self.threshold_).astype(np.int32)


class _NamesItemsets:
    """frequent_itemsets of FPOF and Otey: what the fit mined, named with the
    codebook."""

    def frequent_itemsets(self):
        """The frequent itemsets of the fit, with their supports.

        In the order the scores add them (by size, then by the miner's item
        codes). For a DataFrame fit each item is named as a (column,
        category) pair, for a numpy fit it is the item number itself.

        Returns
        -------
        itemsets : list of (tuple, int)
            Each itemset's items, ordered by column (or number), and its
            support, the number of records that contain it.
        """
        check_is_fitted(self, "labels_")
        _, _, _, sizes, supports, items = self._learned
        name = self._item_name()
        itemsets = []
        start = 0
        for size, support in zip(sizes.tolist(), supports.tolist()):
            values = sorted(items[start:start + size].tolist())
            start += size
            itemsets.append((tuple(name(value) for value in values), support))
        return itemsets

    def _item_name(self):
        if self._codebook is None:
            return int
        # Column j's items follow the categories of the columns before it.
        counts = [len(names) for names in self._codebook.categories]
        starts = np.concatenate(([0], np.cumsum(counts)))

        def name(item):
            j = int(np.searchsorted(starts, item, side="left")) - 1
            return (self._codebook.columns[j], self._codebook.categories[j][item - starts[j] - 1])
        return name


class _Transductive:
    """decision_function and predict of greedy and local search, which have
    no score for a record outside the table they flag."""

    def _refuse(self):
        raise NotImplementedError(
            f"{self._title} is transductive: it chooses the records of the table it is "
            f"fitted on whose removal lowers the entropy of the rest, and has no score for "
            f"other records; use fit_predict(X) or labels_")

    def decision_function(self, X):
        """Not available: the method scores no record outside its fit (raises NotImplementedError)."""
        self._refuse()

    def predict(self, X):
        """Not available: the method scores no record outside its fit (raises NotImplementedError)."""
        self._refuse()
