#!/usr/bin/env bash
# A drive script against a records service on loopback: a Redis of its own (scripts/redis),
# the records front (stuntline-records) on a free port and one verification worker
# (stuntline-verifier); the game plays the script headless from a fresh install with
# --records. With --front-after-log TEXT the front starts only once the game's log holds
# TEXT: until then the game has no service to reach. Everything started here is stopped at
# the end.
#   records_drive.sh [--front-after-log TEXT] SOURCE_DIR BUILD_APPS_DIR SCRIPT [run-drive.sh arguments...]
set -u
after=""
if [ "${1:-}" = --front-after-log ]; then after=$2; shift 2; fi
src=$1; apps=$2; script=$3; shift 3
work=$(mktemp -d)
front=""; worker=""; game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
  [ -n "$worker" ] && kill "$worker" 2>/dev/null && wait "$worker" 2>/dev/null
  [ -n "$front" ] && kill "$front" 2>/dev/null && wait "$front" 2>/dev/null
  "$src/scripts/redis" stop "$work/redis" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
redis=$("$src/scripts/redis" start "$work/redis") || { echo "no Redis server could be started"; exit 1; }
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
start_front() {
  "$apps/stuntline-records/stuntline-records" --redis "$redis" --port "$port" --address 127.0.0.1 \
    --log "$work/front.log" >"$work/front.out" &
  front=$!
  for _ in $(seq 1 100); do grep -q '^port ' "$work/front.out" 2>/dev/null && return 0; sleep 0.05; done
  echo "the records front did not start"; cat "$work/front.log"; exit 1
}
[ -z "$after" ] && start_front
"$apps/stuntline-verifier/stuntline-verifier" --redis "$redis" --name drive-worker --log "$work/worker.log" &
worker=$!
"$src/tests/drive/run-drive.sh" "$apps/stuntline/stuntline" "$script" "$@" --records "127.0.0.1:$port" \
  --log "$work/game.log" >"$work/drive.out" 2>&1 &
game=$!
if [ -n "$after" ]; then
  while kill -0 "$game" 2>/dev/null && ! grep -qF -- "$after" "$work/game.log" 2>/dev/null; do sleep 0.1; done
  start_front
fi
wait "$game"
status=$?
game=""
cat "$work/drive.out"
if [ "$status" -ne 0 ]; then
  echo "--- game (last 40 lines)"; grep -v '^audio' "$work/game.log" | tail -n 40
  echo "--- records front"; cat "$work/front.log"; echo "--- worker"; cat "$work/worker.log"
fi
exit $status
