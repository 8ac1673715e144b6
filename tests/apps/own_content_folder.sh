#!/usr/bin/env bash
# A content folder of the user's own (a copy of content/, as the source tree holds it) has
# no generated files: its levels do not load until --generated names the build's generated
# content, and then a level plays with its sounds.
#   own_content_folder.sh GAME CONTENT_DIR GENERATED_DIR SCRIPT
set -u
game=$1; content=$2; generated=$3; script=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ls "$content"/scenes/Level*.json "$content"/sounds/*.wav >/dev/null 2>&1; then
  echo "the source tree holds generated files (left by an older build?); delete them:"
  ls "$content"/scenes/Level*.json "$content"/sounds/*.wav 2>/dev/null
  exit 1
fi
cp -r "$content" "$work/content"
fail=0

timeout 120 "$game" --headless --drive "$script" --content "$work/content" --prefs "$work/a.db" \
  --log "$work/a.log" >"$work/a.txt" 2>&1
status=$?
if [ "$status" -ne 1 ]; then echo "without --generated: exit status $status, expected 1"; fail=1; fi
if ! grep -q "content/scenes/Level1.json: no such scene file" "$work/a.log"; then
  echo "without --generated: expected the missing level scene to be named"; fail=1
fi

if ! timeout 120 "$game" --headless --drive "$script" --content "$work/content" --generated "$generated" \
    --prefs "$work/b.db" --log "$work/b.log" >"$work/b.txt" 2>&1; then
  echo "with --generated: the drive run failed"; cat "$work/b.txt"; fail=1
fi
if grep -q "cannot\|failed" "$work/b.log"; then
  echo "with --generated: the log reports a fault"; grep "cannot\|failed" "$work/b.log"; fail=1
fi
[ "$fail" -eq 0 ] || { echo "--- without --generated"; cat "$work/a.txt"; tail -n 20 "$work/a.log"; }
exit $fail
