#!/usr/bin/env bash
# Writes docs/levels/LevelN.png (320 x 180) for every level of the build list: a window
# run under Xvfb (software OpenGL) plays the start of the level's found ride
# (tests/drive/rides/LevelN.drive) and takes a screenshot, scaled down to a quarter.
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
  mapfile -t levels < <("$root/tools/ridescript/shipped-levels.sh")
fi
shot() {
  local level=$1 work
  work=$(mktemp -d)
  # The level's found ride, cut off a third of the way along, then a screenshot. A window
  # run paces frames by the clock, so the ride only roughly follows its headless course
  # and may crash (the buttons go away and the script stops, or the bike lies in a heap):
  # then it is cut earlier. The picture shows wherever the upright bike got to.
  local part
  for part in 0.35 0.2 0.1 0; do
    python3 - "$root/tests/drive/rides/$level.drive" "$work/full.png" "$part" >"$work/shot.drive" <<'CUT'
import re, sys
lines = [l.rstrip("\n") for l in open(sys.argv[1])]
riding = [i for i, l in enumerate(lines) if l.startswith("down Accelerate")][0]
total = sum(int(m.group(1)) for l in lines[riding:] for m in [re.match(r"frames (\d+)$", l)] if m)
done, out = 0, []
for i, l in enumerate(lines):
    if l.startswith("# The finish") or (i > riding and done >= total * float(sys.argv[3])):
        break
    out.append(l)
    m = re.match(r"frames (\d+)$", l)
    if m and i > riding:
        done += int(m.group(1))
print("\n".join(out + ["expect bike-flag isControllable true", "screenshot " + sys.argv[2]]))
CUT
    if (cd "$work" && ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 \
        xvfb-run -a -s "-screen 0 1280x720x24" "$game" --drive "$work/shot.drive" --prefs "" \
        --log "$work/game.log" >"$work/out.txt" 2>&1) &&
       python3 "$root/tools/gallery/shrink_png.py" "$work/full.png" "$out/$level.png" 4; then
      echo "$level: docs/levels/$level.png (ride cut at $part)"
      break
    fi
    echo "$level: the window ride stopped ($(grep -m1 '^drive:' "$work/out.txt")); cutting earlier"
  done
  rm -rf "$work"
}
export -f shot
export game out root
printf '%s\n' "${levels[@]}" | xargs -P "${JOBS:-4}" -I{} bash -c 'shot {}'
