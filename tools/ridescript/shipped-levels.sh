#!/usr/bin/env bash
# Prints the levels of the build list (content/scenes/build.json), one a line, in order.
root=$(cd "$(dirname "$0")/../.." && pwd)
python3 -c "
import json, re, sys
for s in json.load(open(sys.argv[1]))['scenes']:
    if re.fullmatch(r'Level[0-9]+', s): print(s)" "$root/content/scenes/build.json"
