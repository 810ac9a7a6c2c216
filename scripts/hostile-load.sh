#!/usr/bin/env bash
# Attacks a real snake-arena-server from one loopback address (127.0.0.2, our own snake-arena-attack)
# while an honest load (snake-arena-loadgen, 127.0.0.1, in rooms of their own) plays, and prints for
# the quiet run and each attack: the honest p99 latency, the server's peak RSS under attack, and how
# long its RSS took to fall back under 64 MiB after the attacker left. Loopback only; every process
# is bounded by `timeout` and stopped by this script.
#
#   scripts/hostile-load.sh [--build DIR] [--clients N] [--seconds S] [--attacks "a b ..."]
set -euo pipefail
. "$(dirname "$0")/lib/processes.sh"

build=build
clients=200
seconds=10
attacks="cache-churn connections room-churn slow-reader orphans chat-churn chat-nonreaders slow-http"
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --clients) clients="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --attacks) attacks="$2"; shift 2 ;;
    *) echo "hostile-load: unknown argument $1" >&2; exit 2 ;;
  esac
done
bin="$build/bin"
for program in snake-arena-server snake-arena-loadgen snake-arena-attack; do
  [ -x "$bin/$program" ] || { echo "hostile-load: $bin/$program was not built" >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then kill -TERM "$server_pid" 2>/dev/null || true; fi
  if [ -z "${KEEP_WORK:-}" ]; then rm -rf "$work"; else echo "hostile-load: kept $work" >&2; fi
}
trap cleanup EXIT

count=$(wc -w <<< "$attacks")
limit=$(( (seconds * 2 + 60) * (count + 1) + 60 ))   # the longest the server may live
rss_mib() { awk '/^VmRSS:/ { printf "%d\n", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo -1; }


printf 'server.bind_address = "127.0.0.1"\nrooms.app_id = "hostile-load"\n' > "$work/settings.toml"
timeout "$limit" "$bin/snake-arena-server" --config "$work/settings.toml" --rooms-port 0 --chat-port 0 \
  --metrics-port 0 > "$work/server.out" 2> "$work/server.err" &
server_pid=$!
wait_for "$work/server.out" rooms_port 200
rooms_port=$(sed -n 's/.*"rooms_port":\([0-9]*\).*/\1/p' "$work/server.out")
chat_port=$(sed -n 's/.*"chat_port":\([0-9]*\).*/\1/p' "$work/server.out")
metrics_port=$(sed -n 's/.*"metrics_port":\([0-9]*\).*/\1/p' "$work/server.out")
proc_pid=$(child_of "$server_pid")

# honest: runs the honest load once; prints its p99 and its error count.
honest() {
  timeout $((seconds + 60)) "$bin/snake-arena-loadgen" --server "127.0.0.1:$rooms_port" --app-id hostile-load \
    --clients "$clients" --room-size 4 --seconds "$seconds" --version honest > "$work/honest.out" 2> "$work/honest.err" || true
  local line; line=$(tail -n 1 "$work/honest.out")
  local p99; p99=$(sed -n 's/.*"latency_ms_p99":\([0-9.]*\).*/\1/p' <<< "$line")
  local errors; errors=$(sed -n 's/.*"errors":\([0-9]*\).*/\1/p' <<< "$line")
  echo "${p99:-nan} ${errors:-nan}"
}
# healthz: the time in ms /healthz takes to answer (or "fail").
healthz() {
  curl -s -o /dev/null -m 5 -w '%{time_total}' "http://127.0.0.1:$metrics_port/healthz" 2>/dev/null \
    | awk '{ printf "%.1f", $1 * 1000 }' || echo fail
}

printf '%-16s %10s %7s %8s %14s %16s %10s\n' case honest_p99 errors healthz peak_rss_MiB back_under_64_s alive
read -r quiet_p99 quiet_errors < <(honest)
printf '%-16s %10s %7s %8s %14s %16s %10s\n' quiet "$quiet_p99" "$quiet_errors" "$(healthz)" "$(rss_mib "$proc_pid")" - yes

for attack in $attacks; do
  timeout $((seconds + 30)) "$bin/snake-arena-attack" "$attack" --source 127.0.0.2 --app-id hostile-load \
    --rooms "127.0.0.1:$rooms_port" --chat "127.0.0.1:$chat_port" --metrics-port "$metrics_port" \
    --seconds $((seconds + 12)) > "$work/attack.out" 2> "$work/attack.err" &
  attack_pid=$!
  peak=0
  ( while kill -0 "$attack_pid" 2>/dev/null; do rss_mib "$proc_pid"; sleep 0.25; done ) > "$work/rss.txt" &
  sampler=$!
  sleep 6   # the attack takes hold (channels filled, caches full) before the honest load starts
  read -r p99 errors < <(honest)
  health=$(healthz)
  wait "$attack_pid" || true
  wait "$sampler" || true
  peak=$(sort -n "$work/rss.txt" | tail -n 1)
  back="-"
  for i in $(seq 0 60); do
    if [ "$(rss_mib "$proc_pid")" -lt 64 ]; then back=$(awk -v i="$i" 'BEGIN { printf "%.1f", i * 0.5 }'); break; fi
    sleep 0.5
  done
  alive=no; kill -0 "$proc_pid" 2>/dev/null && alive=yes
  printf '%-16s %10s %7s %8s %14s %16s %10s\n' "$attack" "$p99" "$errors" "$health" "${peak:-?}" "$back" "$alive"
  [ "$alive" = yes ] || { echo "hostile-load: the server died under $attack" >&2; tail -n 20 "$work/server.err" >&2; exit 1; }
done
kill -TERM "$server_pid" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
server_pid=""
