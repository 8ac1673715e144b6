#!/usr/bin/env bash
# A folder or a named pipe where Level1's best run is kept: Level1 starts and plays without
# a ghost, the log naming the file and why, and what stood there is left in place. --replay
# of a folder, a named pipe or a device exits non-zero (not by a signal) with a message
# naming it.
#   odd_ride_files.sh GAME SCRIPT
set -u
game=$1; script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$1"; exit 1; }

for kind in folder pipe; do
  dir="$work/$kind"
  mkdir -p "$dir/rides"
  ride="$dir/rides/Level1.ride"
  case $kind in
    folder) mkdir "$ride"; says="a folder, not a regular file" ;;
    pipe) mkfifo "$ride"; says="a named pipe, not a regular file" ;;
  esac
  "$game" --headless --drive "$script" --prefs "$dir/prefs.db" --log "$dir/game.log" >"$dir/out.txt" 2>&1 ||
    fail "Level1 did not play beside a $kind: $(cat "$dir/out.txt")"
  grep -qF "ghost: $ride: $says; no ghost this run" "$dir/game.log" ||
    fail "no log line named the $kind: $(grep ghost "$dir/game.log")"
  ! grep -q "rides along" "$dir/game.log" || fail "a ghost rode along beside a $kind"
  case $kind in
    folder) [ -d "$ride" ] || fail "the folder was taken away" ;;
    pipe) [ -p "$ride" ] || fail "the named pipe was taken away" ;;
  esac
  echo "$kind: Level1 played without a ghost"
done

for target in "$work/folder/rides/Level1.ride" "$work/pipe/rides/Level1.ride" /dev/zero; do
  out=$("$game" --headless --replay "$target" --prefs "" --log /dev/null 2>&1)
  status=$?
  [ "$status" -ne 0 ] && [ "$status" -lt 128 ] || fail "--replay $target exited with $status: $out"
  case "$out" in
    "stuntline: $target: "*) echo "--replay $target: $out (exit $status)" ;;
    *) fail "--replay $target did not name it: $out" ;;
  esac
done
exit 0
