#!/usr/bin/env bash
# Plays a drive script in a real window under Xvfb (software OpenGL) with fresh stored
# preferences; passes when the game exits 0.
#   run-window-drive.sh GAME SCRIPT [extra game arguments...]
set -euo pipefail
game=$(realpath "$1"); script=$(realpath "$2"); shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export LIBGL_ALWAYS_SOFTWARE=1
if ! xvfb-run -a -s "-screen 0 1280x720x24" "$game" --drive "$script" --prefs "$work/prefs.db" \
    --log "$work/game.log" "$@" >"$work/out.txt" 2>&1; then
  echo "window drive $(basename "$script"): failed"; grep -v -E '^(ALSA|AL lib)' "$work/out.txt"; tail -n 40 "$work/game.log"
  exit 1
fi
echo "window drive $(basename "$script"): passed"
