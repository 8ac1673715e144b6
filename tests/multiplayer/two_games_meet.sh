#!/usr/bin/env bash
# Two headless games meet in a room: the first finds no room server on a free loopback
# port and starts one inside itself; the second, started once the first has its room,
# joins it. Each plays its drive script; both must end with status 0.
#   two_games_meet.sh GAME HOST_SCRIPT GUEST_SCRIPT
set -u
game=$1; host_script=$2; guest_script=$3
work=$(mktemp -d)
trap 'kill $host_pid $guest_pid 2>/dev/null; rm -rf "$work"' EXIT
host_pid=""; guest_pid=""
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

timeout 120 "$game" --headless --drive "$host_script" --server "127.0.0.1:$port" --prefs "$work/host.db" \
  --log "$work/host.log" >"$work/host.txt" 2>&1 &
host_pid=$!
# The second game joins a random room, so the first game's room must be open first.
for _ in $(seq 1 300); do
  grep -q "^updating" "$work/host.log" 2>/dev/null && break
  kill -0 $host_pid 2>/dev/null || break
  sleep 0.1
done
timeout 120 "$game" --headless --drive "$guest_script" --server "127.0.0.1:$port" --prefs "$work/guest.db" \
  --log "$work/guest.log" >"$work/guest.txt" 2>&1 &
guest_pid=$!

wait $guest_pid; guest=$?
wait $host_pid; host=$?
fail=0
for who in host guest; do
  status=${!who}
  if [ "$status" -ne 0 ]; then
    echo "the $who game exited with status $status:"
    cat "$work/$who.txt"
    echo "--- its log:"
    cat "$work/$who.log"
    fail=1
  fi
done
grep -q "started a room server in this game" "$work/host.log" || { echo "the host game started no room server"; fail=1; }
exit $fail
