#!/usr/bin/env python3
"""Cuts a chapter's picture for the level grid out of its world's mid-ride frame
(docs/worlds/WORLD.png, 1280 x 720, from take-world-frames.sh): the middle of the screen
round the bike, 720 x 405 from (280, 200), clear of the heads-up display's clock, score,
progress bar and buttons, halved to 360 x 202. Standard library only.
  chapter_picture.py WORLD.png OUT.png"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shrink_png import read_png, write_png  # noqa: E402

CUT = (280, 200, 720, 404)  # left, top, width, height: 16:9, an even height to halve
HALVE = 2


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: chapter_picture.py WORLD.png OUT.png")
    width, height, channels, rows = read_png(sys.argv[1])
    left, top, w, h = CUT
    if width < left + w or height < top + h:
        raise SystemExit("%s: %dx%d is smaller than the frame the cut is made from (1280 x 720)"
                         % (sys.argv[1], width, height))
    out = []
    for y in range(h // HALVE):
        line = bytearray(w // HALVE * 3)
        for x in range(w // HALVE):
            for ch in range(3):
                total = 0
                for dy in range(HALVE):
                    for dx in range(HALVE):
                        total += rows[top + y * HALVE + dy][(left + x * HALVE + dx) * channels + ch]
                line[x * 3 + ch] = total // (HALVE * HALVE)
        out.append(line)
    write_png(sys.argv[2], w // HALVE, h // HALVE, out)


if __name__ == "__main__":
    main()
