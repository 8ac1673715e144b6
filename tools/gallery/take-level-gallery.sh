#!/usr/bin/env bash
# Writes three pictures (320 x 180) of every level of the build list into docs/levels/:
# LevelN-start.png, LevelN-jump.png (the bike in the air) and LevelN-finish.png (the bike
# at the finish gate). A window run under Xvfb (software OpenGL) replays the level's
# recorded ride (tests/rides/levels/LevelN.ride), which plays the same frames in a window
# as headless, while a drive script waits for each moment and takes a screenshot; the
# screenshots are scaled down to a quarter.
#   tools/gallery/take-level-gallery.sh [GAME] [LEVEL...]
#     GAME defaults to build/release/apps/stuntline/stuntline; LEVEL to every level.
#     JOBS (default 3) window runs at a time.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=$(realpath "${1:-$root/build/release/apps/stuntline/stuntline}")
shift || true
out=$root/docs/levels
mkdir -p "$out"
if [ $# -gt 0 ]; then
  levels=("$@")
else
  mapfile -t levels < <("$root/tools/ridescript/shipped-levels.sh")
fi
shot() {
  local level=$1 work
  work=$(mktemp -d)
  # The start once the camera has settled; the first time the bike has been off the
  # ground for a fifth of a second; the finish as the bike crosses it (the rider lets go).
  cat >"$work/shots.drive" <<DRIVE
until-scene $level 20
frames 45
screenshot $work/start.png
until-bike-flag inAir true 120
frames 12
screenshot $work/jump.png
until-bike-flag isControllable false 300
frames 1
screenshot $work/finish.png
DRIVE
  if (cd "$work" && ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS="${LP_NUM_THREADS:-2}" \
      xvfb-run -a -s "-screen 0 1280x720x24" "$game" --replay "$root/tests/rides/levels/$level.ride" \
      --drive "$work/shots.drive" --log "$work/game.log" >"$work/out.txt" 2>&1); then
    local moment
    for moment in start jump finish; do
      python3 "$root/tools/gallery/shrink_png.py" "$work/$moment.png" "$out/$level-$moment.png" 4
    done
    echo "$level: docs/levels/$level-{start,jump,finish}.png"
  else
    echo "$level: the window replay failed: $(grep -m1 '^drive:\|^stuntline:' "$work/out.txt")" >&2
    rm -rf "$work"
    return 1
  fi
  rm -rf "$work"
}
export -f shot
export game out root
printf '%s\n' "${levels[@]}" | xargs -P "${JOBS:-3}" -I{} bash -c 'shot {}'
