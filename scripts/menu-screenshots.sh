#!/bin/sh
# Writes the README pictures of the menu (home panel, unlock panel, spin wheel still and turning, progress
# road) at the phone's upright shape and at the desktop's, by driving the game offscreen with a fixed clock, step and
# seed: scripts/menu-screenshots.sh build/bin/snake-arena docs/screenshots
set -eu
GAME=${1:-build/bin/snake-arena}
OUT=${2:-docs/screenshots}
mkdir -p "$OUT"
OUT_ABS=$(cd "$OUT" && pwd)
# shoot SIZE SUFFIX: the four pictures at one screen size, named home$SUFFIX.png and so on.
shoot() {
  DATA=$(mktemp -d)
  ANSWERS=$("$GAME" --drive --size "$1" --data-dir "$DATA" --fixed-dt 0.0166666667 --seed 3 --clock 2026-06-01T12:00:00.000Z 2>/dev/null <<JSON
{"cmd":"seconds","s":2.2}
{"cmd":"click","text":"PLAY AS GUEST"}
{"cmd":"frames","n":2}
{"cmd":"screenshot","file":"$OUT_ABS/wheel$2.png"}
{"cmd":"click","text":"SPIN"}
{"cmd":"seconds","s":0.75}
{"cmd":"screenshot","file":"$OUT_ABS/wheel-turning$2.png"}
{"cmd":"seconds","s":10}
{"cmd":"texts"}
{"cmd":"profile.set","record":{"displayName":"Guest","exp":3400,"lastProgressLevel":2,"coins":12500,"eggs":2,"snakesAcquiredDictionary":{"armourd":true,"astral":true,"donut":true}},"login":1}
{"cmd":"click","text":"NO THANKS"}
{"cmd":"wait","path":"**/SnakeSpriteSheetAnim(Clone)","s":20}
{"cmd":"seconds","s":1}
{"cmd":"screenshot","file":"$OUT_ABS/home$2.png"}
{"cmd":"click","text":"UNLOCK"}
{"cmd":"frames","n":2}
{"cmd":"screenshot","file":"$OUT_ABS/unlock$2.png"}
{"cmd":"click","text":"HOME"}
{"cmd":"click","text":"PROGRESS"}
{"cmd":"seconds","s":0.3}
{"cmd":"screenshot","file":"$OUT_ABS/progress$2.png"}
{"cmd":"quit"}
JSON
)
  rm -rf "$DATA"
  if printf '%s\n' "$ANSWERS" | grep -q '"ok":false'; then
    echo "menu screenshots at $1: $(printf '%s\n' "$ANSWERS" | grep '"ok":false' | head -1)" >&2
    return 1
  fi
  echo "screenshots: $OUT/home$2.png, $OUT/unlock$2.png, $OUT/wheel$2.png, $OUT/wheel-turning$2.png, $OUT/progress$2.png"
}
shoot 720x1280 -720x1280
shoot 1280x720 ""
