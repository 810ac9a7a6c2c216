# Waiting on the processes a measuring script starts; sourced, not run. Messages carry the script's name.

# wait_for FILE PATTERN TRIES: until PATTERN shows in FILE, polling every 50 ms at most TRIES times.
wait_for() {
  local file="$1" pattern="$2" tries="$3"
  for _ in $(seq "$tries"); do
    if grep -q "$pattern" "$file" 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  echo "$(basename "$0" .sh): gave up waiting for '$pattern' in $file" >&2
  return 1
}

# child_of PID: the first child of PID (a program started under `timeout` or `taskset`), within 2 s.
child_of() {
  local kids=""
  for _ in $(seq 100); do
    kids=$(cat "/proc/$1/task/$1/children" 2>/dev/null || true)
    [ -n "$kids" ] && break
    sleep 0.02
  done
  echo "${kids%% *}"
}
