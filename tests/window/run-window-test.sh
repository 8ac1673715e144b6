#!/usr/bin/env bash
# The window test: plays tests/window/demo.drive in a real window under Xvfb (software
# OpenGL), then checks the screenshot is a drawn frame that shows the label's colour, that
# the two-line label is set on two lines, and that the label drawn before the one that
# changed looks the same in the frame of the change as later.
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
"$check" "$work/window-demo.png" 0 224 255 80
caption() { "$check" "$1" 255 0 255 | sed -n 's/.*, \([0-9]*\) pixels of the label colour.*/\1/p'; }
if [ "$(caption "$work/window-click.png")" != "$(caption "$work/window-demo.png")" ]; then
  echo "window test: the caption drawn before the changed label differs in the frame of the change"
  echo "  $(caption "$work/window-click.png") against $(caption "$work/window-demo.png") pixels"; exit 1
fi
if [ -n "$out" ]; then cp "$work/window-demo.png" "$out"; fi
echo "window test: passed"
