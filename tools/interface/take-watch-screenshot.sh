#!/usr/bin/env bash
# Writes docs/watch-replay.png: WATCH on the win page, the winning run of Level1 a couple of
# seconds after the bike was put back at its checkpoint, with BACK and FAST. It plays the
# ride of tests/drive/level1_watch_winning_run.drive (a crash, then a win) in a window
# under Xvfb, its frames unpaced so that the ride is the one the test rides headless.
#   tools/interface/take-watch-screenshot.sh [GAME]   (default: build/dev/apps/stuntline/stuntline)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=$(realpath "${1:-$root/build/dev/apps/stuntline/stuntline}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The test's ride up to its first WATCH, then the picture.
sed '/^# Watched to its end/,$d' "$root/tests/drive/level1_watch_winning_run.drive" > "$work/watch.drive"
cat >> "$work/watch.drive" <<DRIVE
click WatchAgain
frames 1
expect active WatchBack true
frames 75
screenshot $work/watch-replay.png
DRIVE
cd "$work"
ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$game" --drive "$work/watch.drive" --prefs "" --benchmark-frames 1000000 --log "$work/game.log" >/dev/null
cp "$work/watch-replay.png" "$root/docs/"
echo "wrote docs/watch-replay.png"
