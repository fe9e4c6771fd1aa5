#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time, side by side, on a scratch
# copy of its seed corpus (the seeds in the tree stay as they are). Any
# finding (crash, leak, sanitizer report, timeout, out-of-memory) fails the
# run; its input is kept in the findings folder.
# usage: fuzz/run_fuzzers.sh BUILD_DIR [SECONDS] [FINDINGS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-60}
findings=${3:-$build/fuzz-findings}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvath-fuzzing-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$findings"

pids=()
targets=(korvath selbrin)
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target/corpus" "$scratch/$target/tmp"
  cp fuzz/corpus/"$target"/* "$scratch/$target/corpus/"
  # Dense item tables are sized by the largest item value, which the
  # palette puts just below 2^31: hence the raised memory limit.
  TMPDIR="$scratch/$target/tmp" "$build/fuzz/${target}_fuzzer" \
    -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$findings/$target-" "$scratch/$target/corpus" \
    >"$scratch/$target/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$target/log")
    echo "fuzz $target: ${runs:-?} executions in ${seconds} s, no finding"
  else
    failed=1
    echo "fuzz $target: FINDING (input kept in $findings)"
    grep -v '^#' "$scratch/$target/log" | tail -40
  fi
done
exit $failed
