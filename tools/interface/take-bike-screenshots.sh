#!/usr/bin/env bash
# Writes docs/garage-handling.png (a garage card with its handling bars) and
# docs/win-bonuses.png (Level1's first win with its bonus lines) from a window run under
# Xvfb, unpaced so that the ride plays as it does headless.
#   tools/interface/take-bike-screenshots.sh [GAME]   (default: build/dev/apps/stuntline/stuntline)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=$(realpath "${1:-$root/build/dev/apps/stuntline/stuntline}")
cd "$root"
for shot in garage-handling win-bonuses; do
  ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
    "$game" --drive "$root/tools/interface/$shot.drive" --prefs "" --ads-ready none \
    --benchmark-frames 1000000 --log /dev/null >/dev/null
done
echo "wrote docs/garage-handling.png and docs/win-bonuses.png"
