#!/usr/bin/env bash
# Writes docs/race-two-bikes.png: two riders on different bikes in one race, seen from the
# host's window under Xvfb while the guest plays headless. The host's game starts the room
# server on a free loopback port; the guest joins once the host's room is open.
#   tools/look/take-race-two-bikes.sh [GAME]   (default: build/dev/apps/stuntline/stuntline)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=$(realpath "${1:-$root/build/dev/apps/stuntline/stuntline}")
work=$(mktemp -d)
host=""; guest=""
cleanup() {
  for p in $host $guest; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cd "$work"
ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$game" --drive "$root/tools/look/race_two_bikes_host.drive" --server "127.0.0.1:$port" \
  --prefs "$work/host.db" --log "$work/host.log" >"$work/host.txt" 2>&1 &
host=$!
for _ in $(seq 1 300); do
  grep -q "^updating" "$work/host.log" 2>/dev/null && break
  sleep 0.1
done
ASAN_OPTIONS=detect_leaks=0 timeout 120 "$game" --headless --drive "$root/tools/look/race_two_bikes_guest.drive" \
  --server "127.0.0.1:$port" --prefs "$work/guest.db" --log "$work/guest.log" >"$work/guest.txt" 2>&1 &
guest=$!
status=0
wait $guest || { echo "the guest game failed:"; tail -n 20 "$work/guest.txt" "$work/guest.log"; status=1; }
wait $host || { echo "the host game failed:"; tail -n 20 "$work/host.txt" "$work/host.log"; status=1; }
host=""; guest=""
[ "$status" -eq 0 ] || exit 1
cp race-two-bikes.png "$root/docs/"
echo "wrote docs/race-two-bikes.png"
