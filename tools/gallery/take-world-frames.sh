#!/usr/bin/env bash
# Writes one mid-ride frame (1280 x 720) of each world into docs/worlds/: a level of the
# world replays its recorded ride (tests/rides/levels/LevelN.ride) in a window under Xvfb
# (software OpenGL) and a drive script takes a screenshot a given number of seconds in;
# each picture's count of colours follows (tools/gallery/count_colours.py).
#   tools/gallery/take-world-frames.sh [GAME] [WORLD:LEVEL:SECONDS...]
#     GAME defaults to build/release/apps/stuntline/stuntline; the shots to one level a
#     chapter. JOBS (default 3) window runs at a time.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=$(realpath "${1:-$root/build/release/apps/stuntline/stuntline}")
shift || true
out=$root/docs/worlds
mkdir -p "$out"
if [ $# -gt 0 ]; then
  shots=("$@")
else
  shots=(meadow:Level4:8 quarry:Level12:9 canyon:Level17:9 harbour:Level27:8 harbour-night:Level30:6
         pass:Level34:9 yard:Level41:9)
fi
shot() {
  local world level seconds work
  IFS=: read -r world level seconds <<<"$1"
  work=$(mktemp -d)
  cat >"$work/shot.drive" <<DRIVE
until-scene $level 20
seconds $seconds
screenshot $work/frame.png
DRIVE
  if (cd "$work" && ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS="${LP_NUM_THREADS:-2}" \
      xvfb-run -a -s "-screen 0 1280x720x24" "$game" --replay "$root/tests/rides/levels/$level.ride" \
      --drive "$work/shot.drive" --log "$work/game.log" >"$work/out.txt" 2>&1) && [ -f "$work/frame.png" ]; then
    cp "$work/frame.png" "$out/$world.png"
    python3 "$root/tools/gallery/count_colours.py" "$out/$world.png"
  else
    echo "$world ($level): the window replay failed: $(grep -m1 '^drive:\|^stuntline:' "$work/out.txt")" >&2
    rm -rf "$work"
    return 1
  fi
  rm -rf "$work"
}
export -f shot
export game out root
printf '%s\n' "${shots[@]}" | xargs -P "${JOBS:-3}" -I{} bash -c 'shot {}'
