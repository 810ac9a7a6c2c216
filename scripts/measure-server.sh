#!/usr/bin/env bash
# Measures the rooms service (snake-arena-server) and the bare echo server (snake-arena-echo) under
# the same load from snake-arena-loadgen, on 127.0.0.1 only, and prints one JSON line per server:
# the load generator's figures, the server's resident memory per connected client and its CPU time
# per 1,000 clients while the clients stream, then the rooms/echo CPU ratio.
#
#   scripts/measure-server.sh [--build DIR] [--clients N] [--seconds S] [--rate HZ] [--mode both|rooms|echo]
#
# Every process it starts is bounded by `timeout` and stopped by this script.
set -euo pipefail
. "$(dirname "$0")/lib/processes.sh"

build=build
clients=2000
seconds=60
rate=20
mode=both
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --clients) clients="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --rate) rate="$2"; shift 2 ;;
    --mode) mode="$2"; shift 2 ;;
    *) echo "measure-server: unknown argument $1" >&2; exit 2 ;;
  esac
done
bin="$build/bin"
for program in snake-arena-server snake-arena-echo snake-arena-loadgen; do
  [ -x "$bin/$program" ] || { echo "measure-server: $bin/$program was not built" >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then kill -TERM "$server_pid" 2>/dev/null || true; fi
  if [ -z "${KEEP_WORK:-}" ]; then rm -rf "$work"; else echo "measure-server: kept $work" >&2; fi
}
trap cleanup EXIT

ticks=$(getconf CLK_TCK)
limit=$((seconds + clients / 50 + 60))   # the longest any process here may live

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# utime + stime in clock ticks (fields 14 and 15; the name in field 2 has no spaces here).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Waits (bounded) until a file holds a line matching a pattern.

# The program `timeout` started (its only child), for reading its /proc figures.

# start_server rooms|echo: sets server_pid (the timeout wrapper), proc_pid (the server) and port.
start_server() {
  : > "$work/server.out"
  if [ "$1" = rooms ]; then
    # Every simulated player comes from 127.0.0.1, so that one address gets the budgets of a crowd.
    printf 'server.bind_address = "127.0.0.1"\nrooms.app_id = "loadgen-measure"\nrooms.max_connections_per_address = 4095\nrooms.address_joins_per_second = 5000\nrooms.address_rooms_per_minute = 60000\nrooms.address_connects_per_second = 5000\nrooms.address_bytes_in_per_second = 268435456\n' > "$work/settings.toml"
    timeout "$limit" "$bin/snake-arena-server" --config "$work/settings.toml" --rooms-port 0 --chat-port 0 \
      --metrics-port -1 > "$work/server.out" 2> "$work/server.err" &
    server_pid=$!
    wait_for "$work/server.out" rooms_port 200
    port=$(sed -n 's/.*"rooms_port":\([0-9]*\).*/\1/p' "$work/server.out")
    proc_pid=$(child_of "$server_pid")
  else
    timeout "$limit" "$bin/snake-arena-echo" --port 0 --group-size 4 --max-seconds "$limit" \
      > "$work/server.out" 2> "$work/server.err" &
    server_pid=$!
    wait_for "$work/server.out" echo_port 200
    port=$(sed -n 's/.*"echo_port":\([0-9]*\).*/\1/p' "$work/server.out")
    proc_pid=$(child_of "$server_pid")
  fi
}

stop_server() {
  kill -TERM "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}

# measure rooms|echo: prints one JSON line; sets last_cpu_per_1000.
measure() {
  local which="$1"
  start_server "$which"
  sleep 1
  local rss_before; rss_before=$(rss_kib "$proc_pid")
  local extra=(--app-id loadgen-measure)
  [ "$which" = echo ] && extra=(--echo)
  : > "$work/loadgen.err"
  timeout "$limit" "$bin/snake-arena-loadgen" --server "127.0.0.1:$port" --clients "$clients" --room-size 4 \
    --seconds "$seconds" --rate "$rate" "${extra[@]}" > "$work/loadgen.out" 2> "$work/loadgen.err" &
  local loadgen_pid=$!
  wait_for "$work/loadgen.err" "\[loadgen\] streaming" $(( (clients / 50 + 40) * 20 ))
  local rss_loaded; rss_loaded=$(rss_kib "$proc_pid")
  local cpu0; cpu0=$(cpu_ticks "$proc_pid")
  local t0; t0=$(date +%s.%N)
  wait_for "$work/loadgen.err" "\[loadgen\] streamed" $(( (seconds + 10) * 20 ))
  local cpu1; cpu1=$(cpu_ticks "$proc_pid")
  local t1; t1=$(date +%s.%N)
  local rss_end; rss_end=$(rss_kib "$proc_pid")
  wait "$loadgen_pid" || true
  stop_server
  local line; line=$(tail -n 1 "$work/loadgen.out")
  local ready; ready=$(sed -n 's/.*"ready":\([0-9]*\).*/\1/p' <<< "$line")
  [ -n "$ready" ] && [ "$ready" -gt 0 ] || { echo "measure-server: no clients were ready: $line" >&2; ready=1; }
  awk -v which="$which" -v ready="$ready" -v before="$rss_before" -v loaded="$rss_loaded" -v ending="$rss_end" \
      -v c0="$cpu0" -v c1="$cpu1" -v t0="$t0" -v t1="$t1" -v ticks="$ticks" -v line="$line" 'BEGIN {
    wall = t1 - t0; cpu = (c1 - c0) / ticks
    per1000 = cpu / wall / (ready / 1000)
    printf "{\"server\":\"%s\",\"ready\":%d,\"rss_kib_before\":%d,\"rss_kib_connected\":%d,\"rss_kib_end\":%d,", which, ready, before, loaded, ending
    printf "\"rss_kib_per_client\":%.2f,\"cpu_s\":%.2f,\"wall_s\":%.2f,\"cpu_cores_per_1000_clients\":%.4f,\"loadgen\":%s}\n", (loaded - before) / ready, cpu, wall, per1000, line
  }' | tee "$work/$which.json"
}

rooms_cpu=""; echo_cpu=""
if [ "$mode" = both ] || [ "$mode" = rooms ]; then
  measure rooms
  rooms_cpu=$(sed -n 's/.*"cpu_cores_per_1000_clients":\([0-9.]*\).*/\1/p' "$work/rooms.json")
fi
if [ "$mode" = both ] || [ "$mode" = echo ]; then
  measure echo
  echo_cpu=$(sed -n 's/.*"cpu_cores_per_1000_clients":\([0-9.]*\).*/\1/p' "$work/echo.json")
fi
if [ -n "$rooms_cpu" ] && [ -n "$echo_cpu" ]; then
  awk -v r="$rooms_cpu" -v e="$echo_cpu" 'BEGIN { printf "{\"cpu_ratio_rooms_to_echo\":%.2f}\n", (e > 0 ? r / e : 0) }'
fi
