#!/usr/bin/env bash
# run-game.sh hands the game the example settings exactly when the data folder it will use (the
# default one or --data-dir) holds no snake-arena.toml of its own, and never over an explicit --config.
set -euo pipefail
script="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#!/usr/bin/env bash\necho "$@"\n' > "$work/game"
chmod +x "$work/game"
mkdir -p "$work/empty" "$work/own" "$work/home/.local/share/snake-arena"
touch "$work/own/snake-arena.toml"
fail=0
# expect WANT(yes|no) ARGS...: whether the example settings are added.
expect() {
  local want="$1"; shift
  local line; line=$(HOME="$work/home" XDG_DATA_HOME="" SDL_VIDEODRIVER=dummy "$script" "$work/game" "$@")
  local got=no
  case "$line" in *"config/snake-arena.example.toml"*) got=yes ;; esac
  if [ "$got" != "$want" ]; then echo "run-game $*: example added: $got, wanted $want ($line)" >&2; fail=1; fi
}
expect yes --headless
expect yes --headless --data-dir "$work/empty"
expect yes --headless "--data-dir=$work/empty"
expect no --headless --data-dir "$work/own"
expect no --headless --config "$work/own/snake-arena.toml"
touch "$work/home/.local/share/snake-arena/snake-arena.toml"
expect no --headless
expect yes --headless --data-dir "$work/empty"
exit "$fail"
