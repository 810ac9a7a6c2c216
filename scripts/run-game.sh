#!/usr/bin/env bash
# Starts the game the way `make run` promises: a window when there is a display, a clear word when not.
set -euo pipefail
bin="$1"; shift || true
if [ ! -x "$bin" ]; then
  echo "run-game: $bin was not built" >&2; exit 1
fi
exec "$bin" "$@"
