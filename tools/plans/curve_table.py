#!/usr/bin/env python3
"""Writes docs/levels/curve.md: how the level set grows, counted from the committed files.
For each shipped level: its chapter (eight levels each), the ride time of its committed ride
to the win (tests/rides/levels/LevelN.ride, replayed by the game's --benchmark), the inputs in
that ride (button presses and releases from the throttle on to the win page, in
tests/drive/rides/LevelN.drive: what the finder had to do to get through), the track's length
to the finish, and what the level brings in: its hint signs and the pieces no earlier level
has. Then each chapter's median ride time and inputs, and the most alike pairs of plans.

    python3 tools/plans/curve_table.py [--game build/release/apps/stuntline/stuntline] [--print]
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys

import plan_similarity

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHAPTER = 8
PIECE_NAMES = {
    "ramp": "kicker", "gap": "water pit", "landing": "landing", "slope-up": "climb", "slope-down": "descent",
    "container": "crate to climb", "container-sink": "sinking crate", "container-tip": "tipping crate",
    "dropramp": "drop ramp", "liftgate": "lift gate",
}


def ride_inputs(drive_text):
    """Presses and releases from the first throttle to the win page."""
    count, riding = 0, False
    for line in drive_text.splitlines():
        if line.startswith("down Accelerate"):
            riding = True
        if line.startswith("expect active LevelCompletePanel"):
            break
        if riding and re.match(r"(down|up) ", line):
            count += 1
    return count if riding else None


def ride_seconds(game, ride):
    out = subprocess.run([game, "--replay", ride, "--benchmark", "--log", os.devnull], capture_output=True,
                         text=True, timeout=300)
    for line in out.stdout.splitlines():
        if line.startswith("{"):
            got = json.loads(line)
            return got.get("rideSeconds") if got.get("end") == "win" else None
    return None


def hints(text):
    return [" ".join(w[2:]) for _, w in plan_similarity.unrolled(text, "plan") if w[0] == "hint"]


def track_length(pieces):
    return sum(s[0] for k, s in pieces if k in ("flat", "slope-up", "slope-down", "ramp", "landing", "gap"))


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", default=os.path.join(ROOT, "build", "release", "apps", "stuntline", "stuntline"))
    parser.add_argument("--print", action="store_true", help="print the table instead of writing it")
    args = parser.parse_args(argv)
    with open(os.path.join(ROOT, "content", "scenes", "build.json")) as f:
        levels = [s for s in json.load(f)["scenes"] if re.fullmatch(r"Level\d+", s)]
    seen, rows, chapters = set(), [], {}
    for name in levels:
        n = int(name[5:])
        chapter = (n - 1) // CHAPTER + 1
        with open(os.path.join(ROOT, "content", "levels", name + ".track")) as f:
            text = f.read()
        m = re.match(r"# Level \d+: ([^.]+)\.", text)
        pieces = plan_similarity.pieces(text, name)
        new = [PIECE_NAMES.get(k, k) for k in dict.fromkeys(k for k, _ in pieces) if k not in seen and k != "flat"]
        seen.update(k for k, _ in pieces)
        drive = os.path.join(ROOT, "tests", "drive", "rides", name + ".drive")
        ride = os.path.join(ROOT, "tests", "rides", "levels", name + ".ride")
        inputs = ride_inputs(open(drive).read()) if os.path.exists(drive) else None
        seconds = ride_seconds(args.game, ride) if os.path.exists(ride) and os.path.exists(args.game) else None
        three = os.path.exists(os.path.join(ROOT, "tests", "rides", "levels", name + "_3star.ride"))
        brings = "; ".join(["“%s”" % h for h in hints(text)] + (["new: " + ", ".join(new)] if new else []))
        rows.append("| %d | %d. %s | %s | %s | %.0f | %s | %s |" % (
            chapter, n, m.group(1) if m else name, "%.1f" % seconds if seconds else "–",
            inputs if inputs is not None else "–", track_length(pieces), "yes" if three else "no", brings or "–"))
        chapters.setdefault(chapter, []).append((seconds, inputs))
    out = ["# How the levels grow", "",
           "Counted from the committed plans and rides by `tools/plans/curve_table.py` (ride time: the",
           "committed ride to the win replayed with `--benchmark`; inputs: the button presses and",
           "releases in that ride, from the throttle on to the win page, as the ride finder found it).",
           "How alike the plans are: `tools/plans/plan_similarity.py`.", "",
           "| chapter | median ride time (s) | median inputs | longest ride (s) |", "| --- | --- | --- | --- |"]
    for chapter, got in sorted(chapters.items()):
        secs = [s for s, _ in got if s]
        ins = [i for _, i in got if i is not None]
        out.append("| %d | %s | %s | %s |" % (chapter, "%.1f" % statistics.median(secs) if secs else "–",
                                              "%g" % statistics.median(ins) if ins else "–",
                                              "%.1f" % max(secs) if secs else "–"))
    plans = {name: plan_similarity.pieces(open(os.path.join(ROOT, "content", "levels", name + ".track")).read(), name)
             for name in levels}
    table = plan_similarity.scores(plans)
    out += ["", "The most alike pairs of plans (limits: %.2f as a whole, %.2f over the first %d pieces):" %
            (plan_similarity.WHOLE_LIMIT, plan_similarity.OPENING_LIMIT, plan_similarity.OPENING), "",
            "| pair | as a whole | pair | first %d pieces |" % plan_similarity.OPENING, "| --- | --- | --- | --- |"]
    whole = sorted(table.items(), key=lambda kv: -kv[1][0])[:5]
    opening = sorted(table.items(), key=lambda kv: -kv[1][1])[:5]
    for (a, w), (b, o) in zip(whole, opening):
        out.append("| %s / %s | %.2f | %s / %s | %.2f |" % (a[0], a[1], w[0], b[0], b[1], o[1]))
    out += ["", "| chapter | level | ride time (s) | inputs | length (m) | three-star ride | what it brings in |",
            "| --- | --- | --- | --- | --- | --- | --- |"] + rows
    text = "\n".join(out) + "\n"
    if args.print:
        sys.stdout.write(text)
    else:
        with open(os.path.join(ROOT, "docs", "levels", "curve.md"), "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
