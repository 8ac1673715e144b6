#!/usr/bin/env bash
# Records a drive script's ride with --record and plays it with --replay --benchmark; then
# rides it again beside the best run's ghost and plays that ride with no ghost.
#   record_and_replay.sh GAME SCRIPT
set -u
game=$1; script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$1"; for f in "$work"/*.log; do echo "--- $f"; grep -E "ride|replay|ghost|best run" "$f"; done; exit 1; }
"$game" --headless --drive "$script" --prefs "$work/prefs.db" --log "$work/first.log" --record "$work/first.ride" \
  >"$work/out.txt" 2>&1 || fail "the drive script failed: $(cat "$work/out.txt")"
[ -f "$work/rides/Level1.ride" ] || fail "no best run was kept beside prefs.db"
line=$("$game" --replay "$work/first.ride" --benchmark --log "$work/replay.log") || fail "the replay did not end as recorded: $line"
echo "$line"
echo "$line" | grep -q '"end":"win"' || fail "expected a win: $line"
echo "$line" | grep -q '"asRecorded":true' || fail "expected the recorded end: $line"
# Again from a fresh install, with the best run kept beside its preferences as a ghost.
mkdir "$work/again" && cp -r "$work/rides" "$work/again/rides"
"$game" --headless --drive "$script" --prefs "$work/again/prefs.db" --log "$work/second.log" --record "$work/second.ride" \
  >"$work/out.txt" 2>&1 || fail "the drive script failed beside the ghost: $(cat "$work/out.txt")"
grep -q "ghost: the best run of Level1 (score 2241) rides along" "$work/second.log" || fail "no ghost rode along"
cmp -s "$work/first.ride" "$work/second.ride" || fail "the ride beside a ghost differs from the one without"
"$game" --replay "$work/second.ride" --benchmark --log "$work/replay2.log" >/dev/null || fail "the ghost's run did not replay"
exit 0
