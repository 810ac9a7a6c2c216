#!/usr/bin/env bash
# How far a remote snake's head, as drawn, is from where its owner has it at the same moment:
#   scripts/measure-remote-motion.sh [seconds per normal case] [runs]   (defaults 6 and 1)
# Starts a snake-arena-server on loopback and two games under the automation driver, each behind its
# own snake-arena-netsim relay, on the real clock: both games play at once, in real time, as players'
# games would. For every link (0, 50 and 100 +- 20 ms one way) and pace (normal, boosting) both
# snakes go round circles (one radian a second at normal pace, 2.5 when boosting, so both circles
# stay about 3 units wide) and both games record every frame: when it began on the
# machine's monotonic clock, and each player's head as drawn. Prints one line per case: the number of
# samples, the mean and the p95 distance in world units (floor plane) between a remote head as drawn
# and its owner's head at the same moment. With several runs (each with a fresh server and games),
# every run's table and then the median of each cell over the runs.
#
# The same moment: every frame of one game that draws the other's snake is paired with the owner's
# own track, interpolated linearly between the owner's two frames around that wall time (one
# monotonic clock for both processes; frames are ~17 ms apart, so the interpolation is exact to well
# under a thousandth of a unit). Both directions count (ann's copy of bob, bob's copy of ann). A
# boosting sample counts only while its owner is boosting, a normal one only while it is not: a
# snake out of energy stops boosting, so the boosting cases are short (3.5 s after 0.5 s settling,
# 3 s of rest before each; 100 energy lasts ~16 s) and come after the normal ones, which let the
# energy fill up again. A snake that dies (a bot in the way) plays again and its case is played again.
#
# Reads, from the game: {"cmd":"match.play","s":S,"heading":A,"turn":W,"record":true} (frames for S
# real seconds steering round, answering "track") and the match reachable from the menu as a guest
# (PLAY AS GUEST, PLAY, START). Loopback only; every process stops by itself.
set -euo pipefail
seconds="${1:-6}"
runs="${2:-1}"
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -ge 2 && "$seconds" -le 50 ]] || { echo "measure-remote-motion: seconds per case: 2..50" >&2; exit 2; }
[[ "$runs" =~ ^[0-9]+$ && "$runs" -ge 1 && "$runs" -le 5 ]] || { echo "measure-remote-motion: runs: 1..5" >&2; exit 2; }
boost_seconds=3.5 rest_seconds=3
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BUILD_DIR:-$root/build}/bin"
for program in snake-arena snake-arena-server snake-arena-netsim; do
  [[ -x "$bin/$program" ]] || { echo "measure-remote-motion: build first ($bin/$program missing)" >&2; exit 2; }
done
command -v jq >/dev/null || { echo "measure-remote-motion: needs jq" >&2; exit 2; }
profiles=("delay=0 jitter=0" "delay=50 jitter=0" "delay=80 jitter=40")
# Every child of a run ends by itself after this long: set-up, then each case's settling and play.
# (Each case may be played again after a death.)
limit=$((40 + 6 * (seconds + 2) + 6 * 8 + 90))
work="$(mktemp -d)"
pids=()
stop_run() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
}
# KEEP_WORK=1 keeps the folder (games' logs and tracks) and says where it is.
trap 'stop_run; if [[ -n "${KEEP_WORK:-}" ]]; then echo "measure-remote-motion: kept $work" >&2; else rm -rf "$work"; fi' EXIT

app_id="remote-motion-bench"
clock="2026-06-01T12:00:00.000Z"
# The daily wheel counts as spun at the fixed clock, so the menu opens on the home panel.
spun_ticks=$((621355968000000000 + $(TZ=UTC date -d "$clock" +%s) * 10000000))

start_server() {  # dir
  printf '[server]\nbind_address = "127.0.0.1"\n[rooms]\napp_id = "%s"\n' "$app_id" >"$1/server.toml"
  mkfifo "$1/server.out"
  timeout "$limit" "$bin/snake-arena-server" --rooms-port 0 --chat-port 0 --metrics-port -1 \
    --config "$1/server.toml" >"$1/server.out" 2>"$1/server.log" &
  pids+=($!)
  exec {server_out}<"$1/server.out"
  read -r -t 10 ports <&"$server_out" || { echo "measure-remote-motion: the server did not start" >&2; exit 1; }
  rooms_port="$(jq -r .rooms_port <<<"$ports")"
}

# One relay and one driven game per player; the relay is steered through its stdin.
start_player() {  # dir name
  local dir="$1/$2" name="$2" relay_port fd line
  mkdir -p "$dir"
  mkfifo "$dir/relay.in" "$dir/relay.out" "$dir/game.in" "$dir/game.out"
  timeout "$limit" "$bin/snake-arena-netsim" --upstream "127.0.0.1:$rooms_port" --seconds "$limit" \
    <"$dir/relay.in" >"$dir/relay.out" 2>/dev/null &
  pids+=($!)
  exec {fd}>"$dir/relay.in"; eval "relay_in_$name=$fd"
  exec {fd}<"$dir/relay.out"; eval "relay_out_$name=$fd"
  read -r -t 10 line <&"$(eval echo "\$relay_out_$name")"
  relay_port="$(jq -r .port <<<"$line")"
  printf '[rooms]\naddress = "127.0.0.1:%s"\napp_id = "%s"\n' "$relay_port" "$app_id" >"$dir/game.toml"
  TZ=UTC timeout "$limit" "$bin/snake-arena" --drive --data-dir "$dir" --config "$dir/game.toml" --clock "$clock" \
    <"$dir/game.in" >"$dir/game.out" 2>"$dir/game.log" &
  pids+=($!)
  exec {fd}>"$dir/game.in"; eval "game_in_$name=$fd"
  exec {fd}<"$dir/game.out"; eval "game_out_$name=$fd"
}
send() { printf '%s\n' "$2" >&"$(eval echo "\$game_in_$1")"; }
answer() {  # name [timeout] -> the answer line
  local out
  out="$(eval echo "\$game_out_$1")"
  read -r -t "${2:-10}" line <&"$out" || {
    echo "measure-remote-motion: $1 did not answer; its log ends:" >&2
    tail -n 5 "$run_dir/$1/game.log" >&2 || true
    exit 1
  }
  printf '%s\n' "$line"
}
ask() { send "$1" "$2"; answer "$1"; }
link() {  # name profile words
  printf 'both %s\n' "$2" >&"$(eval echo "\$relay_in_$1")"
  read -r -t 5 _ <&"$(eval echo "\$relay_out_$1")"
}
into_match() {  # name
  ask "$1" "{\"cmd\":\"pref.set\",\"key\":\"LastDateSpin\",\"value\":\"$spun_ticks\"}" >/dev/null
  ask "$1" '{"cmd":"match.play","s":2.2}' >/dev/null
  ask "$1" '{"cmd":"click","text":"PLAY AS GUEST"}' >/dev/null
  ask "$1" '{"cmd":"match.play","s":0.1}' >/dev/null
  ask "$1" '{"cmd":"click","text":"PLAY"}' >/dev/null
  ask "$1" '{"cmd":"click","text":"START"}' >/dev/null
}

# A snake that died (a bot's body is in the way now and then) plays again: HOME on the game-over
# panel, then START, into the same room.
click_when_shown() {  # name text
  local i
  for i in $(seq 1 40); do
    [[ "$(ask "$1" "{\"cmd\":\"click\",\"text\":\"$2\"}" | jq -r .ok)" == true ]] && return 0
    ask "$1" '{"cmd":"match.play","s":0.25}' >/dev/null
  done
  echo "measure-remote-motion: $1 never showed $2" >&2
  exit 1
}
play_again() {  # name
  echo "measure-remote-motion: $1's snake died; it plays again" >&2
  click_when_shown "$1" HOME
  click_when_shown "$1" START
  heading_ann=0 heading_bob=0
  play_both 3 1 false
}
# Whether a recorded track ends with the game's own snake still there.
alive_at_end() {  # name
  [[ "$(tail -n 20 "$work/$1.track" | awk -F'\t' '$4 == "true"' | wc -l)" -gt 0 ]]
}

# Both games play the same real seconds at once, steering round opposite ways; with "record" the
# tracks land in $work/ann.track and $work/bob.track.
heading_ann=0 heading_bob=0
play_both() {  # seconds turn record [record after seconds]
  local name reply
  for name in ann bob; do
    local sense=1; [[ "$name" == bob ]] && sense=-1
    send "$name" "{\"cmd\":\"match.play\",\"s\":$1,\"heading\":$(eval echo "\$heading_$name"),\"turn\":$(awk -v t="$2" -v s="$sense" 'BEGIN { print t * s }'),\"record\":$3,\"record_after\":${4:-0}}"
  done
  for name in ann bob; do
    reply="$(answer "$name" $(( ${1%.*} + 20 )))"
    [[ "$(jq -r .ok <<<"$reply")" == true ]] || { echo "measure-remote-motion: $name: $(jq -r .error <<<"$reply")" >&2; exit 3; }
    eval "heading_$name=$(jq -r .heading <<<"$reply")"
    [[ "$3" == true ]] && jq -r --arg g "$name" \
      '.track[] | .wall as $w | .players[] | [$g, $w, .owner, .mine, .boosting, .head[0], .head[1]] | @tsv' \
      <<<"$reply" >"$work/$name.track"
    [[ "$3" == true && -n "${KEEP_WORK:-}" ]] && cp "$work/$name.track" "$run_dir/$name.track.$(date +%s%N)"
  done
  return 0
}

# Pairs every remote head with its owner's own track at the same wall time; prints the distances
# of the samples whose owner's pace matches (boosting 1 or 0).
distances() {  # boosting
  sort -t$'\t' -k2,2g "$work/ann.track" "$work/bob.track" | awk -F'\t' -v want="$1" '
    $4 == "true" { n[$3]++; t[$3, n[$3]] = $2; x[$3, n[$3]] = $6; z[$3, n[$3]] = $7; b[$3, n[$3]] = ($5 == "true"); next }
    { remote[++r] = $0 }
    END {
      for (k = 1; k <= r; k++) {
        split(remote[k], f, "\t"); o = f[3]; w = f[2] + 0
        if (!(o in n) || n[o] < 2) continue
        lo = 1; hi = n[o]
        if (w < t[o, 1] || w > t[o, hi]) continue
        while (hi - lo > 1) { mid = int((lo + hi) / 2); if (t[o, mid] <= w) lo = mid; else hi = mid }
        if (b[o, lo] != want || b[o, hi] != want) continue
        span = t[o, hi] - t[o, lo]; a = span > 0 ? (w - t[o, lo]) / span : 0
        ox = x[o, lo] + a * (x[o, hi] - x[o, lo]); oz = z[o, lo] + a * (z[o, hi] - z[o, lo])
        print sqrt((f[6] - ox) ^ 2 + (f[7] - oz) ^ 2)
      }
    }'
}
summary() {  # profile pace  (distances on stdin)
  sort -g | awk -v link="$1" -v pace="$2" '
    { v[NR] = $1; sum += $1 }
    END {
      if (NR == 0) { printf "%-22s %-9s %8d %8s %8s\n", link, pace, 0, "-", "-"; exit }
      i = int(0.95 * (NR - 1) + 0.5) + 1
      printf "%-22s %-9s %8d %8.3f %8.3f\n", link, pace, NR, sum / NR, v[i]
    }'
}

one_run() {  # run number
  run_dir="$work/run$1"
  mkdir -p "$run_dir"
  start_server "$run_dir"
  start_player "$run_dir" ann
  start_player "$run_dir" bob
  # Ann makes the room, then bob joins it.
  into_match ann
  ask ann '{"cmd":"match.play","s":1.5}' >/dev/null
  into_match bob
  play_both 3 1 false
  printf '%-22s %-9s %8s %8s %8s\n' "link (one way)" "pace" "samples" "mean" "p95"
  local pace profile play turn down
  for pace in normal boosting; do
    for profile in "${profiles[@]}"; do
      link ann "$profile"; link bob "$profile"
      play="$seconds" turn=1 down=false settle=1
      if [[ "$pace" == boosting ]]; then
        play="$boost_seconds" turn=2.5 down=true settle=0.5
        # Let go first, so the press is a new one the snake boosts on; resting meanwhile gives back
        # some energy.
        for name in ann bob; do ask "$name" '{"cmd":"key","key":"space","down":false}' >/dev/null; done
        play_both "$rest_seconds" 1 false
      fi
      for name in ann bob; do ask "$name" "{\"cmd\":\"key\",\"key\":\"space\",\"down\":$down}" >/dev/null; done
      local attempt
      for attempt in 1 2 3; do
        # The new link settles first.
        play_both "$(awk -v a="$settle" -v b="$play" 'BEGIN { print a + b }')" "$turn" true "$settle"
        alive_at_end ann && alive_at_end bob && break
        # A death cuts the case short: play it again with the snake back.
        for name in ann bob; do alive_at_end "$name" || play_again "$name"; done
        for name in ann bob; do ask "$name" "{\"cmd\":\"key\",\"key\":\"space\",\"down\":false}" >/dev/null; done
        play_both 0.1 1 false
        for name in ann bob; do ask "$name" "{\"cmd\":\"key\",\"key\":\"space\",\"down\":$down}" >/dev/null; done
      done
      want=0; [[ "$pace" == boosting ]] && want=1
      distances "$want" | summary "$profile" "$pace"
    done
  done
  for name in ann bob; do send "$name" '{"cmd":"quit"}'; done
  stop_run
}

for run in $(seq 1 "$runs"); do
  [[ "$runs" -gt 1 ]] && echo "run $run"
  one_run "$run" >"$work/table$run"  # not in a pipe: the run's processes stay this shell's children
  cat "$work/table$run"
done
if [[ "$runs" -gt 1 ]]; then
  echo "median of $runs runs"
  printf '%-22s %-9s %8s %8s %8s\n' "link (one way)" "pace" "samples" "mean" "p95"
  # Cells by row: the link takes two words, so the figures are fields 4, 5 and 6.
  awk 'FNR > 1 { key = $1 " " $2 " " $3; order[key] = FNR; link[key] = $1 " " $2; pace[key] = $3
                 s[key] = s[key] " " $4; m[key] = m[key] " " $5; p[key] = p[key] " " $6 }
    function median(list,   a, n, i, j, tmp) {
      n = split(list, a, " ")
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { tmp = a[i]; a[i] = a[j]; a[j] = tmp }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
      for (key in order) line[order[key]] = key
      for (i = 2; i in line; i++) { key = line[i]
        printf "%-22s %-9s %8d %8.3f %8.3f\n", link[key], pace[key], median(s[key]), median(m[key]), median(p[key]) }
    }' "$work"/table*
fi
