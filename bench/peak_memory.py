#!/usr/bin/env python3
"""Peak memory of one program run, sampled from /proc/PID/smaps_rollup while it runs.

Resident size counts the shared pages of the libraries any OpenGL program here maps (the
driver and its compiler), so it says little about a program's own memory; anonymous memory
(heap, stacks, the driver's buffers) is what the program itself made. Both are sampled
every few milliseconds and the peak of each is written to OUT as "ANON_KB RSS_KB".

    bench/peak_memory.py OUT COMMAND [ARGS...]

The command's output goes where this script's goes; the script exits with its status.
"""
import subprocess
import sys
import time


def sample(pid):
    """(anonymous kB, resident kB) of a running process, or None when it has gone."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            text = f.read()
    except OSError:
        return None
    got = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[0] in ("Anonymous:", "Rss:"):
            got[parts[0]] = int(parts[1])
    if "Anonymous:" not in got or "Rss:" not in got:
        return None  # a zombie's rollup is empty
    return got["Anonymous:"], got["Rss:"]


def main():
    if len(sys.argv) < 3:
        print("usage: peak_memory.py OUT COMMAND [ARGS...]", file=sys.stderr)
        return 2
    out, command = sys.argv[1], sys.argv[2:]
    proc = subprocess.Popen(command)
    anon = rss = 0
    while proc.poll() is None:
        now = sample(proc.pid)
        if now:
            anon, rss = max(anon, now[0]), max(rss, now[1])
        time.sleep(0.005)
    with open(out, "w") as f:
        f.write(f"{anon} {rss}\n")
    return proc.returncode


if __name__ == "__main__":
    sys.exit(main())
