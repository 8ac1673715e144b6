#!/usr/bin/env bash
# The window test: plays tests/window/demo.drive in a real window under Xvfb (software
# OpenGL), then checks the screenshot is a drawn frame that shows the label's colour and
# that the two-line label is set on two lines; then plays tests/window/text_change.drive
# and checks a label drawn next to a changing one.
#   run-window-test.sh GAME PNG_CHECK [OUT.png]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "$1"); check=$(realpath "$2"); out=${3:+$(realpath -m "$3")}
source "$here/window-lib.sh"
window_drive "window test" "$here/demo.drive"
"$check" "$work/window-demo.png" 255 200 60
# "Two lines\nof text" at 72 units on a 720-pixel frame: two lines reach over 80 rows, one under 60.
"$check" "$work/window-demo.png" 0 224 255 --rows 80
if [ -n "$out" ]; then cp "$work/window-demo.png" "$out"; fi
# The frame in which a label's text changes: the row of solid green blocks drawn just
# before that label shows whole (about 25000 pixels at this size), not the new text's
# glyphs stretched over its place (about 3000).
window_drive "window test (text change)" "$here/text_change.drive"
"$check" "$work/text-change.png" 0 255 0 --min 15000
echo "window test: passed"
