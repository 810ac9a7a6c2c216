#!/usr/bin/env bash
# Starts the game the way `make run` promises: a window when there is a display, a clear word when not.
set -euo pipefail
bin="$1"; shift || true
if [ ! -x "$bin" ]; then
  echo "run-game: $bin was not built" >&2; exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  case " $* " in
    *" --headless "*|*" --offscreen "*|*" --drive "*) ;;
    *) echo "run-game: no display (\$DISPLAY and \$WAYLAND_DISPLAY are unset); run with ARGS=--offscreen (add --size WxH --screenshot FILE) or ARGS=--headless" >&2
       exit 1 ;;
  esac
fi
# Until the player keeps a settings file of their own in the data folder (the default one, or the
# --data-dir given), the game runs on the example one, whose stand-ins for the outside services
# (adverts, Facebook) work offline.
data="${XDG_DATA_HOME:-$HOME/.local/share}/snake-arena"
has_config=no
previous=""
for arg in "$@"; do
  case "$previous" in --data-dir) data="$arg" ;; esac
  case "$arg" in
    --config|--config=*) has_config=yes ;;
    --data-dir=*) data="${arg#--data-dir=}" ;;
  esac
  previous="$arg"
done
if [ "$has_config" = no ] && [ ! -f "$data/snake-arena.toml" ]; then
  set -- --config "$(dirname "$0")/../config/snake-arena.example.toml" "$@"
fi
exec "$bin" "$@"
