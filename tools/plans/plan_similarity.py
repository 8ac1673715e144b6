#!/usr/bin/env python3
"""Scores how alike the level plans are, so that no level is a copy of another with new
numbers. Each plan is read as the sequence of pieces a rider meets up to its finish gate
(ground pieces, gaps, containers, drop ramps and lift gates, each with its sizes; flat
runs laid one after another count as one; coins, checkpoints and hint signs are left out,
and so is the run-out past the finish, which every level shares). Two plans are compared by an edit distance over those sequences: putting in
or taking out a piece costs 1, swapping one kind for another costs 1, and the same kind with
other sizes costs half its relative size difference, so that "the same pieces with new
numbers" still comes out as nearly the same plan. The distance over the longer plan's
length, taken from 1, is the pair's similarity (1: the same sequence; 0: nothing shared).
The opening (the first OPENING pieces) is scored the same way on its own: levels that
start alike feel alike even when they part later.

    python3 tools/plans/plan_similarity.py [--top N] [--check] [PLAN...]

With no plans it reads content/levels/Level*.track. It prints the most similar pairs, by
the whole plan and by the opening; --check exits non-zero when a pair is above
WHOLE_LIMIT or OPENING_LIMIT, naming it.
"""
import argparse
import glob
import os
import re
import sys

OPENING = 5
# The limits, set from the plans that were copies of one another. As a whole, the plan that
# was another's sequence of pieces with new numbers scored 0.89 against it, and the three
# near-copies 0.83, 0.77 and 0.73, while most pairs of unrelated plans stayed under 0.70:
# 0.70 is above what sharing a chapter's pieces gives and below every copy. The four plans
# that opened the same way (a long run-up, one tall kicker, a wide pit, a long landing)
# scored 0.86 to 0.90 over their first five pieces, where a different second or third piece
# brings a pair to 0.80 or below: 0.85 sits between.
WHOLE_LIMIT = 0.70
OPENING_LIMIT = 0.85
SIZE_WEIGHT = 0.5

SIZED = {
    "flat": 1, "slope": 2, "ramp": 2, "landing": 2, "gap": 2, "container": 2, "dropramp": 2,
    "liftgate": 1,
}
# Sizes below this count as this for the relative difference, so that a gap landing 0 or 1
# lower is a small change, not the largest there is.
SIZE_FLOOR = 2.0


class PlanFault(Exception):
    pass


def unrolled(text, source):
    """The plan's lines with comments dropped and `repeat N` ... `end` blocks laid out."""
    stack = [(0, 1, [])]
    for number, raw in enumerate(text.splitlines(), 1):
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] == "repeat":
            if len(words) != 2 or not words[1].isdigit() or int(words[1]) < 1:
                raise PlanFault("%s:%d: a repeat needs a whole count" % (source, number))
            stack.append((number, int(words[1]), []))
        elif words[0] == "end":
            if len(stack) == 1:
                raise PlanFault("%s:%d: 'end' without a 'repeat'" % (source, number))
            _, times, lines = stack.pop()
            stack[-1][2].extend(lines * times)
        else:
            stack[-1][2].append((number, words))
    if len(stack) > 1:
        raise PlanFault("%s:%d: a 'repeat' without its 'end'" % (source, stack[-1][0]))
    return stack[0][2]


def pieces(text, source="plan"):
    """The plan as (kind, sizes) pairs up to its finish."""
    out = []
    for number, words in unrolled(text, source):
        kind = words[0]
        if kind == "finish":
            return out
        if kind not in SIZED:
            continue
        try:
            sizes = tuple(float(w) for w in words[1:1 + SIZED[kind]])
        except ValueError:
            raise PlanFault("%s:%d: expected numbers after '%s'" % (source, number, kind))
        if kind == "gap" and len(sizes) == 1:
            sizes += (0.0,)
        if kind == "container" and len(words) > 3:
            kind += "-" + words[3]  # a sinking or tipping one is a piece of its own
        if kind == "slope":
            kind += "-up" if sizes[1] >= 0 else "-down"
        if kind == "flat" and out and out[-1][0] == "flat":
            out[-1] = ("flat", (out[-1][1][0] + sizes[0],))  # one run, however it is written
            continue
        out.append((kind, sizes))
    raise PlanFault("%s: no finish" % source)


def swap_cost(a, b):
    if a[0] != b[0]:
        return 1.0
    if not a[1]:
        return 0.0
    diff = sum(min(1.0, abs(x - y) / max(abs(x), abs(y), SIZE_FLOOR)) for x, y in zip(a[1], b[1]))
    return SIZE_WEIGHT * diff / len(a[1])


def similarity(a, b):
    """1 minus the edit distance between two piece sequences over the longer one's length."""
    if not a and not b:
        return 1.0
    prev = [float(j) for j in range(len(b) + 1)]
    for i in range(1, len(a) + 1):
        row = [float(i)] + [0.0] * len(b)
        for j in range(1, len(b) + 1):
            row[j] = min(prev[j] + 1, row[j - 1] + 1, prev[j - 1] + swap_cost(a[i - 1], b[j - 1]))
        prev = row
    return 1.0 - prev[-1] / max(len(a), len(b))


def level_name(path):
    return os.path.splitext(os.path.basename(path))[0]


def level_order(path):
    m = re.search(r"(\d+)$", level_name(path))
    return (int(m.group(1)) if m else 0, level_name(path))


def scores(plans):
    """Every pair's (whole, opening) similarity: {(name, name): (whole, opening)}."""
    names = sorted(plans, key=lambda n: level_order(n))
    out = {}
    for i, x in enumerate(names):
        for y in names[i + 1:]:
            a, b = plans[x], plans[y]
            out[(x, y)] = (similarity(a, b), similarity(a[:OPENING], b[:OPENING]))
    return out


def main(argv):
    parser = argparse.ArgumentParser(description="How alike the level plans are.")
    parser.add_argument("plans", nargs="*")
    parser.add_argument("--top", type=int, default=12)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args(argv)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    paths = args.plans or glob.glob(os.path.join(root, "content", "levels", "Level*.track"))
    plans = {}
    try:
        for path in sorted(paths, key=level_order):
            with open(path) as f:
                plans[level_name(path)] = pieces(f.read(), path)
    except (OSError, PlanFault) as e:
        print("plan_similarity: %s" % e, file=sys.stderr)
        return 2
    table = scores(plans)
    faults = []
    for col, title, limit in ((0, "whole plan", WHOLE_LIMIT), (1, "first %d pieces" % OPENING, OPENING_LIMIT)):
        ranked = sorted(table.items(), key=lambda kv: -kv[1][col])
        print("| most alike by the %s | similarity | limit %.2f |" % (title, limit))
        print("| --- | --- | --- |")
        for (x, y), s in ranked[:args.top]:
            print("| %s / %s | %.2f | %s |" % (x, y, s[col], "ABOVE" if s[col] > limit else "below"))
        print()
        faults += ["%s and %s: %.3f by the %s, above %.2f" % (x, y, s[col], title, limit)
                   for (x, y), s in ranked if s[col] > limit]
    if args.check and faults:
        for f in faults:
            print("plan_similarity: too alike: " + f, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
