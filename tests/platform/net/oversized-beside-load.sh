#!/usr/bin/env bash
# A load generator run of four rooms of four beside a socket that sends the server about
# 900 datagrams a second longer than it reads: no reliable message is lost, and the
# server's figures line counts the cut datagrams it skipped.
# Usage: oversized-beside-load.sh SERVER LOADGEN
set -euo pipefail
server="$1"
loadgen="$2"
dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

# The server binds a free port itself and names it in its log.
"$server" --port 0 --figures-seconds 1 --log "$dir/server.log" &
pids+=($!)
port=""
for _ in $(seq 1 100); do
  port=$(grep -o "listening on UDP port [0-9]*" "$dir/server.log" 2>/dev/null | awk '{print $NF}' || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the server named no port"; exit 1; }
python3 - "$port" <<'PY' &
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.2", 0))
big = b"\x5a" * 6000
end = time.time() + 60
while time.time() < end:
    s.sendto(big, ("127.0.0.1", int(sys.argv[1])))
    time.sleep(0.001)
PY
pids+=($!)

out=$("$loadgen" --server "127.0.0.1:$port" --rooms 4 --seconds 4 --threads 2)
echo "$out"
lost=$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["reliable_lost"])' "$out")
sent=$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["reliable_sent"])' "$out")
grep "room server: peers" "$dir/server.log" | tail -3
if [ "$sent" -eq 0 ] || [ "$lost" -ne 0 ]; then
  echo "oversized-beside-load: $lost of the reliable messages lost ($sent sent)"
  exit 1
fi
if ! grep -q "cut datagrams [1-9]" "$dir/server.log"; then
  echo "oversized-beside-load: the server's figures line counted no cut datagrams"
  exit 1
fi
