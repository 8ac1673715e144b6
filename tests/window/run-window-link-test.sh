#!/usr/bin/env bash
# RATE US in a real window under Xvfb hands the store link to the system's opener. A
# stand-in xdg-open put first on PATH records the link it is given instead of starting a
# browser. Then a game that finds no opener at all tells the player so on the page.
#   run-window-link-test.sh GAME
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir bin
cat >bin/xdg-open <<OPENER
#!/bin/sh
printf '%s\n' "\$1" >"$work/opened.txt"
OPENER
chmod +x bin/xdg-open
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export LIBGL_ALWAYS_SOFTWARE=1
if ! PATH="$work/bin:$PATH" xvfb-run -a -s "-screen 0 1280x720x24" "$game" --drive "$here/../drive/menu_rate_us.drive" \
    --prefs "$work/prefs.db" --log "$work/game.log" >"$work/out.txt" 2>&1; then
  echo "window link test: the drive run failed"; grep -v -E '^(ALSA|AL lib)' "$work/out.txt"; tail -n 40 "$work/game.log"
  exit 1
fi
# The opener runs apart from the game; give it a moment.
for _ in $(seq 50); do [ -s opened.txt ] && break; sleep 0.1; done
if ! grep -qxF "https://stuntline.example/store" opened.txt 2>/dev/null; then
  echo "window link test: the system's opener was not given the store link"; grep "open link" "$work/game.log" || true
  exit 1
fi
# No opener on the game's PATH: the system cannot open the link.
mkdir nobin
if ! xvfb-run -a -s "-screen 0 1280x720x24" env PATH="$work/nobin" "$game" \
    --drive "$here/../drive/menu_rate_us_no_browser.drive" --prefs "$work/prefs2.db" --log "$work/game2.log" \
    >"$work/out2.txt" 2>&1; then
  echo "window link test: the run without an opener failed"; grep -v -E '^(ALSA|AL lib)' "$work/out2.txt"
  tail -n 40 "$work/game2.log"
  exit 1
fi
if ! grep -qF "open link: https://stuntline.example/store could not be opened" game2.log; then
  echo "window link test: without an opener the link was not reported as unopened"; grep "open link" game2.log || true
  exit 1
fi
echo "window link test: passed"
