#!/usr/bin/env bash
# Writes the README's pictures without a display: a match at 1280x720 and at 720x1280, and the menu.
# Drives the game through its automation interface, so it shows exactly what a player would see.
set -euo pipefail
bin="${1:-build/bin/snake-arena}"
out="${2:-docs/screenshots}"
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
shoot() {  # scene, frames to settle, file stem
  local answers
  answers="$(printf '%s\n' \
    "{\"cmd\":\"load\",\"scene\":\"$1\"}" \
    "{\"cmd\":\"frames\",\"n\":$2}" \
    "{\"cmd\":\"screenshot\",\"file\":\"$out/$3-1280x720.png\",\"width\":1280,\"height\":720}" \
    "{\"cmd\":\"screenshot\",\"file\":\"$out/$3-720x1280.png\",\"width\":720,\"height\":1280}" \
    '{"cmd":"quit"}' | "$bin" --drive --data-dir "$data" --fixed-dt 0.0166667 --seed 7 2>/dev/null)"
  if grep -q '"ok":false' <<<"$answers"; then
    echo "screenshots: $1: $(grep '"ok":false' <<<"$answers" | head -1)" >&2
    return 1
  fi
  echo "screenshots: $out/$3-1280x720.png, $out/$3-720x1280.png"
}
# The match: a seeded headless run with the autopilot on the embedded services, its last frame kept.
match() {  # file, then size flags
  local file="$1" run
  shift
  run="$(mktemp -d)"
  if ! "$bin" --data-dir "$run" --headless --seconds 12 --seed 3 --autopilot --report /dev/null "$@" --screenshot "$file" 2>/dev/null; then
    rm -rf "$run"
    echo "screenshots: the match run for $file failed" >&2
    return 1
  fi
  rm -rf "$run"
  echo "screenshots: $file"
}
status=0
match "$out/match-1280x720.png" || status=1
match "$out/match-720x1280.png" --phone || status=1
shoot MainMenu 120 menu || status=1
"$(dirname "$0")/menu-screenshots.sh" "$bin" "$out" || status=1
exit $status
