#!/usr/bin/env bash
# Turns the shipped levels' ride scripts (tests/drive/rides/LevelN.drive and
# LevelN_3star.drive, written by find-rides.sh) into ride files (tests/rides/levels/LevelN.ride,
# LevelN_3star.ride): each script is played headless with --record against a fresh
# stored-preferences file, and the ride written is replayed at once to check that it ends
# as recorded, with a win.
#   tools/ridescript/record-rides.sh [LEVEL...]     (default: every script in tests/drive/rides)
# Build first: cmake --preset release && cmake --build --preset release -j 4
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
game=${GAME:-$root/build/release/apps/stuntline/stuntline}
scripts=$root/tests/drive/rides
out=$root/tests/rides/levels
mkdir -p "$out"
if [ $# -gt 0 ]; then
  names=()
  for l in "$@"; do names+=("$l" "${l}_3star"); done
else
  mapfile -t names < <(cd "$scripts" && ls ./*.drive | sed 's|^\./||; s|\.drive$||' | sort -V)
fi
status=0
for name in "${names[@]}"; do
  [ -f "$scripts/$name.drive" ] || continue
  work=$(mktemp -d)
  if (cd "$work" && "$game" --headless --drive "$scripts/$name.drive" --prefs "$work/prefs.db" \
        --record "$work/ride.ride" --log "$work/log.txt" >"$work/out.txt" 2>&1) &&
     "$game" --replay "$work/ride.ride" --benchmark --log /dev/null >"$work/bench.txt" 2>&1 &&
     grep -q '"end":"win"' "$work/bench.txt"; then
    cp "$work/ride.ride" "$out/$name.ride"
    echo "$name: $(head -n 1 "$work/bench.txt")"
  else
    echo "$name: FAILED: $(tail -n 2 "$work/out.txt" "$work/bench.txt" 2>/dev/null | tr '\n' ' ')"
    status=1
  fi
  rm -rf "$work"
done
exit $status
