#!/usr/bin/env bash
# Runs one Octave test script against the built MEX files, in a fresh
# working folder (run logs land in the current folder), with the process's
# standard output also kept in stdout.txt there so that a script can check
# what the modules wrote to it.
# usage: run_octave_test.sh OCTAVE_CLI MEX_DIR SCRIPT_DIR SCRIPT_NAME WORK_DIR
set -euo pipefail
octave=$1 mexdir=$2 scriptdir=$3 name=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
cd "$work"
export KORVATH_TEST_STDOUT="$work/stdout.txt"
set +e
"$octave" --no-gui --norc --quiet --no-history \
  --eval "addpath('$mexdir'); addpath('$scriptdir'); $name" >"$work/stdout.txt" 2>"$work/stderr.txt"
status=$?
set -e
cat "$work/stdout.txt"
# Octave 7 prints this line at every exit on some machines; it is not ours.
grep -v "ignoring const execution_exception& while preparing to exit" "$work/stderr.txt" >&2 || true
exit $status
