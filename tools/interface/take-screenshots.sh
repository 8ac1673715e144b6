#!/usr/bin/env bash
# Writes docs/menu-{home,settings,about,levels}.png, docs/garage-bike{0,1}.png and
# docs/garage-not-enough-coins.png from a window run under Xvfb.
#   tools/interface/take-screenshots.sh [GAME]   (default: build/dev/apps/stuntline/stuntline)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=$(realpath "${1:-$root/build/dev/apps/stuntline/stuntline}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$game" --ads-ready none --drive "$root/tools/interface/screenshots.drive" --prefs "$work/prefs.db" --log "$work/game.log"
cp menu-home.png menu-settings.png menu-about.png menu-levels.png garage-bike0.png garage-bike1.png \
  garage-not-enough-coins.png "$root/docs/"
echo "wrote docs/menu-{home,settings,about,levels}.png, docs/garage-bike{0,1}.png and docs/garage-not-enough-coins.png"
