#!/usr/bin/env bash
# cmake --install of this build into a fresh prefix: exactly the expected
# files land there, the installed tool reports the project's version, and
# (with Octave) help and calls of the installed MEX files work from that
# folder alone (matlab/tests/help_prints_usage.m).
# usage: installs_into_prefix.sh BUILD_DIR WORK_DIR VERSION OCTAVE_CLI|- SOURCE_DIR FILE...
#   FILE: the expected files, relative to the prefix.
set -euo pipefail
build=$1 work=$2 version=$3 octave=$4 source=$5
shift 5
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

expected=$(printf '%s\n' "$@" | sort)
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [ "$installed" != "$expected" ]; then
  echo "cmake --install put into the prefix:" >&2
  diff <(echo "$expected") <(echo "$installed") >&2 || true
  exit 1
fi

for file in "$@"; do
  case $file in
    */korvath-outliers)
      test -x "$prefix/$file"
      got=$("$prefix/$file" --version)
      if [ "$got" != "korvath-outliers $version" ]; then
        echo "the installed tool says \"$got\", not korvath-outliers $version" >&2
        exit 1
      fi ;;
    */Korvath.mex)
      if [ "$octave" != - ]; then
        "$source/tests/octave/run_octave_test.sh" "$octave" "$(dirname "$prefix/$file")" \
          "$source/matlab/tests" help_prints_usage "$work/octave"
      fi ;;
  esac
done
echo "installed: $(echo "$installed" | tr '\n' ' ')"
