#!/usr/bin/env bash
# A ride recorded in a real window under Xvfb (frame lengths from the clock, none alike)
# replays headless to the same final state: same frames, same score, same hash.
#   run-window-record-test.sh GAME
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export LIBGL_ALWAYS_SOFTWARE=1
if ! (cd "$work" && xvfb-run -a -s "-screen 0 1280x720x24" "$game" --drive "$here/record_ride.drive" \
    --prefs "" --log "$work/game.log" --record "$work/window.ride" >"$work/out.txt" 2>&1); then
  echo "window record test: the drive run failed"; grep -v -E '^(ALSA|AL lib)' "$work/out.txt"; tail -n 40 "$work/game.log"
  exit 1
fi
recorded=$(grep -m1 "final state" "$work/game.log" || true)
[ -n "$recorded" ] || { echo "window record test: no ride was written"; tail -n 20 "$work/game.log"; exit 1; }
if ! line=$("$game" --replay "$work/window.ride" --benchmark --log "$work/replay.log"); then
  echo "window record test: the ride did not replay as recorded: $line"; echo "recorded: $recorded"; exit 1
fi
echo "$line" | grep -q '"asRecorded":true' || { echo "window record test: not as recorded: $line"; exit 1; }
echo "window record test: passed ($recorded; replayed: $line)"
