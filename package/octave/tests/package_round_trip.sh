#!/usr/bin/env bash
# The Octave package as a user gets it: tools/package makes the tarball, then
# octave-cli installs it into a prefix of its own, checks it against the
# CMake build's MEX files and uninstalls it (package_round_trip.m).
# Everything written stays in WORK_DIR: the prefix, the package lists, HOME
# and the temporary folder all point there.
# usage: package_round_trip.sh SOURCE_DIR MEX_DIR OCTAVE_CLI VERSION WORK_DIR
set -euo pipefail
source=$1 mexdir=$2 octave=$3 version=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/home" "$work/tmp" "$work/run"

"$source/tools/package" "$work/dist"
tarball=$work/dist/korvath-$version.tar.gz
if [ ! -f "$tarball" ]; then
  echo "tools/package made no $tarball:" >&2
  ls -l "$work/dist" >&2
  exit 1
fi

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache TMPDIR=$work/tmp
# pkg runs make with as many jobs as nproc reports, and nproc honours this:
# the package's sources compile two at a time.
export OMP_NUM_THREADS=${KORVATH_PACKAGE_JOBS:-2}
cd "$work/run"
set +e
"$octave" --no-gui --norc --quiet --no-history \
  --eval "addpath('$here'); package_round_trip('$tarball', '$mexdir', '$source', '$version')" \
  >"$work/stdout.txt" 2>"$work/stderr.txt"
status=$?
set -e
cat "$work/stdout.txt"
# Octave 7 prints this line at every exit on some machines; it is not ours.
grep -v "ignoring const execution_exception& while preparing to exit" "$work/stderr.txt" >&2 || true
if [ $status -eq 0 ] && [ -n "$(ls -A "$work/tmp")" ]; then
  echo "left in the temporary folder: $(ls -A "$work/tmp")" >&2
  status=1
fi
exit $status
