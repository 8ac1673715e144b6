#!/usr/bin/env python3
"""Writes a drive script that plays a recorded ride and takes screenshots on the way.

    shots.py [--seconds] RIDE.drive OUT.drive DIR FRAME[:NAME] ...

Each FRAME counts the frames run by the ride's `frames` lines; a screenshot DIR/NAME.png
(NAME defaults to the frame number) is taken once that many have run. A ride is recorded
headless, where a frame is 1/60 s of game time; a window run is paced by the clock and
may run slower; with --seconds each `frames N` is played as `seconds N/60`, which keeps
the ride's inputs nearer the game times they were recorded for. Either way a window ride
only roughly follows the recording: retry a run that ends in a crash.
"""
import sys


def main():
    args = sys.argv[1:]
    seconds = bool(args) and args[0] == "--seconds"
    if seconds:
        args = args[1:]
    ride, out, folder, marks = args[0], args[1], args[2], args[3:]

    def run(n):
        return f"seconds {n / 60:.4f}\n" if seconds else f"frames {n}\n"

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
                    lines.append(run(step))
                lines.append(f"screenshot {folder}/{name}.png\n")
                n -= step
                done = frame
            if n > 0:
                lines.append(run(n))
            done += n
            continue
        lines.append(line)
    for frame, name in wanted:
        lines.append(f"screenshot {folder}/{name}.png\n")
    open(out, "w").writelines(lines)


main()
