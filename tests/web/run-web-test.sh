#!/usr/bin/env bash
# The browser game plays Level 1's committed ride in headless Chromium; its end (win or
# not, score, final state hash) is compared with the native game's end of the same ride.
#   tests/web/run-web-test.sh SITE NATIVE_GAME
# SITE is the built page's folder (build/web/apps/stuntline), NATIVE_GAME a native stuntline.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
site=$1
native=$2
root=$(cd "$here/../.." && pwd)
[ -d "$here/node_modules/puppeteer-core" ] || (cd "$here" && npm ci --no-audit --no-fund >/dev/null)

# Each side's exit status says whether the ride ended as recorded; what is compared here is
# the two ends, so a ride that ends otherwise on both sides alike still passes.
web=$(node "$here/web_page.mjs" replay "$site" rides/Level1.ride | tail -1) || true
native_line=$("$native" --replay "$root/tests/rides/Level1.ride" --benchmark 2>/dev/null | tail -1) || true
if [[ "$web" != '{"level"'* || "$native_line" != '{"level"'* ]]; then
  echo "FAIL: no end of the ride from the browser ('$web') or the native game ('$native_line')"
  exit 1
fi
field() { sed -n "s/.*\"$1\":\"\{0,1\}\([^\",]*\).*/\1/p" <<<"$2"; }
echo "browser: $web"
echo "native:  $native_line"
for f in end score hash; do
  if [ "$(field "$f" "$web")" != "$(field "$f" "$native_line")" ]; then
    echo "FAIL: the browser's $f ($(field "$f" "$web")) is not the native game's ($(field "$f" "$native_line"))"
    exit 1
  fi
done
echo "PASS: Level1 ends the same in the browser and natively"
