#!/usr/bin/env python3
"""Writes a drive script that plays a recorded ride and takes screenshots on the way.

    shots.py RIDE.drive OUT.drive DIR FRAME[:NAME] ...

Each FRAME counts the frames run by the ride's `frames` lines; a screenshot DIR/NAME.png
(NAME defaults to the frame number) is taken once that many have run.
"""
import sys


def main():
    ride, out, folder, marks = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    wanted = []
    for m in marks:
        frame, _, name = m.partition(":")
        wanted.append((int(frame), name or frame))
    wanted.sort()
    lines, done = [], 0
    for line in open(ride):
        words = line.split()
        if len(words) == 2 and words[0] == "frames":
            n = int(words[1])
            while wanted and wanted[0][0] <= done + n:
                frame, name = wanted.pop(0)
                step = frame - done
                if step > 0:
                    lines.append(f"frames {step}\n")
                lines.append(f"screenshot {folder}/{name}.png\n")
                n -= step
                done = frame
            if n > 0:
                lines.append(f"frames {n}\n")
            done += n
            continue
        lines.append(line)
    for frame, name in wanted:
        lines.append(f"screenshot {folder}/{name}.png\n")
    open(out, "w").writelines(lines)


main()
