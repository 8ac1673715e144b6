#!/usr/bin/env bash
# Games that meet in a room on loopback and race, each playing its drive script: the first
# starts a room server inside itself on a free port it names in its log (--server
# 127.0.0.1:0); each of the others is started, at that port, once the one before it has
# its room list, so they join in the order given (and are players 1, 2, ... of the room). Every game must end with status 0; then the checks
# compare what the games logged:
#   start=I,J,...       games I, J, ... counted down to the same room time and started
#                       the race (entered RACING) within one frame (1/40 s) of each other
#                       on the room clock
#   counted-by=P:I,J    games I, J, ... counted down to a start sent by player P
#   figures=I,J,...     prints the wire figures and the relay delay of games I, J, ...
#                       (race_figures.py), which wrote their logs' "wire:" lines and
#                       their traces to bike.trace (each game runs in a folder of its own)
# KEEP=DIR keeps the logs, traces and screenshots in DIR; WINDOW=1 plays in windows (run
# it under a display, e.g. xvfb-run) so that the scripts can take screenshots.
# With --one-process RUNNER instead of GAME the games play in one process, on a memory
# network in simulated time (games_in_one_process), and the same checks follow; none of
# them can then be late on a busy machine. Their scripts must write no files of their own.
#   race_games.sh GAME CHECKS SCRIPT1 SCRIPT2 [SCRIPT3 SCRIPT4]
#   race_games.sh --one-process RUNNER CHECKS SCRIPT1 SCRIPT2 [...]
set -u
one_process=""
if [ "$1" = "--one-process" ]; then one_process=1; shift; fi
game=$(realpath "$1"); checks=$2; shift 2
scripts=("$@")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp -r "$work"/. "$KEEP"/; fi
  rm -rf "$work"
}
trap cleanup EXIT
n=${#scripts[@]}
statuses=()
if [ -n "$one_process" ]; then
  timeout 90 "$game" "$work" "${scripts[@]}"
  for i in $(seq 1 "$n"); do statuses+=("$(cat "$work/game$i.status" 2>/dev/null || echo 124)"); done
else
  port=0
  mode=(--headless)
  [ -n "${WINDOW:-}" ] && mode=()
  for i in $(seq 1 "$n"); do
    mkdir -p "$work/g$i"
    (cd "$work/g$i" && exec timeout 90 "$game" "${mode[@]}" --drive "${scripts[$((i - 1))]}" --server "127.0.0.1:$port" \
      --prefs "$work/game$i.db" --log "$work/game$i.log" >"$work/game$i.txt" 2>&1) &
    pids+=($!)
    # The next game joins a random room: this one's room must be there, with it inside.
    for _ in $(seq 1 300); do
      grep -q "^updating" "$work/game$i.log" 2>/dev/null && break
      kill -0 "${pids[$((i - 1))]}" 2>/dev/null || break
      sleep 0.1
    done
    # The others go to the port the first game's server took.
    if [ "$port" = 0 ]; then
      port=$(grep -o "started a room server in this game on port [0-9]*" "$work/game1.log" | awk '{print $NF}')
      [ -n "$port" ] || { echo "game 1 named no port for its room server"; port=0; }
    fi
  done

  for i in $(seq 1 "$n"); do
    wait "${pids[$((i - 1))]}"; statuses+=($?)
  done
  pids=()
fi

fail=0
for i in $(seq 1 "$n"); do
  status=${statuses[$((i - 1))]}
  if [ "$status" -ne 0 ]; then
    echo "game $i (${scripts[$((i - 1))]##*/}) exited with status $status:"
    cat "$work/game$i.txt"
    echo "--- its log (last 40 lines):"
    tail -n 40 "$work/game$i.log"
    fail=1
  fi
done
grep -q "started a room server in this game" "$work/game1.log" || { echo "game 1 started no room server"; fail=1; }
[ "$fail" -eq 0 ] || exit 1

last_number() {  # last_number FILE PATTERN: the number after PATTERN on its last line
  grep -o "$2 [0-9.]*" "$1" | tail -n 1 | awk '{print $NF}'
}
for check in ${checks//;/ }; do
  kind=${check%%=*}; arg=${check#*=}
  case $kind in
    meet) ;;  # the games' own scripts and statuses are the check
    start)
      ends=(); starts=()
      for i in ${arg//,/ }; do
        ends+=("$(last_number "$work/game$i.log" "countdown to room time")")
        starts+=("$(last_number "$work/game$i.log" "started at room time")")
      done
      echo "countdown ends at room time: ${ends[*]}; started at: ${starts[*]}"
      python3 - "${#ends[@]}" "${ends[@]}" "${starts[@]}" <<'PY' || fail=1
import sys
n = int(sys.argv[1]); ends = sys.argv[2:2 + n]; starts = sys.argv[2 + n:]
if "" in ends or "" in starts:
    sys.exit("a game logged no countdown or no start")
if len(set(ends)) != 1:
    sys.exit("the games counted down to different times: " + " ".join(ends))
t = float(ends[0]); s = [float(x) for x in starts]
if min(s) < t:
    sys.exit("a game started before the countdown ended")
if max(s) - min(s) >= 1 / 40:
    sys.exit("the starts lie %.4f s apart, more than a frame" % (max(s) - min(s)))
print("the starts lie %.4f s apart (%.4f s after the countdown's end at the latest)" % (max(s) - min(s), max(s) - t))
PY
      ;;
    counted-by)
      player=${arg%%:*}
      ids=${arg#*:}
      for i in ${ids//,/ }; do
        line=$(grep "countdown to room time" "$work/game$i.log" | tail -n 1)
        case $line in
          *"from player $player") ;;
          *) echo "game $i: expected a countdown sent by player $player, found '${line:-none}'"; fail=1 ;;
        esac
      done
      ;;
    figures)
      python3 "$here/race_figures.py" "$work" ${arg//,/ } || fail=1
      ;;
    *) echo "race_games.sh: no check '$kind'"; fail=1 ;;
  esac
done
exit $fail
