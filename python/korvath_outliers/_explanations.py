"""explain and plot_explanation of the five classic estimators: why a record
was flagged (or not), in the table's own words.

The explanations are the cores' (the extension's explain, over explain/ in
C++), computed on the table the fit coded and named with the fit's
codebook: a DataFrame's column labels and categories, a numpy array's
column positions and numbers.
"""

import numbers

import numpy as np
import pandas as pd
from sklearn.utils.validation import check_is_fitted

from . import _core


def _record_index(i, records):
    if isinstance(i, (bool, np.bool_)) or not isinstance(i, numbers.Integral):
        raise TypeError(f"i must be a record's position, an integer from 0 to {records - 1}, "
                        f"got {i!r}")
    if not 0 <= int(i) < records:
        raise IndexError(f"i = {int(i)} is out of range: the fit had {records} records "
                         f"(0 to {records - 1})")
    return int(i)


def _number(entry):
    """A numpy table's entry as the number it stands for."""
    if np.isnan(entry):
        return entry
    return int(entry) if entry == np.trunc(entry) else entry


class _Explains:
    """explain(i) and plot_explanation(i), for the estimators whose core
    explains its records."""

    def explain(self, i, limit=5):
        """Why record i got its flag: a small table in the table's own words.

        The columns of the table and its ``attrs`` depend on the method:

        - AVF: each value of the record (``column``, ``value``) with its
          ``count`` and ``share`` in its column, rarest first; ``attrs``
          ``score``, ``rank`` (1 is flagged first), ``count_sum``,
          ``records`` and ``attributes``, with score = count_sum /
          (records x attributes) to the bit.
        - FPOF: the most frequent itemsets the record lacks (``itemset`` of
          (column, value) pairs, ``support``, ``share``); ``attrs``
          ``contained`` (the frequent itemsets it contains),
          ``median_contained`` (the median record's), ``itemsets``, ``score``,
          ``rank``.
        - Otey: its smallest infrequent combinations of values (``itemset``,
          ``size``, ``support``, ``share``), rarest first; ``attrs``
          ``smallest_size``, ``smallest_count``, ``infrequent_by_size`` (as the
          score counts them: C(M, t) less its frequent t-itemsets),
          ``score``, ``rank``.
        - GreedyEntropy, LocalSearchEntropy: per column (``column``,
          ``value``), the drop in bits of the entropy of the unflagged
          records that taking the record out gives (``drop``) and how many
          other unflagged records share its value (``shared_by``), largest
          drop first; ``attrs`` ``with_record``, ``without_record``, ``drop``
          and, for greedy, ``pick`` (1 for its first pick, 0 unpicked).

        Every ``attrs`` also has ``record`` and ``flagged``. A missing value
        is None.

        Parameters
        ----------
        i : int
            The record's position in the fitted table, from 0 (as in labels_).
        limit : int, default 5
            At most this many itemsets listed (FPOF, Otey).

        Returns
        -------
        explanation : pandas.DataFrame
        """
        check_is_fitted(self, "labels_")
        i = _record_index(i, len(self.labels_))
        if isinstance(limit, (bool, np.bool_)) or not isinstance(limit, numbers.Integral) \
                or limit < 0:
            raise ValueError(f"limit must be a whole number of 0 or more, got {limit!r}")
        scores = self.scores_ if self._method in ("avf", "fpof", "otey") else None
        picks = getattr(self, "picks_", None) if self._method == "greedy" else None
        learned = self._learned if self._method in ("fpof", "otey") else None
        e = _core.explain(self._method, self._fit_table, self.labels_, scores, picks, learned,
                          [i], int(limit))[0]
        records = len(self.labels_)
        attrs = {"record": i, "flagged": bool(self.labels_[i])}
        if self._method == "avf":
            frame = self._value_frame(e)
            attrs.update({key: e[key] for key in ("score", "rank", "count_sum", "records",
                                                   "attributes")})
        elif self._method == "fpof":
            frame = self._itemset_frame(e["lacked"], records)
            attrs.update({key: e[key] for key in ("contained", "median_contained", "itemsets",
                                                   "score", "rank")})
        elif self._method == "otey":
            frame = self._itemset_frame(e["subsets"], records)
            frame.insert(1, "size", [len(itemset) for itemset in frame["itemset"]])
            attrs.update({key: e[key] for key in ("smallest_size", "smallest_count",
                                                   "infrequent_by_size", "enumerated", "score",
                                                   "rank")})
        else:
            frame = pd.DataFrame({
                "column": [self._column_name(j) for j in e["columns"]],
                "value": [self._code_name(j, entry) for j, entry in zip(e["columns"], e["entries"])],
                "shared_by": np.asarray(e["shared_by"], dtype=np.int64),
                "drop": np.asarray(e["drops"], dtype=np.float64),
            })
            attrs.update({key: e[key] for key in ("with_record", "without_record", "drop")})
            if self._method == "greedy":
                attrs["pick"] = e["pick"]
        frame.attrs.update(attrs)
        return frame

    def plot_explanation(self, i, ax=None):
        """A bar chart of record i's values by rarity: each value's share of
        the records holding it in its column, the rarest on top.

        Parameters
        ----------
        i : int
            The record's position in the fitted table, from 0.
        ax : matplotlib.axes.Axes, optional
            Where to draw (default: a new figure's axes).

        Returns
        -------
        ax : matplotlib.axes.Axes
        """
        check_is_fitted(self, "labels_")
        i = _record_index(i, len(self.labels_))
        import matplotlib.pyplot as plt

        e = _core.explain("values", self._fit_table, self.labels_, None, None, None, [i], 0)[0]
        frame = self._value_frame(e)
        if ax is None:
            _, ax = plt.subplots()
        labels = [f"{column} = {'(missing)' if value is None else value}"
                  for column, value in zip(frame["column"], frame["value"])]
        positions = np.arange(len(frame))
        ax.barh(positions, frame["share"], color="tab:orange")
        ax.set_yticks(positions, labels)
        ax.invert_yaxis()
        ax.set_xlim(0, 1)
        ax.set_xlabel("share of the records holding the value in its column")
        ax.set_title(f"{self._title}: record {i} "
                     f"({'flagged' if self.labels_[i] else 'not flagged'}), its values by rarity")
        ax.figure.tight_layout()
        return ax

    def _value_frame(self, e):
        columns = e["columns"]
        counts = np.asarray(e["counts"], dtype=np.int64)
        return pd.DataFrame({
            "column": [self._column_name(j) for j in columns],
            "value": [self._code_name(j, entry) for j, entry in zip(columns, e["entries"])],
            "count": counts,
            "share": counts / e["records"],
        })

    def _itemset_frame(self, itemsets, records):
        name = self._item_name()
        return pd.DataFrame({
            "itemset": [tuple(name(item) for item in items) for items, _ in itemsets],
            "support": np.asarray([support for _, support in itemsets], dtype=np.int64),
            "share": np.asarray([support / records for _, support in itemsets], dtype=np.float64),
        })

    def _column_name(self, j):
        return j if self._codebook is None else self._codebook.columns[j]

    def _code_name(self, j, entry):
        """What the entry at column j of the fitted table stands for."""
        if self._codebook is None:
            return _number(entry)
        if self._itemsets:
            return None if entry <= 0 else self._item_name()(int(entry))[1]
        categories = self._codebook.categories[j]
        if categories is None:  # an integer column read as it is
            return _number(entry)
        code = int(entry)
        return categories[code - 1] if 1 <= code <= len(categories) else None

    def _item_name(self):
        # FPOF and Otey have _NamesItemsets'; the entropy methods never ask.
        return super()._item_name()
