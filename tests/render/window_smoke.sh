#!/usr/bin/env bash
# Opens the real game window on a virtual X display for a few frames, in both shapes, and checks the
# last frame came back as a PNG of the window's size. Skipped (77) where no virtual display exists.
set -euo pipefail
bin="$1"
command -v xvfb-run >/dev/null || { echo "no xvfb-run: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
png_size() {  # width x height from the PNG header
  local hex
  hex="$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')"
  echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}
for mode in landscape phone; do
  args=(--data-dir "$work/data" --frames 20 --screenshot "$work/$mode.png")
  want=1280x720
  if [ "$mode" = phone ]; then args+=(--phone); want=720x1280; fi
  SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s "-screen 0 1600x1400x24" "$bin" "${args[@]}" >"$work/$mode.log" 2>&1 || {
    cat "$work/$mode.log"; echo "the $mode window run failed"; exit 1; }
  got="$(png_size "$work/$mode.png")"
  [ "$got" = "$want" ] || { echo "$mode: frame is $got, wanted $want"; exit 1; }
  echo "$mode: $got"
done
# With the machine's own sound (none, on a server), the game says once that sound is off; the sound
# library's own complaints stay out of the player's terminal.
timeout 120 xvfb-run -a -s "-screen 0 1600x1400x24" "$bin" --data-dir "$work/data" --frames 5 >"$work/sound.log" 2>&1 || {
  cat "$work/sound.log"; echo "the window run with sound failed"; exit 1; }
if grep -q '^ALSA lib' "$work/sound.log"; then
  cat "$work/sound.log"; echo "the sound library wrote to stderr"; exit 1
fi
echo "sound: $(grep -c '### Audio ###' "$work/sound.log" || true) audio line(s), no library noise"
