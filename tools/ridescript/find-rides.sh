#!/usr/bin/env bash
# Finds a ride to the win page for each shipped level (and one for three stars) with the
# release build's ride finder, four levels at a time, and checks each written script by
# playing it headless in the game against a fresh stored-preferences file.
#   tools/ridescript/find-rides.sh [--3star-only] [LEVEL...]  (default: every level of the build list)
# --3star-only searches for the three-star rides alone and leaves the plain ones as they are.
# With SHORT=DIR, a three-star search that reaches the finish short of three stars leaves
# its ride in DIR/LevelN_3star.drive (the best it proves, for thresholds set from it).
# Rides land in tests/drive/rides/LevelN.drive and LevelN_3star.drive, and as ride files in
# tests/rides/levels/ (record-rides.sh). Build first:
#   cmake --preset release && cmake --build --preset release -j 4
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
finder=$root/build/release/tools/ridescript/ridescript
game=$root/build/release/apps/stuntline/stuntline
out=$root/tests/drive/rides
jobs=${JOBS:-4}
kinds="find 3star"
if [ "${1:-}" = --3star-only ]; then
  kinds=3star
  shift
fi
short=${SHORT:-}
mkdir -p "$out"
if [ $# -gt 0 ]; then
  levels=("$@")
else
  mapfile -t levels < <("$root/tools/ridescript/shipped-levels.sh")
fi
one() {
  local level=$1 kind=$2 file flag
  if [ "$kind" = 3star ]; then file=$out/${level}_3star.drive flag=--three-stars; else file=$out/$level.drive flag=--find; fi
  local work
  work=$(mktemp -d)
  # A finish the search for the furthest move misses may be found by the scoring one.
  if (cd "$work" && { timeout 900 "$finder" "$level" "$work/ride.drive" "$flag" --prefs "" --seconds 240 \
        >"$work/out.txt" 2>&1 ||
      { [ "$kind" = find ] && timeout 900 "$finder" "$level" "$work/ride.drive" --find-scoring --prefs "" \
        --seconds 240 >>"$work/out.txt" 2>&1; }; }) &&
     (cd "$work" && "$game" --headless --drive "$work/ride.drive" --prefs "$work/prefs.db" --log "$work/log.txt" \
      >>"$work/out.txt" 2>&1); then
    cp "$work/ride.drive" "$file"
    echo "$level $kind: $(grep '^ridescript:' "$work/out.txt" | tail -n 1)"
  else
    [ -n "$short" ] && [ "$kind" = 3star ] && [ -s "$work/ride.drive" ] && cp "$work/ride.drive" "$short/${level}_3star.drive"
    echo "$level $kind: FAILED: $(tail -n 2 "$work/out.txt" | tr '\n' ' ')"
  fi
  rm -rf "$work"
}
export -f one
export finder game out short
for l in "${levels[@]}"; do for k in $kinds; do printf '%s %s\n' "$l" "$k"; done; done |
  xargs -P "$jobs" -L 1 bash -c 'one "$0" "$1"'
# The ride files of the scripts just written (tests/rides/levels/).
"$root/tools/ridescript/record-rides.sh" "${levels[@]}"
