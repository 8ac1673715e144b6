#!/usr/bin/env bash
# A drive script against a records service on loopback: a Redis of its own (scripts/redis),
# the records front (stuntline-records) on a free port and one verification worker
# (stuntline-verifier); the game plays the script headless from a fresh install with
# --records. Everything started here is stopped at the end.
#   records_drive.sh SOURCE_DIR BUILD_APPS_DIR SCRIPT [run-drive.sh arguments...]
set -u
src=$1; apps=$2; script=$3; shift 3
work=$(mktemp -d)
front=""; worker=""
cleanup() {
  [ -n "$worker" ] && kill "$worker" 2>/dev/null && wait "$worker" 2>/dev/null
  [ -n "$front" ] && kill "$front" 2>/dev/null && wait "$front" 2>/dev/null
  "$src/scripts/redis" stop "$work/redis" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
redis=$("$src/scripts/redis" start "$work/redis") || { echo "no Redis server could be started"; exit 1; }
"$apps/stuntline-records/stuntline-records" --redis "$redis" --port 0 --address 127.0.0.1 \
  --log "$work/front.log" >"$work/front.out" &
front=$!
for _ in $(seq 1 100); do grep -q '^port ' "$work/front.out" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/^port //p' "$work/front.out")
if [ -z "$port" ]; then echo "the records front did not start"; cat "$work/front.log"; exit 1; fi
"$apps/stuntline-verifier/stuntline-verifier" --redis "$redis" --name drive-worker --log "$work/worker.log" &
worker=$!
"$src/tests/drive/run-drive.sh" "$apps/stuntline/stuntline" "$script" "$@" --records "127.0.0.1:$port"
status=$?
if [ "$status" -ne 0 ]; then
  echo "--- records front"; cat "$work/front.log"; echo "--- worker"; cat "$work/worker.log"
fi
exit $status
