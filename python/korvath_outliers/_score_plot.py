"""plot_scores of the scored estimators: the scores sorted from the most
outlying, the cut after the k flagged records and, given labels, the records
of the outlier class marked; the picture the command-line tool's --plot
draws with gnuplot, here with matplotlib."""

import numpy as np
from sklearn.utils.validation import check_is_fitted

# 800 x 500 pixels at the default 100 dots per inch.
_FIGURE_SIZE = (8.0, 5.0)


def outlying_order(decision_scores):
    """The records from the most outlying, in the order the selection flags
    them: the highest decision score first, ties to the lower record, and a
    NaN record where a pass of the selection reaches it as its first
    unflagged record. So the first k are the k flagged records."""
    scores = np.asarray(decision_scores, dtype=np.float64)
    present = np.flatnonzero(~np.isnan(scores))
    ranked = present[np.argsort(-scores[present], kind="stable")]
    if len(ranked) == len(scores):
        return ranked
    taken = np.zeros(len(scores), dtype=bool)
    order = []
    first = 0
    next_ranked = 0
    while len(order) < len(scores):
        while taken[first]:
            first += 1
        pick = first
        if not np.isnan(scores[first]):
            while taken[ranked[next_ranked]]:
                next_ranked += 1
            pick = ranked[next_ranked]
        taken[pick] = True
        order.append(pick)
    return np.asarray(order, dtype=np.intp)


class _PlotsScores:
    """plot_scores for every estimator; those without scores refuse."""

    def plot_scores(self, y=None, *, outlier_class=None, ax=None, title=None):
        """Draw the scores of the fit, sorted from the most outlying record.

        A line of the method's own scores (``scores_``) in the order the
        records are flagged, a dashed cut after the k flagged ones and,
        with ``y``, the records of the outlier class as dots.

        Parameters
        ----------
        y : array-like of shape (n_records,), optional
            Per record of the fit, its class: with ``outlier_class`` the
            records whose class equals it are marked, without it those whose
            ``y`` is true.
        outlier_class : object, optional
            The class of ``y`` to mark, named in the legend.
        ax : matplotlib.axes.Axes, optional
            Where to draw. Default: a new Figure of 800 x 500 pixels (at 100
            dpi), not shown: save it with ``ax.figure.savefig(path)``.
        title : str, optional
            Default: the method's name and the direction of its scores.

        Returns
        -------
        ax : matplotlib.axes.Axes

        Examples
        --------
        >>> import pandas as pd
        >>> from korvath_outliers import AVF
        >>> X = pd.DataFrame({"colour": ["red", "red", "red", "blue"]})
        >>> ax = AVF(n_outliers=1).fit(X).plot_scores(y=[0, 0, 0, 1])
        >>> ax.figure.get_size_inches().tolist()
        [8.0, 5.0]
        """
        check_is_fitted(self, "labels_")
        if self.scores_ is None:
            raise NotImplementedError(
                f"{self._title} gives no scores to plot, only flags (FPOF, Otey, AVF and "
                f"CompreX have scores)")
        records = len(self.scores_)
        marked = None
        if y is not None:
            classes = np.asarray(y, dtype=object)
            if classes.shape != (records,):
                raise ValueError(f"y must hold one class per record of the fit ({records}), "
                                 f"got shape {classes.shape}")
            marked = (classes == outlier_class) if outlier_class is not None else \
                classes.astype(bool)
            marked = np.asarray(marked, dtype=bool)
        if ax is None:
            from matplotlib.figure import Figure
            ax = Figure(figsize=_FIGURE_SIZE).add_subplot()

        order = outlying_order(self.decision_scores_)
        ranks = np.arange(1, records + 1)
        higher = not getattr(self, "_lower_is_outlying", False)
        ax.plot(ranks, self.scores_[order], color="#4477aa", linewidth=1.5, label="all records")
        if marked is not None:
            chosen = marked[order]
            name = "outlier class" if outlier_class is None else f"class {outlier_class}"
            ax.plot(ranks[chosen], self.scores_[order][chosen], linestyle="none", marker="o",
                    markersize=3, color="#ee6677", label=name)
        cut = self.n_outliers_ + 0.5
        ax.axvline(cut, color="#cc3311", linestyle="--", linewidth=1.2)
        ax.annotate(f"k = {self.n_outliers_}", xy=(cut, 0.94), xycoords=("data", "axes fraction"),
                    xytext=(4, 0), textcoords="offset points", color="#cc3311")
        ax.set_xlim(0.5, records + 0.5)
        ax.set_xlabel("records, from the most outlying")
        ax.set_ylabel(f"{self._title} score")
        direction = "higher" if higher else "lower"
        ax.set_title(title if title is not None else
                     f"{self._title} scores, from the most outlying ({direction} is more "
                     f"outlying)")
        ax.grid(axis="y", color="#dddddd")
        ax.legend(loc="upper right" if higher else "lower right")
        return ax
