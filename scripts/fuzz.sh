#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each, seeded from the files in tests/data (corpora included).
# Crashes and hangs land in build/fuzz/findings/; copy each into tests/data/regress/.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-60}
root=$(pwd)
findings="$build/findings"
mkdir -p "$findings"
status=0
while read -r fuzzer extensions; do
  [ -n "$fuzzer" ] || continue
  corpus="$build/corpus/$fuzzer"
  mkdir -p "$corpus"
  for ext in $extensions; do
    find "$root/tests/data" -type f -iname "*.$ext" -exec cp -n {} "$corpus/" \; 2>/dev/null || true
  done
  echo "== $fuzzer ($seconds s)"
  if ! "$build/fuzz/$fuzzer" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$findings/$fuzzer-" -print_final_stats=1 2>"$build/$fuzzer.log"; then
    echo "   FAILED: see $build/$fuzzer.log and $findings"
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$build/$fuzzer.log" || true
  fi
done < "$build/fuzzers.txt"
exit $status
