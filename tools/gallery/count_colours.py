#!/usr/bin/env python3
"""Counts the distinct colours of PNG pictures (every pixel's exact RGB), with the standard
library only: how rich a frame of the game is. count_colours.py PNG..."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shrink_png import read_png  # noqa: E402


def colours(path):
    width, height, channels, rows = read_png(path)
    seen = set()
    for line in rows:
        data = bytes(line)
        for x in range(width):
            seen.add(data[x * channels:x * channels + 3])
    return width, height, len(seen)


def main():
    if len(sys.argv) < 2:
        raise SystemExit("usage: count_colours.py PNG...")
    for path in sys.argv[1:]:
        width, height, count = colours(path)
        print("%s: %dx%d, %d colours" % (path, width, height, count))


if __name__ == "__main__":
    main()
