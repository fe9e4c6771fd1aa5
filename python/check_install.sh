#!/usr/bin/env bash
# Installs the package from the source tree with pip, offline, into a
# scratch folder, and runs AVF on the votes from the installed copy alone.
# usage: python/check_install.sh PYTHON SOURCE_DIR
set -euo pipefail
python=$1
source=$2
target=$(mktemp -d)
trap 'rm -rf "$target"' EXIT
cd "$source"
"$python" -m pip install --quiet --no-build-isolation --no-deps --no-cache-dir \
  --target "$target" . 2>&1 | grep -v "Running pip as the 'root' user" || true
cd "$target"
PYTHONPATH="$target" "$python" - "$source/data/votes.csv" <<'PYTHON'
import sys
import pandas as pd
import korvath_outliers as ko
import korvath_outliers.distributed  # noqa: F401  (installed beside it)
votes = pd.read_csv(sys.argv[1], dtype=str, keep_default_na=False)
avf = ko.AVF(n_outliers=20).fit(votes.drop(columns="class"))
flagged = votes["class"][avf.labels_ == 1]
print(f"installed at {ko.__file__}: AVF flags {int((flagged == 'republican').sum())} "
      f"republicans among 20")
PYTHON
