#!/usr/bin/env bash
# Writes docs/records-{win-rank,board,race-ghost,grid}.png: a Redis of its own, the records
# service and a verification worker on loopback; a headless game as Ada puts Level1's ride of
# tests/drive/level1_finish.drive on the board, then a window run under Xvfb plays
# tools/interface/records-shots.drive as Bo.
#   tools/interface/take-records-screenshots.sh [BUILD]   (default: build/dev)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build/dev}")
game=$build/apps/stuntline/stuntline
work=$(mktemp -d)
front=""; worker=""
cleanup() {
  [ -n "${RECORDS_SHOTS_KEEP:-}" ] && { cp "$work"/*.log "$RECORDS_SHOTS_KEEP"/ 2>/dev/null || true; }
  [ -n "$worker" ] && kill "$worker" 2>/dev/null && wait "$worker" 2>/dev/null || true
  [ -n "$front" ] && kill "$front" 2>/dev/null && wait "$front" 2>/dev/null || true
  "$root/scripts/redis" stop "$work/redis" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
redis=$("$root/scripts/redis" start "$work/redis")
"$build/apps/stuntline-records/stuntline-records" --redis "$redis" --port 0 --address 127.0.0.1 \
  --log "$work/front.log" >"$work/front.out" &
front=$!
for _ in $(seq 1 100); do grep -q '^port ' "$work/front.out" 2>/dev/null && break; sleep 0.05; done
records=127.0.0.1:$(sed -n 's/^port //p' "$work/front.out")
"$build/apps/stuntline-verifier/stuntline-verifier" --redis "$redis" --log "$work/worker.log" &
worker=$!
# Ada's record: the steady rider's win of Level1.
{ echo 'set-pref playerName string "Ada"'; cat "$root/tests/drive/level1_finish.drive"; echo 'seconds 3'; } \
  >"$work/ada.drive"
mkdir -p "$work/ada" "$work/bo"
"$game" --headless --drive "$work/ada.drive" --prefs "$work/ada/prefs.db" --log "$work/ada.log" --records "$records"
for _ in $(seq 1 200); do grep -q "accepted" "$work/worker.log" && break; sleep 0.1; done
ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$game" --ads-ready none --drive "$root/tools/interface/records-shots.drive" --prefs "$work/bo/prefs.db" \
  --log "$work/bo.log" --records "$records"
cp records-win-rank.png records-board.png records-race-ghost.png records-grid.png "$root/docs/"
echo "wrote docs/records-{win-rank,board,race-ghost,grid}.png"
