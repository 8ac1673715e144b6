# Shared set-up of the window tests, sourced with $game set: a scratch folder to work in,
# software OpenGL, and window_drive, which plays a drive script in a real window under
# Xvfb over tests/window/content and stops the test with the game's output if it fails.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Mesa and the X libraries keep some allocations for the life of the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export LIBGL_ALWAYS_SOFTWARE=1
window_content=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/content

window_runs=0

# window_drive WHAT SCRIPT: WHAT names the run in messages; each run keeps its own
# preferences, log and output in the scratch folder.
window_drive() {
  local what=$1 script=$2 run="run$((++window_runs))"
  if ! xvfb-run -a -s "-screen 0 1280x720x24" "$game" --drive "$script" --content "$window_content" \
      --prefs "$work/$run.db" --log "$work/$run.log" >"$work/$run.out" 2>&1; then
    echo "$what: the drive run failed"; cat "$work/$run.out"; tail -n 40 "$work/$run.log"; exit 1
  fi
}
