#!/usr/bin/env bash
# Writes docs/levels/LevelN.png (320 x 180) for every level of the build list: a window
# run under Xvfb (software OpenGL) picks the level from the grid with every level open,
# holds the throttle for a moment and takes a screenshot, scaled down to a quarter.
#   tools/gallery/take-level-gallery.sh [GAME] [LEVEL...]
#     GAME defaults to build/release/apps/stuntline/stuntline; LEVEL to every level.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=$(realpath "${1:-$root/build/release/apps/stuntline/stuntline}")
shift || true
out=$root/docs/levels
mkdir -p "$out"
if [ $# -gt 0 ]; then
  levels=("$@")
else
  mapfile -t levels < <(python3 -c "
import json
for s in json.load(open('$root/content/scenes/build.json'))['scenes']:
    if s.startswith('Level'): print(s)")
fi
shot() {
  local level=$1 work
  work=$(mktemp -d)
  cat >"$work/shot.drive" <<DRIVE
frames 3
set-pref LevelCompleted int 48
load StartScene
frames 3
click Play
frames 3
click $level
frames 3
click UIControlsSelection
until InGamePanel active 10
until-scene $level 10
seconds 2.2
down Accelerate
seconds 2.5
screenshot $work/full.png
DRIVE
  if (cd "$work" && ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 \
      xvfb-run -a -s "-screen 0 1280x720x24" "$game" --drive "$work/shot.drive" --prefs "" \
      --log "$work/game.log" >"$work/out.txt" 2>&1) &&
     python3 "$root/tools/gallery/shrink_png.py" "$work/full.png" "$out/$level.png" 4; then
    echo "$level: docs/levels/$level.png"
  else
    echo "$level: FAILED"; tail -n 5 "$work/out.txt"
  fi
  rm -rf "$work"
}
export -f shot
export game out root
printf '%s\n' "${levels[@]}" | xargs -P "${JOBS:-4}" -I{} bash -c 'shot {}'
