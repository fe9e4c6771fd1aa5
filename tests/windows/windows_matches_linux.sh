#!/bin/sh
# The Windows build against the Linux build on the bundled tables: for each
# table and method, korvath-outliers.exe (under Wine) writes the same bytes
# as the Linux korvath-outliers, lines ending in "\n" on both, and the
# .mexw64 module, loaded by mex_module_driver.exe over the stand-in host
# DLLs, gives the same flags and score bits on the matrix the Linux tool
# hands its modules (--write-matrix).
#   windows_matches_linux.sh WINE_RUN PREFIX LINUX_TOOL WINDOWS_TOOL DRIVER MEX_DIR SOURCE_DIR WORK
set -eu
wine_run=$1 prefix=$2 linux=$3 windows=$4 driver=$5 mex=$6 source=$7 work=$8
rm -rf "$work"
mkdir -p "$work"
cd "$work"
failures=0

# TABLE LABEL METHOD MODULE NLHS MEX-ARGS... (MODULE "-": no MEX file has the method)
check() {
  table=$1 label=$2 method=$3 module=$4 nlhs=$5
  shift 5
  name=$(basename "$table" .csv)-$method
  options="-k 20"
  case $method in fpof|otey) options="-s 0.4 -k 20" ;; esac
  # shellcheck disable=SC2086
  "$linux" "$method" $options -q --label "$label" --write-matrix "$name.matrix" \
    -o "$name.linux" "$source/$table" 2>/dev/null
  # shellcheck disable=SC2086
  "$wine_run" "$prefix" "$windows" "$method" $options -q --label "$label" \
    -o "$name.windows" "Z:$source/$table" 2>"$name.err" || true
  if ! cmp -s "$name.linux" "$name.windows"; then
    echo "korvath-outliers.exe $method on $table: not the Linux tool's bytes"
    head -3 "$name.err" "$name.windows" 2>/dev/null || true
    failures=$((failures + 1))
  fi
  [ "$module" = - ] && return 0
  if ! "$wine_run" "$prefix" "$driver" "Z:$mex/$module.mexw64" "Z:$work/$name.matrix" \
         "Z:$work/$name.module" "$nlhs" "$@" >/dev/null 2>"$name.module-err"; then
    echo "$module.mexw64 ($method) on $table failed:"
    cat "$name.module-err"
    failures=$((failures + 1))
  elif ! cmp -s "$name.linux" "$name.module"; then
    echo "$module.mexw64 ($method) on $table: not the Linux tool's flags and scores"
    failures=$((failures + 1))
  fi
}

for table in data/votes.csv bench/data/breast-cancer-wisconsin.csv; do
  check $table class fpof Korvath 3 0.4 20 1 0
  check $table class otey Korvath 3 0.4 20 2 0
  check $table class avf Selbrin 3 20 3 0
  check $table class greedy Selbrin 1 20 2 0
  check $table class local-search Selbrin 1 20 1 0
  check $table class comprex - 1
done
if [ "$failures" -ne 0 ]; then
  echo "$failures differences"
  exit 1
fi
echo "the Windows tool and modules match the Linux tool on every table and method"
