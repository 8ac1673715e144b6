#!/usr/bin/env bash
# A copy of the content folder whose interface template is cut short: the game must say
# which file is damaged and exit 1, in a drive run and in a plain headless run alike.
#   damaged_menu.sh GAME CONTENT_DIR
set -u
game=$1; content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$content" "$work/content"
template="$work/content/templates/MainParent.json"
head -c "$(($(wc -c <"$template") / 2))" "$template" >"$template.cut" && mv "$template.cut" "$template"
printf 'frames 10\n' >"$work/menu.drive"

fail=0
check() {  # NAME STATUS OUTPUT
  if [ "$2" -ne 1 ]; then echo "$1: exit status $2, expected 1"; fail=1; fi
  if ! grep -q "the menu cannot be built: content/templates/MainParent.json" "$3"; then
    echo "$1: expected a message naming content/templates/MainParent.json"; fail=1
  fi
  cat "$3"
}

timeout 120 "$game" --headless --drive "$work/menu.drive" --content "$work/content" --prefs "$work/a.db" \
  --log "$work/a.log" >"$work/a.txt" 2>&1
check "drive run" $? "$work/a.txt"
timeout 120 "$game" --headless --content "$work/content" --prefs "$work/b.db" --log "$work/b.log" \
  >"$work/b.txt" 2>&1
check "headless run" $? "$work/b.txt"
exit $fail
