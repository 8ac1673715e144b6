#!/usr/bin/env bash
# Two games race on loopback and the room service goes away under them mid-race; the
# games that are left must say so, ride on and find their way back to the lobby (their
# drive scripts check that, and must end with status 0).
#   race_outage.sh MODE GAME SERVER HOST_SCRIPT GUEST_SCRIPT
# MODE:
#   server-killed   both games use a room server process, killed (SIGKILL) mid-race
#   server-stopped  the same, stopped gracefully (SIGTERM) mid-race
#   host-killed     the first game holds the room server and is killed mid-race
#   guest-stopped   the first game holds the room server; the second is stopped (SIGSTOP)
#                   until the server has dropped it, then goes on (SIGCONT)
# KEEP=DIR keeps the logs in DIR.
# With --one-process RUNNER instead of GAME SERVER the games and the room server play in
# one process on a memory network in simulated time (games_in_one_process); what is
# killed there takes no more turns, what is stopped takes none for a while.
#   race_outage.sh --one-process MODE RUNNER HOST_SCRIPT GUEST_SCRIPT
set -u
one_process=""
if [ "$1" = "--one-process" ]; then one_process=1; shift; fi
if [ -n "$one_process" ]; then
  mode=$1; game=$(realpath "$2"); scripts=("$(realpath "$3")" "$(realpath "$4")")
else
  mode=$1; game=$(realpath "$2"); server=$(realpath "$3"); scripts=("$(realpath "$4")" "$(realpath "$5")")
fi
work=$(mktemp -d)
pids=(); server_pid=""
cleanup() {
  for p in "${pids[@]}" $server_pid; do kill -CONT "$p" 2>/dev/null; kill -KILL "$p" 2>/dev/null; done
  if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp -r "$work"/. "$KEEP"/; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The games left when the room service goes: the second, and the first too when only the
# server went.
survivors() {
  case $mode in server-*) echo 1 2 ;; *) echo 2 ;; esac
}
# report I STATUS: game I's outcome; a game that did not finish its script shows its output
# and the end of its log, and fails the test.
report() {
  local i=$1 status=$2
  if [ "$status" -ne 0 ]; then
    echo "game $i (${scripts[$((i - 1))]##*/}) exited with status $status:"
    cat "$work/game$i.txt"
    echo "--- its log (last 40 lines):"
    tail -n 40 "$work/game$i.log"
    fail=1
  fi
  grep -h "Connection to the room lost\|room service: disconnected" "$work/game$i.log" | sed "s/^/game $i: /"
}

if [ -n "$one_process" ]; then
  own=()
  case $mode in
    server-killed | server-stopped) own=(--room-server) ;;
    host-killed | guest-stopped) ;;
    *) echo "race_outage.sh: no mode '$mode'"; exit 2 ;;
  esac
  timeout 100 "$game" "${own[@]}" --outage "$mode" "$work" "${scripts[@]}"
  fail=0
  for i in $(survivors); do
    report "$i" "$(cat "$work/game$i.status" 2>/dev/null || echo 124)"
  done
  exit $fail
fi
# The room server, a process or the first game, binds a free port itself and names it.
port=0

# wait_log FILE TEXT SECONDS: until a line of FILE contains TEXT
wait_log() {
  for _ in $(seq 1 $(($3 * 10))); do
    grep -qF "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "no '$2' in $1 within $3 s"; return 1
}

case $mode in
  server-killed | server-stopped)
    "$server" --port 0 --log "$work/server.log" &
    server_pid=$!
    wait_log "$work/server.log" "listening" 10 || exit 1
    port=$(grep -o "listening on UDP port [0-9]*" "$work/server.log" | awk '{print $NF}') ;;
  host-killed | guest-stopped) ;;
  *) echo "race_outage.sh: no mode '$mode'"; exit 2 ;;
esac

for i in 1 2; do
  mkdir -p "$work/g$i"
  (cd "$work/g$i" && exec timeout 100 "$game" --headless --drive "${scripts[$((i - 1))]}" --server "127.0.0.1:$port" \
    --prefs "$work/game$i.db" --log "$work/game$i.log" >"$work/game$i.txt" 2>&1) &
  pids+=($!)
  # The second game joins a random room: the first one's room must be open.
  [ "$i" -eq 1 ] && { wait_log "$work/game1.log" "updating" 30 || exit 1; }
  if [ "$port" = 0 ]; then
    port=$(grep -o "started a room server in this game on port [0-9]*" "$work/game1.log" | awk '{print $NF}')
  fi
done

# The game itself, which runs under `timeout` (the pid kept): signals go to it.
game_pid() { pgrep -P "${pids[$(($1 - 1))]}" | head -n 1; }

fail=0
for i in 1 2; do wait_log "$work/game$i.log" "started at room time" 60 || fail=1; done
[ "$fail" -eq 0 ] || { tail -n 30 "$work"/game*.log; exit 1; }
sleep 1
case $mode in
  server-killed) kill -KILL "$server_pid"; wait "$server_pid" 2>/dev/null; server_pid="" ;;
  server-stopped) kill -TERM "$server_pid"; wait "$server_pid"; echo "server exited with $?"; server_pid="" ;;
  host-killed) kill -KILL "$(game_pid 1)" ;;
  guest-stopped)
    guest=$(game_pid 2)
    kill -STOP "$guest"
    # The room server (in the first game) drops the silent rider; the first game hears it.
    wait_log "$work/game1.log" "Rider disconnected..." 40 || fail=1
    sleep 1
    kill -CONT "$guest" ;;
esac
echo "$mode at $(date +%T.%N)"

# The games that are left must finish their scripts.
for i in $(survivors); do
  wait "${pids[$((i - 1))]}"; status=$?
  report "$i" "$status"
done
exit $fail
