#!/usr/bin/env bash
# Finds a ride to the win page for each shipped level (and one for three stars) with the
# release build's ride finder, four levels at a time, and checks each written script by
# playing it headless in the game against a fresh stored-preferences file.
#   tools/ridescript/find-rides.sh [--3star-only] [LEVEL...]  (default: every level of the build list)
# --3star-only searches for the three-star rides alone and leaves the plain ones as they are.
# The three-star search tries its weightings in turn (ridescript --variant K) until one
# lights three stars. With SHORT=DIR, a level where none does leaves the highest-scoring
# ride they found in DIR/LevelN_3star.drive (the best proven, for thresholds set from it).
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
# The score a written ride script checks at the finish.
score_of() { sed -n 's/^expect static BikeController.score //p' "$1"; }
one() {
  local level=$1 kind=$2 file
  if [ "$kind" = 3star ]; then file=$out/${level}_3star.drive; else file=$out/$level.drive; fi
  local work
  work=$(mktemp -d)
  if [ "$kind" = 3star ]; then
    local v found=0 best=-1 s
    for v in $(seq 0 $(("$variants" - 1))); do
      rm -f "$work/ride.drive"
      if (cd "$work" && timeout 900 "$finder" "$level" "$work/ride.drive" --three-stars --variant "$v" --prefs "" \
            --seconds 240 >"$work/out.txt" 2>&1); then
        found=1
        break
      fi
      s=$(score_of "$work/ride.drive" 2>/dev/null)
      if [ -n "$s" ] && [ "$s" -gt "$best" ]; then best=$s; cp "$work/ride.drive" "$work/short.drive"; fi
    done
    if [ $found = 1 ] && (cd "$work" && "$game" --headless --drive "$work/ride.drive" --prefs "$work/prefs.db" \
          --log "$work/log.txt" >>"$work/out.txt" 2>&1); then
      cp "$work/ride.drive" "$file"
      echo "$level $kind (weighting $v): $(grep '^ridescript:' "$work/out.txt" | tail -n 1)"
    else
      [ -n "$short" ] && [ -s "$work/short.drive" ] && cp "$work/short.drive" "$short/${level}_3star.drive"
      echo "$level $kind: FAILED: the best of $variants weightings scores $best"
    fi
    rm -rf "$work"
    return
  fi
  # A finish the search for the furthest move misses may be found by the scoring one.
  if (cd "$work" && { timeout 900 "$finder" "$level" "$work/ride.drive" --find --prefs "" --seconds 240 \
        >"$work/out.txt" 2>&1 ||
      timeout 900 "$finder" "$level" "$work/ride.drive" --find-scoring --prefs "" \
        --seconds 240 >>"$work/out.txt" 2>&1; }) &&
     (cd "$work" && "$game" --headless --drive "$work/ride.drive" --prefs "$work/prefs.db" --log "$work/log.txt" \
      >>"$work/out.txt" 2>&1); then
    cp "$work/ride.drive" "$file"
    echo "$level $kind: $(grep '^ridescript:' "$work/out.txt" | tail -n 1)"
  else
    echo "$level $kind: FAILED: $(tail -n 2 "$work/out.txt" | tr '\n' ' ')"
  fi
  rm -rf "$work"
}
export -f one score_of
variants=${VARIANTS:-12}
export finder game out short variants
for l in "${levels[@]}"; do for k in $kinds; do printf '%s %s\n' "$l" "$k"; done; done |
  xargs -P "$jobs" -L 1 bash -c 'one "$0" "$1"'
# The ride files of the scripts just written (tests/rides/levels/).
"$root/tools/ridescript/record-rides.sh" "${levels[@]}"
