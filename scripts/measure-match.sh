#!/usr/bin/env bash
# Measures the match's frame cost from the headless report: a single-process match on the embedded
# services, and N client processes sharing one snake-arena-server on 127.0.0.1. Prints one JSON line
# per match (the report's figures) and one summary line per mode with the medians over the runs.
#
#   scripts/measure-match.sh [--build DIR] [--runs R] [--seconds S] [--clients N] [--mode both|single|shared]
#
# Every process it starts is bounded by `timeout` and stopped by this script.
set -euo pipefail
. "$(dirname "$0")/lib/processes.sh"

build=build
runs=3
seconds=120
clients=4
mode=both
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --clients) clients="$2"; shift 2 ;;
    --mode) mode="$2"; shift 2 ;;
    *) echo "measure-match: unknown argument $1" >&2; exit 2 ;;
  esac
done
bin="$build/bin"
for program in snake-arena snake-arena-server; do
  [ -x "$bin/$program" ] || { echo "measure-match: $bin/$program was not built" >&2; exit 1; }
done
bin=$(cd "$bin" && pwd)

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then kill -TERM "$server_pid" 2>/dev/null || true; fi
  if [ -z "${KEEP_WORK:-}" ]; then rm -rf "$work"; else echo "measure-match: kept $work" >&2; fi
}
trap cleanup EXIT

limit=$((seconds * 3 + 60))   # the longest any process here may live


refused=0
# usable REPORT: true for a report of a match that got into a room. Any other is refused, because
# an unconnected match runs empty frames and would pull the medians down.
usable() {
  if [ -s "$1" ] && grep -q '"joined":true' "$1"; then return 0; fi
  local why; why=$(sed -n 's/.*"error":"\([^"]*\)".*/\1/p' "$1" 2>/dev/null)
  echo "measure-match: refused $1: ${why:-no report of a joined match}" >&2
  refused=$((refused + 1))
  return 1
}

field() { sed -n "s/.*\"$2\":\([0-9.]*\).*/\1/p" "$1"; }

# median FILE...: the median of the numbers, one a file.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# summarise MODE FILE...: medians of p50, p99, food and resident memory over the reports given.
summarise() {
  local which="$1"; shift
  local p50 p99 food rss
  p50=$(for f in "$@"; do field "$f" frame_ms_p50; done | median)
  p99=$(for f in "$@"; do field "$f" frame_ms_p99; done | median)
  food=$(for f in "$@"; do field "$f" food; done | median)
  rss=$(for f in "$@"; do field "$f" rss_mib; done | median)
  printf '{"mode":"%s","reports":%d,"median_frame_ms_p50":%s,"median_frame_ms_p99":%s,"median_food":%s,"median_rss_mib":%s}\n' \
    "$which" "$#" "$p50" "$p99" "$food" "$rss"
}

single() {
  local reports=()
  for run in $(seq "$runs"); do
    local dir="$work/single-$run"; mkdir -p "$dir"
    timeout "$limit" "$bin/snake-arena" --headless --seconds "$seconds" --seed 3 --autopilot --data-dir "$dir" \
      --report "$dir/report.json" > "$dir/out.log" 2> "$dir/err.log" || echo "measure-match: a single match ended with $?" >&2
    usable "$dir/report.json" || continue
    cat "$dir/report.json"
    reports+=("$dir/report.json")
  done
  if [ "${#reports[@]}" -gt 0 ]; then summarise single "${reports[@]}"; fi
}

shared() {
  local reports=()
  for run in $(seq "$runs"); do
    local dir="$work/shared-$run"; mkdir -p "$dir"
    printf 'server.bind_address = "127.0.0.1"\nrooms.app_id = "measure-match-%d"\n' "$run" > "$dir/server.toml"
    timeout "$limit" "$bin/snake-arena-server" --rooms-port 0 --chat-port 0 --metrics-port -1 \
      --config "$dir/server.toml" > "$dir/server.out" 2> "$dir/server.err" &
    server_pid=$!
    wait_for "$dir/server.out" rooms_port 200
    local port; port=$(sed -n 's/.*"rooms_port":\([0-9]*\).*/\1/p' "$dir/server.out")
    local pids=()
    for c in $(seq "$clients"); do
      local cdir="$dir/c$c"; mkdir -p "$cdir"
      printf '[rooms]\napp_id = "measure-match-%d"\n' "$run" > "$cdir/snake-arena.toml"
      timeout "$limit" "$bin/snake-arena" --headless --seconds "$seconds" --seed $((c + 2)) --autopilot \
        --server "127.0.0.1:$port" --data-dir "$cdir" --report "$cdir/report.json" > "$cdir/out.log" 2> "$cdir/err.log" &
      pids+=($!)
      sleep 0.3   # the first client creates the room and becomes its master
    done
    for pid in "${pids[@]}"; do wait "$pid" || echo "measure-match: a client ended with $?" >&2; done
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
    for c in $(seq "$clients"); do
      usable "$dir/c$c/report.json" || continue
      cat "$dir/c$c/report.json"
      reports+=("$dir/c$c/report.json")
    done
  done
  if [ "${#reports[@]}" -gt 0 ]; then summarise "shared-$clients" "${reports[@]}"; fi
}

if [ "$mode" = both ] || [ "$mode" = single ]; then single; fi
if [ "$mode" = both ] || [ "$mode" = shared ]; then shared; fi
if [ "$refused" -gt 0 ]; then
  echo "measure-match: $refused report(s) refused; the medians above leave them out" >&2
  exit 1
fi
