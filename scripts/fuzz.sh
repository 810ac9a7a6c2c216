#!/usr/bin/env bash
# Runs every fuzz target for a while and prints its executions: scripts/fuzz.sh [seconds] [parallel]
# (default 60 s each, 4 at a time). Builds the clang fuzz tree first (as `make test` does), works on
# a temporary copy of the seeds in fuzz/corpus/, and stops by itself. Exit status 1 when a target
# found a fault; its reproducer is named in the output.
set -euo pipefail
seconds="${1:-60}"
parallel="${2:-4}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}/fuzz-build"
clang="$(command -v clang++ || true)"
[[ -n "$clang" ]] || { echo "fuzz: clang++ is not installed" >&2; exit 2; }
cmake -DSA_CLANGXX="$clang" -DSA_SOURCE_DIR="$root" -DSA_FUZZ_BUILD="$build" -P "$root/cmake/FuzzBuild.cmake" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run_one() {  # target path
  local target name
  target="$1"
  name="$(basename "$target")"
  mkdir -p "$work/$name"
  if timeout $((seconds + 120)) "$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
       -artifact_prefix="$work/$name-" "$work/$name" "$root/fuzz/corpus/$name" >"$work/$name.log" 2>&1; then
    echo "$name ok $(grep -Eo '^Done [0-9]+ runs in [0-9]+ second' "$work/$name.log" | awk '{print $2, $5}')"
  else
    mkdir -p "$root/build/fuzz-findings"
    cp "$work/$name.log" "$root/build/fuzz-findings/" 2>/dev/null || true
    cp "$work/$name"-* "$root/build/fuzz-findings/" 2>/dev/null || true
    echo "$name FAILED (log and reproducer in build/fuzz-findings/)"
  fi
}
export -f run_one
export seconds work root
results="$(ls "$build"/*_fuzz | xargs -P "$parallel" -I{} bash -c 'run_one {}' | sort)"
printf '%-24s %-7s %12s %9s %10s\n' target result executions seconds exec/s
status=0
while read -r name result runs secs rest; do
  if [[ "$result" == ok ]]; then
    printf '%-24s %-7s %12s %9s %10s\n' "$name" ok "$runs" "$secs" $((runs / (secs > 0 ? secs : 1)))
  else
    printf '%-24s %s %s %s %s\n' "$name" "$result" "$runs" "$secs" "$rest"
    status=1
  fi
done <<<"$results"
exit $status
