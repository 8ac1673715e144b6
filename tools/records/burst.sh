#!/usr/bin/env bash
# The records service's queue under a burst: N submissions (default 10,000) of true rides
# over several levels, each under a player of its own, queued at once, then drained by 1, 2
# and 4 verification workers in turn; and once more by 2 workers of which one is killed
# (SIGKILL) halfway through. Each run prints how long the workers took and what Redis holds
# after it: entries on the boards, verdicts, and what is left queued or pending.
#   tools/records/burst.sh [BUILD] [N]   (default: build/release, 10000)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build/release}")
count=${2:-10000}
records=$build/apps/stuntline-records/stuntline-records
verifier=$build/apps/stuntline-verifier/stuntline-verifier
work=$(mktemp -d)
cleanup() { "$root/scripts/redis" stop "$work/redis" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
redis=$("$root/scripts/redis" start "$work/redis")
host=${redis%:*}; port=${redis#*:}
cli() { redis-cli -h "$host" -p "$port" "$@"; }

# The claims a truthful game makes for Level1 to Level8's rides, measured by playing them.
levels=()
for n in 1 2 3 4 5 6 7 8; do levels+=("$root/tests/rides/levels/Level$n.ride"); done
"$verifier" --claim "${levels[@]}" >"$work/claims.txt"
mapfile -t claims <"$work/claims.txt"
echo "claims (RIDEFILE,VERSION,SCORE,TIMEMS,HASH):"; printf '  %s\n' "${claims[@]##*/}"

# The board entries, verdicts by state, and what is queued and pending under a prefix.
tally() {
  local prefix=$1
  local entries=0
  for n in 1 2 3 4 5 6 7 8; do entries=$((entries + $(cli ZCARD "$prefix:rec:board:Level$n:score"))); done
  local states
  states=$(cli EVAL "local n = {accepted=0, refused=0, waiting=0} \
    for _, k in ipairs(redis.call('KEYS', ARGV[1])) do \
      local s = redis.call('HGET', k, 'state') if s then n[s] = (n[s] or 0) + 1 end end \
    return {n.accepted, n.refused, n.waiting}" 0 "$prefix:rec:verdict:*" | tr '\n' ' ')
  read -r accepted refused waiting <<<"$states"
  echo "  board entries $entries; verdicts: $accepted accepted, $refused refused, $waiting waiting;" \
       "queue length $(cli XLEN "$prefix:rec:queue"), pending $(cli XPENDING "$prefix:rec:queue" verifiers | head -1)"
}

run() {
  local workers=$1 kill=$2 prefix="burst$1$2"
  "$records" --redis "$redis" --redis-prefix "$prefix" --load-burst "$count" "${claims[@]}" >/dev/null
  echo "$workers worker(s)$([ "$kill" = kill ] && echo ', one killed halfway'): $(cli XLEN "$prefix:rec:queue") queued"
  local start pids=()
  start=$(date +%s.%N)
  for w in $(seq 1 "$workers"); do
    "$verifier" --redis "$redis" --redis-prefix "$prefix" --name "w$w" --until-empty --claim-after-ms 3000 \
      --log "$work/$prefix-w$w.log" &
    pids+=($!)
  done
  if [ "$kill" = kill ]; then
    while [ "$(cli XLEN "$prefix:rec:queue")" -gt $((count / 2)) ]; do sleep 0.2; done
    kill -KILL "${pids[0]}"
    echo "  killed w1 at queue length $(cli XLEN "$prefix:rec:queue"), $(grep -c ' accepted: ' "$work/$prefix-w1.log") verified by it"
  fi
  for p in "${pids[@]}"; do wait "$p" || true; done
  local end
  end=$(date +%s.%N)
  echo "  drained in $(echo "$end - $start" | bc) s"
  for w in $(seq 1 "$workers"); do
    echo "  w$w: $(grep -c ' accepted: ' "$work/$prefix-w$w.log") accepted," \
         "$(grep -c '(from a worker that held it too long)' "$work/$prefix-w$w.log") taken over," \
         "$(grep -c 'was settled before by another worker' "$work/$prefix-w$w.log") settled before"
  done
  tally "$prefix"
}

run 1 ""
run 2 ""
run 4 ""
run 2 kill
