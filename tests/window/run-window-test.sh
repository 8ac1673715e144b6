#!/usr/bin/env bash
# The window test: plays tests/window/demo.drive in a real window under Xvfb (software
# OpenGL), then checks the screenshot is a drawn frame that shows the label's colour and
# that the two-line label is set on two lines; then plays tests/window/text_change.drive
# and checks a label drawn next to a changing one.
#   run-window-test.sh GAME PNG_CHECK [OUT.png]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "$1"); check=$(realpath "$2"); out=${3:+$(realpath -m "$3")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Mesa and the X libraries keep some allocations for the life of the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export LIBGL_ALWAYS_SOFTWARE=1
if ! xvfb-run -a -s "-screen 0 1280x720x24" "$game" --drive "$here/demo.drive" --content "$here/content" \
    --prefs "$work/prefs.db" --log "$work/game.log" >"$work/out.txt" 2>&1; then
  echo "window test: the drive run failed"; cat "$work/out.txt"; tail -n 40 "$work/game.log"; exit 1
fi
"$check" "$work/window-demo.png" 255 200 60
# "Two lines\nof text" at 72 units on a 720-pixel frame: two lines reach over 80 rows, one under 60.
"$check" "$work/window-demo.png" 0 224 255 --rows 80
if [ -n "$out" ]; then cp "$work/window-demo.png" "$out"; fi
# The frame in which a label's text changes: the row of solid green blocks drawn just
# before that label shows whole (about 25000 pixels at this size), not the new text's
# glyphs stretched over its place (about 3000).
if ! xvfb-run -a -s "-screen 0 1280x720x24" "$game" --drive "$here/text_change.drive" --content "$here/content" \
    --prefs "$work/prefs2.db" --log "$work/game2.log" >"$work/out2.txt" 2>&1; then
  echo "window test: the text-change run failed"; cat "$work/out2.txt"; tail -n 40 "$work/game2.log"; exit 1
fi
"$check" "$work/text-change.png" 0 255 0 --min 15000
echo "window test: passed"
