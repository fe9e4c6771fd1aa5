#!/usr/bin/env bash
# The five outlier methods on the 1984 congressional votes through
# korvath-outliers: prints each method's flagged records and how many of them
# are republicans, the rarer class (168 of 435), with the tool's summary.
# examples/demo.m does the same through the MEX files, with equal results.
# usage: examples/demo.sh [TOOL [VOTES.csv]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool=${1:-$root/build/bin/korvath-outliers}
votes=${2:-$root/data/votes.csv}
k=20            # outliers per method
support=0.4     # minimum support for fpof and otey

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Congressional votes 1984: 435 records, 16 votes each; the rare class is"
echo "republican (168 of 435). k = $k, minimum support $support for fpof and otey."
for method in fpof otey avf greedy local-search; do
  options=()
  case $method in fpof | otey) options=(--min-support "$support") ;; esac
  if ! "$tool" "$method" -k "$k" "${options[@]}" --label class --quiet \
      --output "$work/result.csv" "$votes" 2>"$work/summary.txt"; then
    cat "$work/summary.txt" >&2
    exit 2
  fi
  echo
  echo "korvath-outliers $method -k $k${options[*]:+ ${options[*]}} --label class data/votes.csv"
  # Record r is line r + 1 of the data; its class is the last field.
  awk -F, 'NR == FNR { if (FNR > 1 && $2 == 1) flagged[FNR - 1] = 1; next }
           FNR > 1 && ((FNR - 1) in flagged) {
             list = list " " (FNR - 1) ($NF == "republican" ? "*" : "")
           }
           END { print "  flagged records (* = republican):" list }' \
      "$work/result.csv" "$votes"
  sed 's/^/  /' "$work/summary.txt"
done
