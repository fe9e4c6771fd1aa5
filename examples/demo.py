#!/usr/bin/env python3
"""The five outlier methods on the 1984 congressional votes through the
Python package korvath_outliers: prints each method's flagged records, how
many of them are republicans, the rarer class (168 of 435), and the ROC AUC
of the scores. The numbers equal those of examples/demo.sh (the
command-line tool) and examples/demo.m (the MEX files).

usage, after building (tools/build), with Debian's interpreter:
    PYTHONPATH=build/python /usr/bin/python3 examples/demo.py [VOTES.csv]
"""

import sys
from pathlib import Path

import pandas as pd
from sklearn.metrics import roc_auc_score

import korvath_outliers as ko

K = 20             # outliers per method
MIN_SUPPORT = 0.4  # for FPOF and Otey


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parents[1] / "data" / "votes.csv"
    # Every value a category, an empty field missing: as the tool reads CSV.
    votes = pd.read_csv(path, dtype=str, keep_default_na=False)
    X = votes.drop(columns="class")
    rare = (votes["class"] == "republican").to_numpy()
    print(f"Congressional votes 1984: {X.shape[0]} records, {X.shape[1]} votes each; the rare "
          f"class is\nrepublican ({rare.sum()} of {len(rare)}). k = {K}, minimum support "
          f"{MIN_SUPPORT} for FPOF and Otey.")
    methods = [
        ko.FPOF(min_support=MIN_SUPPORT, n_outliers=K),
        ko.Otey(min_support=MIN_SUPPORT, n_outliers=K),
        ko.AVF(n_outliers=K),
        ko.GreedyEntropy(n_outliers=K),
        ko.LocalSearchEntropy(n_outliers=K),
    ]
    for estimator in methods:
        flagged = estimator.fit(X).labels_ == 1
        records = " ".join(f"{r + 1}{'*' if rare[r] else ''}" for r in flagged.nonzero()[0])
        print(f"\n{estimator!r}")
        print(f"  flagged records (* = republican): {records}")
        print(f"  flagged in the outlier class: {rare[flagged].sum()} of {flagged.sum()}")
        if estimator.scores_ is not None:
            # decision_scores_: higher is more outlying, whatever the method.
            auc = roc_auc_score(rare, estimator.decision_scores_)
            print(f"  ROC AUC of the scores: {auc:.4f}")


if __name__ == "__main__":
    main()
