#!/usr/bin/env bash
# How the rooms service scales over its shards on this machine: for 1, 2 and 4 shards (each pinned to
# its own core) and for the bare echo server (one core), the most clients that stream at p99 <= 5 ms,
# found by growing the load and then halving the step. The load generator runs on the other cores and
# spreads whole rooms over the shards (--servers). Loopback only; every process is bounded by
# `timeout` and stopped by this script. Prints one JSON line per probe, then the table.
#
#   scripts/measure-shards.sh [--build DIR] [--seconds S] [--start N] [--limit-ms MS] [--shards "1 2 4"]
#                             [--send-interval-us US] [--at N]
# --at N probes every target once at N clients instead of searching (side-by-side figures);
# --send-interval-us sets the shards' rooms.send_interval_us (0: what they relay leaves at every pass).
set -euo pipefail

build=build
seconds=6
start=1000
limit_ms=5
shard_counts="1 2 4"
send_interval=""
at=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --start) start="$2"; shift 2 ;;
    --limit-ms) limit_ms="$2"; shift 2 ;;
    --shards) shard_counts="$2"; shift 2 ;;
    --send-interval-us) send_interval="$2"; shift 2 ;;
    --at) at="$2"; shift 2 ;;
    *) echo "measure-shards: unknown argument $1" >&2; exit 2 ;;
  esac
done
bin="$build/bin"
for program in snake-arena-server snake-arena-echo snake-arena-loadgen; do
  [ -x "$bin/$program" ] || { echo "measure-shards: $bin/$program was not built" >&2; exit 1; }
done
cores=$(nproc)
max_shards=0
for n in $shard_counts; do [ "$n" -gt "$max_shards" ] && max_shards=$n; done
[ "$cores" -gt $((max_shards + 1)) ] || { echo "measure-shards: needs more than $((max_shards + 1)) cores" >&2; exit 1; }
# The servers on cores 0..N-1, the load generator on the rest.
loadgen_cores="$max_shards-$((cores - 1))"
loadgen_threads=$(( cores - max_shards > 16 ? 16 : cores - max_shards ))

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then kill -TERM "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() {
  local file="$1" pattern="$2" tries="$3"
  for _ in $(seq "$tries"); do
    if grep -q "$pattern" "$file" 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  echo "measure-shards: gave up waiting for '$pattern' in $file" >&2
  return 1
}

# start_server SHARDS|echo: sets server_pid and servers (the load generator's --servers list).
start_server() {
  : > "$work/server.out"
  local limit=$((seconds + 200))
  if [ "$1" = echo ]; then
    timeout "$limit" taskset -c 0 "$bin/snake-arena-echo" --port 0 --group-size 4 --max-seconds "$limit" \
      > "$work/server.out" 2> "$work/server.err" &
    server_pid=$!
    wait_for "$work/server.out" echo_port 200
    servers="127.0.0.1:$(sed -n 's/.*"echo_port":\([0-9]*\).*/\1/p' "$work/server.out")"
    return
  fi
  # Every simulated player comes from 127.0.0.1, so that one address gets the budgets of a crowd.
  printf 'server.bind_address = "127.0.0.1"\nrooms.app_id = "loadgen-measure"\nrooms.max_connections_per_address = 4095\nrooms.address_joins_per_second = 5000\nrooms.address_rooms_per_minute = 60000\nrooms.address_connects_per_second = 5000\nrooms.address_bytes_in_per_second = 268435456\n' > "$work/settings.toml"
  [ -n "$send_interval" ] && echo "rooms.send_interval_us = $send_interval" >> "$work/settings.toml"
  local pins; pins=$(seq -s, 0 $(($1 - 1)))
  timeout "$limit" "$bin/snake-arena-server" --config "$work/settings.toml" --rooms-port 0 --chat-port 0 \
    --metrics-port -1 --workers "$1" --pin-cores "$pins" > "$work/server.out" 2> "$work/server.err" &
  server_pid=$!
  wait_for "$work/server.out" shard_ports 200
  servers=$(sed -n 's/.*"shard_ports":\[\([0-9,]*\)\].*/\1/p' "$work/server.out" | tr ',' '\n' | sed 's/^/127.0.0.1:/' | paste -sd,)
}

stop_server() {
  kill -TERM "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}

# probe WHAT CLIENTS: 0 when every client streamed at p99 within the limit; prints the JSON line.
probe() {
  local what="$1" clients="$2"
  start_server "$what"
  local extra=(--app-id loadgen-measure)
  [ "$what" = echo ] && extra=(--echo)
  local line
  line=$(timeout $((seconds + clients / 50 + 60)) taskset -c "$loadgen_cores" "$bin/snake-arena-loadgen" \
    --servers "$servers" --clients "$clients" --room-size 4 --seconds "$seconds" --rate 20 --threads "$loadgen_threads" \
    --connect-rate 4000 "${extra[@]}" 2> "$work/loadgen.err" | tail -n 1) || true
  stop_server
  local p99 ready
  p99=$(sed -n 's/.*"latency_ms_p99":\([0-9.]*\).*/\1/p' <<< "$line")
  ready=$(sed -n 's/.*"ready":\([0-9]*\).*/\1/p' <<< "$line")
  echo "{\"target\":\"$what\",\"clients\":$clients,\"ready\":${ready:-0},\"p99_ms\":${p99:-null}}" >&2
  [ -n "$p99" ] && [ "${ready:-0}" -eq "$clients" ] && awk -v p="$p99" -v l="$limit_ms" 'BEGIN { exit !(p <= l) }'
}

# most WHAT: the most clients within the limit (grow by half until it fails, then halve the step).
most() {
  local what="$1" good=0 n=$start step
  while [ "$n" -le 16000 ] && probe "$what" "$n"; do good=$n; n=$(( n * 3 / 2 / 4 * 4 )); done
  step=$(( (n - good) / 2 / 4 * 4 ))
  [ "$good" -eq 0 ] && { n=$((start / 2)); while [ "$n" -ge 100 ] && ! probe "$what" "$n"; do n=$((n / 2)); done; good=$n; step=$((n / 2 / 4 * 4)); }
  while [ "$step" -ge 200 ]; do
    if probe "$what" $((good + step)); then good=$((good + step)); fi
    step=$(( step / 2 / 4 * 4 ))
  done
  echo "$good"
}

if [ "$at" -gt 0 ]; then
  for n in $shard_counts echo; do probe "$n" "$at" || true; done
  exit 0
fi

declare -A best
for n in $shard_counts; do best[$n]=$(most "$n"); done
echo_best=$(most echo)

echo "| target | clients at p99 <= ${limit_ms} ms |"
echo "|---|---|"
for n in $shard_counts; do echo "| $n shard(s), one core each | ${best[$n]} |"; done
echo "| bare echo server, one core | $echo_best |"
one=${best[1]:-0}
four=${best[4]:-0}
awk -v one="$one" -v four="$four" -v echo_best="$echo_best" 'BEGIN {
  printf "{\"efficiency_4_shards\":%.2f,\"one_shard_to_echo\":%.2f}\n", (one > 0 ? four / (4 * one) : 0), (echo_best > 0 ? one / echo_best : 0)
}'
