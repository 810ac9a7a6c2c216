#!/usr/bin/env bash
# How far a remote snake's head, as drawn, is from where its owner has it at the same moment:
#   scripts/measure-remote-motion.sh [seconds per case]   (default 12)
# Starts a snake-arena-server on loopback, two games under the automation driver, each behind its own
# snake-arena-netsim relay, and for every link (0, 50 and 100 +- 20 ms one way) and pace (normal,
# boosting) samples both games' match.heads a few times a second: the distance in the floor plane
# between the owner's own head and the other game's copy of it. Prints one line per case with the
# mean and p95 in world units. Loopback only; every process stops by itself.
#
# Reads, from the game: the driver command {"cmd":"match.heads"} answering heads[] with "owner",
# "kind", "mine" and "head" [x, y, z] (each snake's head as drawn, in world space), and the match
# reachable from the menu as a guest (PLAY AS GUEST, PLAY, START).
# TRACE_HEADS=1 prints every pair of positions read.
set -euo pipefail
seconds="${1:-12}"
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BUILD_DIR:-$root/build}/bin"
for program in snake-arena snake-arena-server snake-arena-netsim; do
  [[ -x "$bin/$program" ]] || { echo "measure-remote-motion: build first ($bin/$program missing)" >&2; exit 2; }
done
command -v jq >/dev/null || { echo "measure-remote-motion: needs jq" >&2; exit 2; }
work="$(mktemp -d)"
limit=$((seconds * 6 + 90))  # every child ends by itself after this long
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

app_id="remote-motion-bench"
clock="2026-06-01T12:00:00.000Z"
printf '[server]\nbind_address = "127.0.0.1"\n[rooms]\napp_id = "%s"\n' "$app_id" >"$work/server.toml"
mkfifo "$work/server.out"
timeout "$limit" "$bin/snake-arena-server" --rooms-port 0 --chat-port 0 --metrics-port -1 \
  --config "$work/server.toml" >"$work/server.out" 2>"$work/server.log" &
pids+=($!)
exec {server_out}<"$work/server.out"
read -r -t 10 ports <&"$server_out" || { echo "measure-remote-motion: the server did not start" >&2; exit 1; }
rooms_port="$(jq -r .rooms_port <<<"$ports")"

# One relay and one driven game per player; the relay is steered through its stdin.
start_player() {  # name
  local name="$1" relay_port
  mkdir -p "$work/$name"
  mkfifo "$work/$name/relay.in" "$work/$name/relay.out" "$work/$name/game.in" "$work/$name/game.out"
  timeout "$limit" "$bin/snake-arena-netsim" --upstream "127.0.0.1:$rooms_port" --seconds "$limit" \
    <"$work/$name/relay.in" >"$work/$name/relay.out" 2>/dev/null &
  pids+=($!)
  exec {fd}>"$work/$name/relay.in"; eval "relay_in_$name=$fd"
  exec {fd}<"$work/$name/relay.out"; eval "relay_out_$name=$fd"
  read -r -t 10 line <&"$(eval echo "\$relay_out_$name")"
  relay_port="$(jq -r .port <<<"$line")"
  printf '[rooms]\naddress = "127.0.0.1:%s"\napp_id = "%s"\n' "$relay_port" "$app_id" >"$work/$name/game.toml"
  TZ=UTC timeout "$limit" "$bin/snake-arena" --drive --data-dir "$work/$name" --config "$work/$name/game.toml" \
    --fixed-dt 0.0166666667 --clock "$clock" \
    <"$work/$name/game.in" >"$work/$name/game.out" 2>/dev/null &
  pids+=($!)
  exec {fd}>"$work/$name/game.in"; eval "game_in_$name=$fd"
  exec {fd}<"$work/$name/game.out"; eval "game_out_$name=$fd"
}
ask() {  # name json -> the answer line
  local name="$1" in out
  in="$(eval echo "\$game_in_$1")"; out="$(eval echo "\$game_out_$1")"
  printf '%s\n' "$2" >&"$in"
  read -r -t 10 answer <&"$out" || { echo "measure-remote-motion: $name did not answer $2" >&2; exit 1; }
  printf '%s\n' "$answer"
}
link() {  # name profile words
  local in out
  in="$(eval echo "\$relay_in_$1")"; out="$(eval echo "\$relay_out_$1")"
  printf 'both %s\n' "$2" >&"$in"
  read -r -t 5 _ <&"$out"
}
# The daily wheel counts as spun at the fixed clock, so the menu opens on the home panel.
spun_ticks=$((621355968000000000 + $(TZ=UTC date -d "$clock" +%s) * 10000000))
into_match() {  # name
  ask "$1" "{\"cmd\":\"pref.set\",\"key\":\"LastDateSpin\",\"value\":\"$spun_ticks\"}" >/dev/null
  ask "$1" '{"cmd":"seconds","s":2.2}' >/dev/null
  ask "$1" '{"cmd":"click","text":"PLAY AS GUEST"}' >/dev/null
  ask "$1" '{"cmd":"frames","n":1}' >/dev/null
  ask "$1" '{"cmd":"click","text":"PLAY"}' >/dev/null
  ask "$1" '{"cmd":"click","text":"START"}' >/dev/null
}

start_player ann
start_player bob
heads="$(ask ann '{"cmd":"match.heads"}')"
if [[ "$(jq -r '.ok' <<<"$heads")" != true ]]; then
  echo "measure-remote-motion: this game does not answer match.heads ($(jq -r '.error // empty' <<<"$heads"))" >&2
  exit 3
fi
# Both games step in real time: 6 frames (0.1 s) each per round, then the round's left-over sleep.
step() { ask "$1" '{"cmd":"frames","n":6}' >/dev/null; }
step_both() { step ann; step bob; }
# Both snakes go round wide circles (a radian a second of game time, opposite ways), so they stay
# in the arena and alive, and the remote copy has a turning path to follow, not only a straight one.
heading=0
steer() {  # name sense
  ask "$1" "$(awk -v a="$heading" -v s="$2" 'BEGIN { printf "{\"cmd\":\"joystick\",\"h\":%.4f,\"v\":%.4f}", s * sin(a), cos(a) }')" >/dev/null
}
turn=0.1  # radians a round (0.1 s of game time); twice that when boosting, so the circle stays as small
steer_both() {
  heading="$(awk -v a="$heading" -v t="$turn" 'BEGIN { printf "%.4f", a + t }')"
  steer ann 1
  steer bob -1
}
# Ann makes the room first (frames run only when asked), then bob joins it.
into_match ann
for _ in $(seq 1 20); do step ann; sleep 0.08; done
into_match bob
for _ in $(seq 1 30); do step_both; sleep 0.05; done

# One sample: ann's own head and bob's copy of it, in the floor plane (x, z).
distance() {
  local mine own id remote
  mine="$(ask ann '{"cmd":"match.heads"}' | jq -c '[.heads[] | select(.mine and .kind == "player")][0] // empty')"
  [[ -n "$mine" ]] || return 0
  own="$(jq -c '.head // empty' <<<"$mine")"
  id="$(jq -r '.owner' <<<"$mine")"
  remote="$(ask bob '{"cmd":"match.heads"}' | jq -c --arg id "$id" \
    '[.heads[] | select((.mine | not) and .kind == "player" and .owner == $id)][0] | .head // empty')"
  [[ -n "${TRACE_HEADS:-}" ]] && echo "heads: own $own remote $remote" >&2
  [[ -n "$own" && -n "$remote" ]] || return 0
  jq -n --argjson a "$own" --argjson b "$remote" '((($a[0]-$b[0])|.*.) + (($a[2]-$b[2])|.*.)) | sqrt'
}

printf '%-22s %-9s %8s %8s %8s\n' "link (one way)" "pace" "samples" "mean" "p95"
# Normal pace on every link first: a snake that dies boosting (into a bot) ends the run.
for pace in normal boosting; do
  for profile in "delay=0 jitter=0" "delay=50 jitter=0" "delay=80 jitter=40"; do
    link ann "$profile"; link bob "$profile"
    down=false; turn=0.1
    [[ "$pace" == boosting ]] && down=true && turn=0.25
    ask ann "{\"cmd\":\"key\",\"key\":\"space\",\"down\":$down}" >/dev/null
    for _ in $(seq 1 10); do steer_both; step_both; sleep 0.05; done  # the new link settles
    : >"$work/samples"
    rounds=$((seconds * 10))
    for _ in $(seq 1 "$rounds"); do
      steer_both
      step_both
      distance >>"$work/samples"
    done
    if [[ ! -s "$work/samples" ]] && [[ -z "${warned:-}" ]]; then
      warned=1
      echo "measure-remote-motion: no pair of heads found; ann's: $(ask ann '{"cmd":"match.heads"}' | jq -c '[.heads[] | select(.kind == "player")]'); bob's: $(ask bob '{"cmd":"match.heads"}' | jq -c '[.heads[] | select(.kind == "player")]')" >&2
    fi
    sort -g "$work/samples" | awk -v link="$profile" -v pace="$pace" '
      { v[NR] = $1; sum += $1 }
      END {
        if (NR == 0) { printf "%-22s %-9s %8d %8s %8s\n", link, pace, 0, "-", "-"; exit }
        i = int(0.95 * (NR - 1) + 0.5) + 1
        printf "%-22s %-9s %8d %8.3f %8.3f%s\n", link, pace, NR, sum / NR, v[i],
               (NR > 1 && v[1] == v[NR]) ? "  (never changes: the positions read are not moving heads)" : ""
      }'
  done
done
ask ann '{"cmd":"quit"}' >/dev/null 2>&1 || true
ask bob '{"cmd":"quit"}' >/dev/null 2>&1 || true
