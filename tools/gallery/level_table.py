#!/usr/bin/env python3
"""Writes docs/levels/README.md: the shipped levels chapter by chapter as the grid groups
them (each chapter's name as its card in the menu has it, its world's mid-ride frame from
docs/worlds, take-world-frames.sh), and for each level a row: its name and what it asks of
the rider (from the first comment of its track plan), its world (the plan's `world` line),
coins, checkpoints and the star thresholds as the menu has them, with the gallery's
pictures (take-level-gallery.sh)."""
import json
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def unrolled(text):
    """The plan's words line by line, `repeat K` ... `end` blocks laid K times."""
    stack, times = [[]], []
    for line in text.splitlines():
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] == "repeat":
            stack.append([])
            times.append(int(words[1]))
        elif words[0] == "end":
            block = stack.pop()
            stack[-1] += block * times.pop()
        else:
            stack[-1].append(words)
    return stack[0]


def menu_lists():
    found = {}

    def walk(o):
        if isinstance(o, dict):
            for k, v in o.items():
                if k in ("minScore", "coinsPerLevel"):
                    found[k] = v
                walk(v)
        elif isinstance(o, list):
            for v in o:
                walk(v)
    with open(os.path.join(ROOT, "content", "templates", "MainParent.json")) as f:
        walk(json.load(f))
    return found["minScore"], found["coinsPerLevel"]


def chapter_names():
    """The chapters' names in order, from the level grid's cards (ChapterN/Name)."""
    names = {}

    def walk(o):
        if isinstance(o, dict):
            m = re.fullmatch(r"Chapter(\d+)", str(o.get("name", "")))
            if m:
                for c in o.get("children", []):
                    if c.get("name") == "Name":
                        for comp in c.get("components", []):
                            if "text" in comp:
                                names[int(m.group(1))] = comp["text"]
            for v in o.values():
                walk(v)
        elif isinstance(o, list):
            for v in o:
                walk(v)
    with open(os.path.join(ROOT, "content", "templates", "MainParent.json")) as f:
        walk(json.load(f))
    return [names[k] for k in sorted(names)]


CHAPTER_LEVELS = 8  # the grid's page of a chapter


def world_of(text):
    for words in unrolled(text):
        if words[0] == "world":
            return words[1]
    return "meadow"


def main():
    with open(os.path.join(ROOT, "content", "scenes", "build.json")) as f:
        levels = [s for s in json.load(f)["scenes"] if re.fullmatch(r"Level\d+", s)]
    min_score, coins = menu_lists()
    chapters = chapter_names()
    rows = ["# The levels", "",
            "The %d shipped levels in the order the grid offers them, chapter by chapter, each" % len(levels),
            "chapter a world of its own. Each level is a track plan in `content/levels/` whose `world`",
            "line names its world; each has a ride to its win page and one to three stars in",
            "`tests/drive/rides/`, found by `tools/ridescript/find-rides.sh` and replayed by the tests.",
            "Stars light above the first threshold, 500 above it and 1000 above it (a coin is 100,",
            "a flip 200, air time on top). Pictures: `tools/gallery/take-level-gallery.sh` (the level's",
            "recorded ride replayed in a window under Xvfb: at the start, the first time in the air,",
            "and crossing the finish) and `tools/gallery/take-world-frames.sh` (a mid-ride frame of",
            "each world); this page: `tools/gallery/level_table.py`."]
    header = ["| start | in the air | finish | level | world | what it asks | coins | checkpoints | stars above |",
              "| --- | --- | --- | --- | --- | --- | --- | --- | --- |"]
    for k, name in enumerate(levels):
        n = int(name[5:])
        with open(os.path.join(ROOT, "content", "levels", name + ".track")) as f:
            text = f.read()
        world = world_of(text)
        if k % CHAPTER_LEVELS == 0:
            chapter = k // CHAPTER_LEVELS
            title = chapters[chapter] if chapter < len(chapters) else "Chapter %d" % (chapter + 1)
            last = min(len(levels), k + CHAPTER_LEVELS)
            rows += ["", "## Chapter %d: %s (levels %d to %d)" % (chapter + 1, title.title(), n, last), "",
                     "![%s, mid-ride](../worlds/%s.png)" % (title.title(), world), ""] + header
        comment = " ".join(l[1:].strip() for l in text.splitlines()[:2] if l.startswith("#"))
        m = re.match(r"Level \d+: ([^.]+)\. (.*)", comment)
        title, what = (m.group(1), m.group(2)) if m else (name, comment)
        checkpoints = sum(1 for w in unrolled(text) if w[0] == "checkpoint")
        m0 = min_score[n - 1]
        pictures = " | ".join("![%s %s](%s-%s.png)" % (name, alt, name, moment)
                              for moment, alt in (("start", "at its start"), ("jump", "in the air"),
                                                  ("finish", "at the finish")))
        rows.append("| %s | %d. %s | %s | %s | %d | %d | %d / %d / %d |" %
                    (pictures, n, title, world, what, coins[n - 1], checkpoints, m0, m0 + 500, m0 + 1000))
    with open(os.path.join(ROOT, "docs", "levels", "README.md"), "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
