#!/usr/bin/env bash
# scripts/redis start on a port another Redis took between the look for a free port and
# its own start: it must not hand out the other server (which answers on that port just
# the same) but start its own on another port. The look for a free port is made to come
# back with the taken one first, by a python3 ahead on PATH that answers the first call.
#   redis_port_taken.sh REDIS-SCRIPT
set -uo pipefail
redis_script=$(realpath "$1")
work=$(mktemp -d)
other_pid=""
cleanup() {
  [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null
  "$redis_script" stop "$work/ours" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# The other program's Redis, on a free port of its own.
taken=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/other"
redis-server --port "$taken" --bind 127.0.0.1 --dir "$work/other" --save "" --appendonly no \
  --logfile "$work/other/redis.log" &
other_pid=$!
for _ in $(seq 100); do redis-cli -p "$taken" ping 2>/dev/null | grep -q PONG && break; sleep 0.05; done

mkdir -p "$work/bin"
cat >"$work/bin/python3" <<SHIM
#!/bin/sh
if [ ! -f "$work/bin/asked" ]; then touch "$work/bin/asked"; echo $taken; exit 0; fi
exec $(command -v python3) "\$@"
SHIM
chmod +x "$work/bin/python3"

address=$(PATH="$work/bin:$PATH" "$redis_script" start "$work/ours" 2>"$work/start.err")
status=$?
port=${address##*:}
fail=0
if [ "$status" -ne 0 ]; then
  echo "FAILED: scripts/redis start exited with $status:"; cat "$work/start.err"; exit 1
fi
[ "$port" != "$taken" ] || { echo "FAILED: it handed out port $taken, where the other Redis answers"; fail=1; }
answering=$(redis-cli -p "$port" info server 2>/dev/null | tr -d '\r' | sed -n 's/^process_id://p')
ours=$(cat "$work/ours/redis.pid" 2>/dev/null)
[ -n "$ours" ] && [ "$answering" = "$ours" ] ||
  { echo "FAILED: the server on port $port is process '$answering', not the one started ('$ours')"; fail=1; }
grep -q "port $taken was taken" "$work/start.err" || { echo "FAILED: it did not say the port was taken"; fail=1; }
[ "$fail" = 0 ] && echo "passed: port $taken taken, its own Redis on port $port"
exit $fail
