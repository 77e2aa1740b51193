#!/usr/bin/env bash
# Runs every fuzz target of a `make fuzz` build: first over its regression cases, then for a
# bounded time from its seed corpus. Usage: fuzz/run.sh <build folder> <seconds per target>.
# New inputs go to a scratch corpus in the build folder; a crash is left in
# <build>/fuzz-artifacts/<name>/ and must be copied into fuzz/regressions/<name>/ once fixed.
set -uo pipefail
build=${1:?build folder}
seconds=${2:-25}
here=$(cd "$(dirname "$0")" && pwd)
status=0
pids=()
names=()
for program in "$build"/fuzz/fuzz_*; do
  [[ -x "$program" ]] || continue
  name=${program##*/fuzz_}
  scratch="$build/fuzz-corpus/$name"
  artifacts="$build/fuzz-artifacts/$name"
  mkdir -p "$scratch" "$artifacts"
  (
    regressions=("$here/regressions/$name"/*)
    if [[ -e "${regressions[0]}" ]]; then
      "$program" "${regressions[@]}" >"$build/fuzz-$name-regressions.log" 2>&1 ||
        { echo "fuzz: $name fails a regression case (log: $build/fuzz-$name-regressions.log)"; exit 1; }
    fi
    "$program" "$scratch" "$here/corpus/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/" -print_final_stats=1 >"$build/fuzz-$name.log" 2>&1 ||
      { echo "fuzz: $name crashed; input in $artifacts (log: $build/fuzz-$name.log)"; exit 1; }
    echo "fuzz: $name ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$name.log" | grep -o '[0-9]*$') runs)"
  ) &
  pids+=($!)
  names+=("$name")
done
((${#pids[@]})) || { echo "fuzz: no targets in $build/fuzz"; exit 1; }
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit $status
