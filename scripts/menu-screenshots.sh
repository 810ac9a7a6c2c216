#!/bin/sh
# Writes the README pictures of the menu (home panel, unlock panel, spin wheel, progress road) by driving the
# game offscreen with a fixed clock, step and seed: scripts/menu-screenshots.sh build/bin/snake-arena docs/screenshots
set -eu
GAME=${1:-build/bin/snake-arena}
OUT=${2:-docs/screenshots}
mkdir -p "$OUT"
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
OUT_ABS=$(cd "$OUT" && pwd)
"$GAME" --drive --data-dir "$DATA" --fixed-dt 0.0166666667 --seed 3 --clock 2026-06-01T12:00:00.000Z >/dev/null 2>&1 <<JSON
{"cmd":"seconds","s":2.2}
{"cmd":"click","text":"PLAY AS GUEST"}
{"cmd":"frames","n":2}
{"cmd":"screenshot","file":"$OUT_ABS/wheel.png"}
{"cmd":"profile.set","record":{"displayName":"Guest","exp":3400,"lastProgressLevel":2,"coins":12500,"eggs":2,"snakesAcquiredDictionary":{"armourd":true,"astral":true,"donut":true}},"login":1}
{"cmd":"click","text":"HOME"}
{"cmd":"seconds","s":1}
{"cmd":"screenshot","file":"$OUT_ABS/home.png"}
{"cmd":"click","text":"UNLOCK"}
{"cmd":"frames","n":2}
{"cmd":"screenshot","file":"$OUT_ABS/unlock.png"}
{"cmd":"click","text":"HOME"}
{"cmd":"click","text":"PROGRESS"}
{"cmd":"seconds","s":0.3}
{"cmd":"screenshot","file":"$OUT_ABS/progress.png"}
{"cmd":"quit"}
JSON
echo "screenshots: $OUT/home.png, $OUT/unlock.png, $OUT/wheel.png, $OUT/progress.png"
