#!/usr/bin/env bash
# How the rooms service scales over its shards on this machine: for 1, 2 and 4 shards (each pinned to
# its own core) and for the bare echo server (one core), the most clients that stream at p99 <= 5 ms,
# found by growing the load and then halving the step down to --step. The load generator runs on the
# other cores and spreads whole rooms over the shards (--servers). Loopback only; every process is
# bounded by `timeout` and stopped by this script, and the whole search by --budget-s. Prints one JSON
# line per probe (with how busy the busiest shard thread and the load generator's cores were while it
# streamed, and the shards' messages per datagram), then the table and what bound the biggest run.
#
#   scripts/measure-shards.sh [--build DIR] [--seconds S] [--start N] [--limit-ms MS] [--shards "1 2 4"]
#                             [--step N] [--budget-s S] [--cores FIRST-LAST] [--tries N] [--send-interval-us US]
#                             [--at N] [--clients-per-thread N]
# --at N probes every target once at N clients instead of searching (side-by-side figures);
# --send-interval-us sets the shards' rooms.send_interval_us (0: what they relay leaves at every pass);
# --clients-per-thread N gives the load generator a thread per N clients (at most one per core);
# --cores keeps every process on that range of cores (the machine's other work on the rest); --tries
# (2) is how often a load that failed with no shard thread saturated is tried.
set -euo pipefail
. "$(dirname "$0")/lib/processes.sh"

build=build
seconds=6
start=1000
limit_ms=5
shard_counts="1 2 4"
send_interval=""
at=0
min_step=100
budget_s=840
core_range=""
max_tries=2
clients_per_thread=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --start) start="$2"; shift 2 ;;
    --limit-ms) limit_ms="$2"; shift 2 ;;
    --shards) shard_counts="$2"; shift 2 ;;
    --send-interval-us) send_interval="$2"; shift 2 ;;
    --at) at="$2"; shift 2 ;;
    --step) min_step="$2"; shift 2 ;;
    --budget-s) budget_s="$2"; shift 2 ;;
    --cores) core_range="$2"; shift 2 ;;
    --tries) max_tries="$2"; shift 2 ;;
    --clients-per-thread) clients_per_thread="$2"; shift 2 ;;
    *) echo "measure-shards: unknown argument $1" >&2; exit 2 ;;
  esac
done
bin="$build/bin"
command -v curl > /dev/null || { echo "measure-shards: needs curl (the shards' metrics)" >&2; exit 1; }
for program in snake-arena-server snake-arena-echo snake-arena-loadgen; do
  [ -x "$bin/$program" ] || { echo "measure-shards: $bin/$program was not built" >&2; exit 1; }
done
# The cores to use, FIRST-LAST (all of them by default; a range leaves the others to other work).
first_core=0
last_core=$(( $(nproc) - 1 ))
if [ -n "$core_range" ]; then
  [[ "$core_range" =~ ^([0-9]+)-([0-9]+)$ ]] || { echo "measure-shards: --cores takes FIRST-LAST" >&2; exit 2; }
  first_core=${BASH_REMATCH[1]}
  last_core=${BASH_REMATCH[2]}
  [ "$last_core" -lt "$(nproc)" ] && [ "$first_core" -le "$last_core" ] || { echo "measure-shards: no cores $core_range here" >&2; exit 2; }
fi
cores=$(( last_core - first_core + 1 ))
max_shards=0
for n in $shard_counts; do [ "$n" -gt "$max_shards" ] && max_shards=$n; done
[ "$cores" -gt $((max_shards + 1)) ] || { echo "measure-shards: needs more than $((max_shards + 1)) cores" >&2; exit 1; }
# use_cores SERVER_CORES CLIENTS: the servers on the first N cores, the load generator (about a core per
# thousand clients) on all the rest: a thread per core, and more, up to two per core, once a thread would
# hold over 300 clients. A thread's clients wait for each other (measured at 5,000 clients over 6 shards
# on 9 cores: 9 threads p99 6.4 ms, 16 threads 3.8-4.0 ms, twice each), which a real player on a
# machine of their own never does; fewer threads than cores would cost less CPU on both sides (each
# sleeps and is woken less often) but add that wait. --clients-per-thread N sets a thread per N clients
# (at most one per core) instead.
use_cores() {
  loadgen_cores="$((first_core + $1))-$last_core"
  loadgen_cores_count=$((cores - $1))
  if [ "$clients_per_thread" -gt 0 ]; then
    loadgen_threads=$(( ($2 + clients_per_thread - 1) / clients_per_thread ))
    [ "$loadgen_threads" -gt "$loadgen_cores_count" ] && loadgen_threads=$loadgen_cores_count
  else
    loadgen_threads=$(( ($2 + 299) / 300 ))
    [ "$loadgen_threads" -lt "$loadgen_cores_count" ] && loadgen_threads=$loadgen_cores_count
    [ "$loadgen_threads" -gt $((2 * loadgen_cores_count)) ] && loadgen_threads=$((2 * loadgen_cores_count))
  fi
  [ "$loadgen_threads" -gt 64 ] && loadgen_threads=64
  true
}

ticks=$(getconf CLK_TCK)
deadline=$(( $(date +%s) + budget_s ))

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then kill -TERM "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT


# start_server SHARDS|echo: sets server_pid and servers (the load generator's --servers list).
start_server() {
  : > "$work/server.out"
  local limit=$((seconds + 200))
  if [ "$1" = echo ]; then
    timeout "$limit" taskset -c "$first_core" "$bin/snake-arena-echo" --port 0 --group-size 4 --max-seconds "$limit" \
      > "$work/server.out" 2> "$work/server.err" &
    server_pid=$!
    metrics_port=""
    wait_for "$work/server.out" echo_port 200
    servers="127.0.0.1:$(sed -n 's/.*"echo_port":\([0-9]*\).*/\1/p' "$work/server.out")"
    return
  fi
  # Every simulated player comes from 127.0.0.1, so that one address gets the budgets of a crowd.
  printf 'server.bind_address = "127.0.0.1"\nrooms.app_id = "loadgen-measure"\nrooms.max_connections_per_address = 4095\nrooms.address_joins_per_second = 5000\nrooms.address_rooms_per_minute = 60000\nrooms.address_connects_per_second = 5000\nrooms.address_bytes_in_per_second = 268435456\n' > "$work/settings.toml"
  [ -n "$send_interval" ] && echo "rooms.send_interval_us = $send_interval" >> "$work/settings.toml"
  local pins; pins=$(seq -s, "$first_core" $((first_core + $1 - 1)))
  timeout "$limit" "$bin/snake-arena-server" --config "$work/settings.toml" --rooms-port 0 --chat-port 0 \
    --metrics-port 0 --workers "$1" --pin-cores "$pins" > "$work/server.out" 2> "$work/server.err" &
  server_pid=$!
  wait_for "$work/server.out" shard_ports 200
  servers=$(sed -n 's/.*"shard_ports":\[\([0-9,]*\)\].*/\1/p' "$work/server.out" | tr ',' '\n' | sed 's/^/127.0.0.1:/' | paste -sd,)
  metrics_port=$(sed -n 's/.*"metrics_port":\([0-9]*\).*/\1/p' "$work/server.out")
}

# wait_line FILE PATTERN PID: until the line is written, or false once the process has ended.
wait_line() {
  while kill -0 "$3" 2> /dev/null; do
    grep -q "$2" "$1" 2> /dev/null && return 0
    sleep 0.02
  done
  return 1
}

# The program behind a `timeout` (which runs it as its child).

# CPU ticks of every thread of PID, one "tid ticks" line each (fields after the command name's ")").
thread_ticks() {
  for stat in /proc/"$1"/task/*/stat; do
    sed 's/.*) //' "$stat" 2>/dev/null | awk -v f="$stat" '{ split(f, p, "/"); print p[5], $12 + $13 }'
  done
}

# Messages and datagrams the shards sent, summed over shards: "messages datagrams".
shard_sends() {
  [ -z "$metrics_port" ] && { echo "0 0"; return; }
  curl -s --max-time 2 "127.0.0.1:$metrics_port/metrics" | awk '
    /^snake_arena_shard_messages_out_total/ { m += $2 } /^snake_arena_shard_datagrams_out_total/ { d += $2 }
    END { printf "%d %d\n", m, d }'
}

# The clients each shard holds, as a JSON list in shard order (how evenly the joins spread).
shard_peers() {
  [ -z "$metrics_port" ] && return
  curl -s --max-time 2 "127.0.0.1:$metrics_port/metrics" |
    sed -n 's/^snake_arena_shard_connected_peers{shard="\([0-9]*\)"} \([0-9]*\).*/\1 \2/p' | sort -n | awk '{ print $2 }' | paste -sd,
}

# snapshot FILE SERVER LOADGEN: per-thread ticks of both, the shards' sends and the time.
snapshot() {
  { date +%s.%N; shard_sends; thread_ticks "$2" | sed 's/^/s /'; thread_ticks "$3" | sed 's/^/l /'; } > "$1"
}

# busy A B SERVER_CORES: "busiest server thread, server cores, load generator cores, messages per datagram"
# as shares of the window between the two snapshots.
busy() {
  awk -v t="$ticks" -v sc="$3" -v lc="$loadgen_cores_count" '
    FNR == 1 { when[FILENAME == ARGV[1]] = $1; next }
    FNR == 2 { msgs[FILENAME == ARGV[1]] = $1; dgrams[FILENAME == ARGV[1]] = $2; next }
    FILENAME == ARGV[1] { before[$1 " " $2] = $3; next }
    { d = $3 - before[$1 " " $2]; if ($1 == "s") { server += d; if (d > top) top = d } else loadgen += d }
    END {
      w = when[0] - when[1]; if (w <= 0) w = 1
      dm = msgs[0] - msgs[1]; dd = dgrams[0] - dgrams[1]
      printf "%.2f %.2f %.2f %.2f\n", top / t / w, server / t / w / sc, loadgen / t / w / lc, (dd > 0 ? dm / dd : 0)
    }' "$1" "$2"
}

stop_server() {
  kill -TERM "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}

# probe WHAT CLIENTS: 0 when every client streamed at p99 within the limit; prints the JSON line and
# keeps how busy the cores were in probed["WHAT CLIENTS"].
declare -A probed
probe() {
  local what="$1" clients="$2"
  start_server "$what"
  local extra=(--app-id loadgen-measure) server_cores="$what"
  [ "$what" = echo ] && { extra=(--echo); server_cores=1; }
  use_cores "$server_cores" "$clients"
  : > "$work/loadgen.err"
  timeout $((seconds + clients / 50 + 60)) taskset -c "$loadgen_cores" "$bin/snake-arena-loadgen" \
    --servers "$servers" --clients "$clients" --room-size 4 --seconds "$seconds" --rate 20 --threads "$loadgen_threads" \
    --connect-rate 4000 "${extra[@]}" > "$work/loadgen.out" 2> "$work/loadgen.err" &
  local loadgen_timeout=$! server loadgen figures="0 0 0 0" spread=""
  server=$(child_of "$server_pid")
  loadgen=$(child_of "$loadgen_timeout")
  # The streaming window only: connecting (and the hand-overs) costs what playing does not.
  if [ -n "$server" ] && [ -n "$loadgen" ] && wait_line "$work/loadgen.err" "streaming:" "$loadgen"; then
    snapshot "$work/a" "$server" "$loadgen"
    spread=$(shard_peers)
    if wait_line "$work/loadgen.err" "] streamed" "$loadgen"; then
      snapshot "$work/b" "$server" "$loadgen"
      figures=$(busy "$work/a" "$work/b" "$server_cores")
    fi
  fi
  wait "$loadgen_timeout" 2> /dev/null || true
  stop_server
  local line p99 stream_p99 ready top server_busy loadgen_busy per_datagram wake_p99 wake_max
  line=$(tail -n 1 "$work/loadgen.out")
  p99=$(sed -n 's/.*"latency_ms_p99":\([0-9.]*\).*/\1/p' <<< "$line")
  stream_p99=$(sed -n 's/.*"stream_latency_ms_p99":\([0-9.]*\).*/\1/p' <<< "$line")
  ready=$(sed -n 's/.*"ready":\([0-9]*\).*/\1/p' <<< "$line")
  wake_p99=$(sed -n 's/.*"wake_late_ms_p99":\([0-9.]*\).*/\1/p' <<< "$line")
  wake_max=$(sed -n 's/.*"wake_late_ms_max":\([0-9.]*\).*/\1/p' <<< "$line")
  read -r top server_busy loadgen_busy per_datagram <<< "$figures"
  [ "$what" = echo ] && per_datagram=null  # the echo server has no metrics
  probed["$what $clients"]="$top $loadgen_busy $loadgen_cores_count ${wake_max:-0} ${wake_p99:-0}"
  echo "{\"target\":\"$what\",\"clients\":$clients,\"ready\":${ready:-0},\"p99_ms\":${p99:-null},\"stream_p99_ms\":${stream_p99:-null},\"busiest_shard_thread\":$top,\"server_cores_busy\":$server_busy,\"loadgen_cores_busy\":$loadgen_busy,\"loadgen_threads\":$loadgen_threads,\"messages_per_datagram\":$per_datagram,\"wake_late_ms_p99\":${wake_p99:-null},\"wake_late_ms_max\":${wake_max:-null},\"clients_per_shard\":[$spread]}" >&2
  [ -n "$p99" ] && [ "${ready:-0}" -eq "$clients" ] && awk -v p="$p99" -v l="$limit_ms" 'BEGIN { exit !(p <= l) }'
}

# try_load WHAT CLIENTS: a load that failed while no server thread was saturated (other work on the
# machine, most likely) is tried again, up to --tries times in all; a saturated one fails at once.
try_load() {
  local tries=1
  while :; do
    probe "$1" "$2" && return 0
    [ "$tries" -ge "$max_tries" ] && return 1
    read -r top _ <<< "${probed["$1 $2"]}"
    # Saturated, or it never streamed (nothing measured): trying again would not change it.
    awk -v t="$top" 'BEGIN { exit !(t >= 0.9 || t == 0) }' && return 1
    tries=$((tries + 1))
  done
}

# most WHAT FROM: the most clients within the limit into most_clients, from FROM up (grow by half until
# it fails, then halve the step down to the smallest); the first load over it goes into failed[WHAT].
# (Not run in a subshell: the probes' figures are kept in arrays.)
declare -A failed
cut_short=""
in_time() {
  [ "$(date +%s)" -lt "$deadline" ] && return 0
  [ -z "$cut_short" ] && echo "measure-shards: out of time (--budget-s $budget_s), the search is cut short" >&2
  cut_short=" (search cut short by --budget-s)"
  return 1
}
round4() { echo $(( $1 / 4 * 4 )); }
most() {
  local what="$1" good=0 n step bad=0 cap
  # One ENet host takes at most 4,000 peers: that many per shard (and per load generator run) at most.
  if [ "$what" = echo ]; then cap=4000; else cap=$((4000 * what)); fi
  [ "$cap" -gt 16000 ] && cap=16000
  n=$(round4 "$2")
  [ "$n" -gt "$cap" ] && n=$cap
  while in_time && try_load "$what" "$n"; do
    good=$n
    [ "$n" -ge "$cap" ] && { failed[$what]=0; most_clients=$good; return; }
    n=$(round4 $(( n * 3 / 2 )))
    [ "$n" -gt "$cap" ] && n=$cap
  done
  bad=$n
  if [ "$good" -eq 0 ]; then
    n=$(round4 $(( n / 2 )))
    while [ "$n" -ge 100 ] && in_time; do
      if try_load "$what" "$n"; then good=$n; break; fi
      bad=$n; n=$(round4 $(( n / 2 )))
    done
  fi
  step=$(round4 $(( (bad - good) / 2 )))
  while [ "$step" -ge "$min_step" ] && in_time; do
    if try_load "$what" $((good + step)); then good=$((good + step)); else bad=$((good + step)); fi
    step=$(round4 $(( (bad - good) / 2 )))
  done
  failed[$what]=$bad
  most_clients=$good
}

if [ "$at" -gt 0 ]; then
  for n in $shard_counts echo; do probe "$n" "$at" || true; done
  exit 0
fi

declare -A best
# Each search starts near what the one before held per shard, so the bigger ones take few probes.
per_shard=0
for n in $shard_counts; do
  from=$start
  [ "$per_shard" -gt 0 ] && from=$(( per_shard * n * 3 / 4 > start ? per_shard * n * 3 / 4 : start ))
  most "$n" "$from"
  best[$n]=$most_clients
  [ "${best[$n]}" -gt 0 ] && per_shard=$(( best[$n] / n ))
done
most echo "$start"
echo_best=$most_clients

# Waking an idle core decides much of the latency here; a guest that halts its idle cores at once
# (no halt polling) pays a slow wake-up for every datagram that finds its receiver asleep.
halt_poll=/sys/module/haltpoll/parameters/guest_halt_poll_ns
[ -r "$halt_poll" ] && echo "machine: $(nproc) cores, the guest polls an idle core for $(cat "$halt_poll") ns before halting it"
echo "| target | clients at p99 <= ${limit_ms} ms$cut_short |"
echo "|---|---|"
# A load at the peers' cap that still passed is a floor, not the most.
at_cap() { [ "${failed[$1]:-1}" = 0 ] && echo " or more (the cap of 4,000 peers per host)"; }
for n in $shard_counts; do echo "| $n shard(s), one core each | ${best[$n]}$(at_cap "$n") |"; done
echo "| bare echo server, one core | $echo_best$(at_cap echo) |"
one=${best[1]:-0}
four=${best[4]:-0}
awk -v one="$one" -v four="$four" -v echo_best="$echo_best" 'BEGIN {
  printf "{\"efficiency_4_shards\":%.2f,\"one_shard_to_echo\":%.2f}\n", (one > 0 ? four / (4 * one) : 0), (echo_best > 0 ? one / echo_best : 0)
}'
# What stopped the biggest run: the load just over its best, and how busy the cores were meanwhile.
biggest=$max_shards
over=${failed[$biggest]:-0}
read -r top loadgen_busy lc wake_max wake_p99 <<< "${probed["$biggest $over"]:-0 0 0 0 0}"
measured=${probed["$biggest $over"]:+yes}
# Other work on the machine starves the threads without showing as their busy time: say how loaded it was.
load=$(cut -d' ' -f1 /proc/loadavg)
awk -v n="$biggest" -v c="$over" -v top="$top" -v lg="$loadgen_busy" -v lc="$lc" -v load="$load" -v measured="$measured" \
    -v wmax="$wake_max" -v wp99="$wake_p99" -v limit="$limit_ms" 'BEGIN {
  if (c == 0) why = "the cap of 4,000 peers per shard: every load up to it passed"
  else if (measured != "yes") why = "not measured: no load over the best was probed"
  else if (top >= 0.9) why = "the server cores: a shard thread was saturated"
  else if (lg >= 0.5) why = "the load generator: its cores half busy or more (its threads stall before they read full)"
  else if (wmax + 0 >= limit / 2) why = sprintf("scheduling: no core saturated, but a thread sleeping 1 ms beside the load generator woke up to %.1f ms late (p99 %.2f ms): its threads crowd their cores, or the host takes them", wmax, wp99)
  else why = "neither saturated: latency rose first"
  printf "{\"biggest\":\"%s shards\",\"first_failing_clients\":%d,\"busiest_shard_thread\":%.2f,\"loadgen_cores_busy\":%.2f,\"loadgen_cores\":%d,\"wake_late_ms_max\":%.2f,\"load_average\":%s,\"bound_by\":\"%s\"}\n", n, c, top, lg, lc, wmax, load, why
}'
