#!/usr/bin/env bash
# measure-match refuses the report of a match that never got into a room: it says which and why,
# leaves it out of the medians and exits non-zero. The programs here stand in for a game that
# cannot reach its server, so the test needs no network.
set -euo pipefail
script="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
cat > "$work/bin/snake-arena" <<'GAME'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do case "$1" in --report) report="$2"; shift 2 ;; *) shift ;; esac; done
printf '{"joined":false,"error":"no rooms service answers at 127.0.0.1:9","frame_ms_p50":0.04}\n' > "$report"
exit 1
GAME
cp "$work/bin/snake-arena" "$work/bin/snake-arena-server"
chmod +x "$work/bin/snake-arena" "$work/bin/snake-arena-server"

status=0
timeout 60 "$script" --build "$work" --runs 2 --seconds 1 --mode single > "$work/out" 2> "$work/err" || status=$?
if [ "$status" -eq 0 ]; then echo "measure-match accepted reports of matches that never joined" >&2; exit 1; fi
grep -q 'refused .*: no rooms service answers at 127.0.0.1:9' "$work/err" || { cat "$work/err" >&2; exit 1; }
if grep -q '"mode":"single"' "$work/out"; then echo "refused reports were summarised" >&2; cat "$work/out" >&2; exit 1; fi
echo "refused as it should"
