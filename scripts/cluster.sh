#!/usr/bin/env bash
# A cluster to try on this machine: its own redis-server (a temporary folder, a free loopback port,
# nothing kept) and N snake-arena-server nodes on it, each with ephemeral ports. Prints each node's
# rooms, chat and /metrics addresses; stops everything on Ctrl-C, or by itself after --seconds.
#
#   scripts/cluster.sh [--nodes N] [--workers W] [--seconds S] [--build DIR]
# Point games at any node's rooms address: a join lands in the oldest open room of the cluster.
set -euo pipefail

nodes=2
workers=1
seconds=0  # 0: until Ctrl-C
build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --nodes) nodes="$2"; shift 2 ;;
    --workers) workers="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "cluster: unknown argument $1" >&2; exit 2 ;;
  esac
done
server="$build/bin/snake-arena-server"
[ -x "$server" ] || { echo "cluster: $server was not built (make build)" >&2; exit 1; }
command -v redis-server >/dev/null || { echo "cluster: redis-server is not installed (scripts/install-deps.sh)" >&2; exit 1; }
[[ "$nodes" =~ ^[1-9][0-9]?$ ]] || { echo "cluster: --nodes takes 1 to 99" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "cluster: --seconds takes whole seconds (0: until Ctrl-C)" >&2; exit 2; }

dir=$(mktemp -d -t sa-cluster-XXXXXX)
pids=()
stop() {
  trap - INT TERM EXIT
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap stop INT TERM EXIT

# A free loopback port: the kernel picks one for a socket that is closed at once.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
redis-server --bind 127.0.0.1 --port "$port" --dir "$dir" --save "" --appendonly no --protected-mode yes \
  --logfile "$dir/redis.log" &
pids+=($!)
for _ in $(seq 100); do
  redis-cli -h 127.0.0.1 -p "$port" ping >/dev/null 2>&1 && break
  sleep 0.05
done
redis-cli -h 127.0.0.1 -p "$port" ping >/dev/null 2>&1 || { echo "cluster: redis-server did not answer" >&2; exit 1; }
echo "redis 127.0.0.1:$port (folder $dir)"

for i in $(seq 1 "$nodes"); do
  cat >"$dir/node-$i.toml" <<TOML
rooms.app_id = "snake-arena-local"
server.bind_address = "127.0.0.1"
cluster.redis = "127.0.0.1:$port"
cluster.node_id = "node-$i"
TOML
  "$server" --config "$dir/node-$i.toml" --rooms-port 0 --chat-port 0 --metrics-port 0 --workers "$workers" \
    >"$dir/node-$i.ports" 2>"$dir/node-$i.log" &
  pids+=($!)
  for _ in $(seq 200); do [ -s "$dir/node-$i.ports" ] && break; sleep 0.05; done
  line=$(head -n 1 "$dir/node-$i.ports")
  [ -n "$line" ] || { echo "cluster: node-$i did not start; its log:" >&2; cat "$dir/node-$i.log" >&2; exit 1; }
  python3 -c 'import json, sys; p = json.loads(sys.argv[1])
print("node-{} rooms 127.0.0.1:{}  chat 127.0.0.1:{}  metrics http://127.0.0.1:{}/metrics  shards {}".format(
    sys.argv[2], p["rooms_port"], p["chat_port"], p["metrics_port"], p["shard_ports"]))' "$line" "$i"
done
echo "logs in $dir while it runs (removed when it stops); Ctrl-C stops everything"

if [ "$seconds" -gt 0 ]; then
  sleep "$seconds"
else
  while true; do sleep 1; done
fi
