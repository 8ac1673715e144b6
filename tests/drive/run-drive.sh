#!/usr/bin/env bash
# Plays one drive script headless against a fresh stored-preferences file.
#   run-drive.sh GAME SCRIPT [--expect-status N] [--expect-log TEXT]... [--expect-log-count TEXT N]...
#                [extra game arguments...]
set -u
game=$1; script=$2; shift 2
want=0
logs=()
counts=()
while :; do
  case "${1:-}" in
    --expect-status) want=$2; shift 2 ;;
    --expect-log) logs+=("$2"); shift 2 ;;
    --expect-log-count) counts+=("$2" "$3"); shift 3 ;;
    *) break ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$game" --headless --drive "$script" --prefs "$work/prefs.db" --log "$work/game.log" "$@" >"$work/out.txt" 2>&1
got=$?
if [ "$got" -ne "$want" ]; then
  echo "exit status $got, expected $want"; cat "$work/out.txt"; echo "--- log (last 40 lines)"; tail -n 40 "$work/game.log"
  exit 1
fi
# A script that must fail names its line.
if [ "$want" -ne 0 ] && ! grep -q "drive: line [0-9]*:" "$work/out.txt"; then
  echo "expected a message naming the line"; cat "$work/out.txt"; exit 1
fi
for text in "${logs[@]}"; do
  if ! grep -qF -- "$text" "$work/game.log"; then
    echo "expected a log line containing: $text"; tail -n 40 "$work/game.log"; exit 1
  fi
done
for ((i = 0; i < ${#counts[@]}; i += 2)); do
  text=${counts[i]}; n=${counts[i + 1]}
  found=$(grep -cF -- "$text" "$work/game.log")
  if [ "$found" -ne "$n" ]; then
    echo "expected $n log lines containing: $text, found $found"; exit 1
  fi
done
cat "$work/out.txt"
exit 0
