#!/usr/bin/env bash
# The window test: plays tests/window/demo.drive in a real window under Xvfb (software
# OpenGL), then checks the screenshot is a drawn frame that shows the label's colour.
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
if [ -n "$out" ]; then cp "$work/window-demo.png" "$out"; fi
echo "window test: passed"
