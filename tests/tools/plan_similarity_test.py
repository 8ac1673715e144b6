#!/usr/bin/env python3
"""The plan similarity score (tools/plans/plan_similarity.py): what it reads from a plan and
how it ranks pairs, on small plans written here."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "plans"))
import plan_similarity as ps  # noqa: E402

HEAD = "level L\nstart 6\n"
TAIL = "finish\nflat 15\nslope 50 8\nflat 80\n"
BASE = "flat 60\nramp 12 3\ngap 10\nlanding 14 -3\nflat 20\ncontainer 12 2 sink\nflat 30\ndropramp 8 2\nflat 20\n"


def plan(body, tail=TAIL):
    return ps.pieces(HEAD + body + tail)


class PiecesTest(unittest.TestCase):
    def test_what_a_plan_reads_as(self):
        cases = [
            # (body, pieces)
            ("flat 40\ncoins 5 1.2 3\nflat 20\ncheckpoint\nflat 10\n", [("flat", (70.0,))]),
            ("hint 5 Go\nslope 20 3\nslope 20 -3\n", [("slope-up", (20.0, 3.0)), ("slope-down", (20.0, -3.0))]),
            ("flat 5\ngap 8\nflat 5\ngap 8 2\n",
             [("flat", (5.0,)), ("gap", (8.0, 0.0)), ("flat", (5.0,)), ("gap", (8.0, 2.0))]),
            ("flat 5\ncontainer 12 2\ncontainer 12 2 tip\nliftgate 25\n",
             [("flat", (5.0,)), ("container", (12.0, 2.0)), ("container-tip", (12.0, 2.0)), ("liftgate", (25.0,))]),
            ("repeat 2\nramp 8 1\nlanding 8 -1\nend\n", [("ramp", (8.0, 1.0)), ("landing", (8.0, -1.0))] * 2),
        ]
        for body, expected in cases:
            with self.subTest(body=body):
                self.assertEqual(plan(body), expected)

    def test_the_run_out_past_the_finish_is_left_out(self):
        self.assertEqual(plan("flat 10\n", "finish\nramp 8 8\ngap 90\n"), [("flat", (10.0,))])

    def test_faults_name_the_plan_and_line(self):
        for text, words in [
            (HEAD + "flat 10\n", "no finish"),
            (HEAD + "repeat 2\nflat 10\n" + TAIL, "without its 'end'"),
            (HEAD + "flat ten\n" + TAIL, "expected numbers"),
            (HEAD + "end\n" + TAIL, "without a 'repeat'"),
        ]:
            with self.subTest(words=words):
                with self.assertRaisesRegex(ps.PlanFault, "Here.track.*" + words):
                    ps.pieces(text, "Here.track")


class SimilarityTest(unittest.TestCase):
    def test_pairs_rank_as_a_player_would_see_them(self):
        base = plan(BASE)
        renumbered = plan(BASE.replace("60", "70").replace("12 3", "14 3.5").replace("gap 10", "gap 12"))
        reordered = plan("flat 60\ncontainer 12 2 sink\nflat 30\ndropramp 8 2\nflat 20\nramp 12 3\ngap 10\n"
                         "landing 14 -3\nflat 20\n")
        other = plan("flat 30\nslope 20 4\ncontainer 8 3 tip\nflat 10\nliftgate 20\nflat 40\nslope 20 -4\n")
        self.assertEqual(ps.similarity(base, base), 1.0)
        scores = [ps.similarity(base, b) for b in (renumbered, reordered, other)]
        self.assertGreater(scores[0], ps.WHOLE_LIMIT, "new numbers on the same pieces are a copy")
        self.assertGreater(scores[0], scores[1])
        self.assertGreater(scores[1], scores[2])
        self.assertLess(scores[2], 0.3)
        self.assertAlmostEqual(ps.similarity(base, other), ps.similarity(other, base))

    def test_size_differences_cost_at_most_half_a_piece(self):
        cases = [
            # (a, b, cost)
            (("flat", (40.0,)), ("flat", (40.0,)), 0.0),
            (("flat", (40.0,)), ("flat", (20.0,)), 0.25),
            (("gap", (10.0, 0.0)), ("gap", (10.0, -1.0)), 0.125),  # small heights count from 2
            (("gap", (10.0, 40.0)), ("gap", (10.0, -40.0)), 0.25),  # a field's difference stops at 1
            (("ramp", (12.0, 3.0)), ("landing", (12.0, -3.0)), 1.0),
        ]
        for a, b, cost in cases:
            with self.subTest(a=a, b=b):
                self.assertAlmostEqual(ps.swap_cost(a, b), cost)

    def test_the_opening_is_scored_on_its_own(self):
        opening = "flat 90\nramp 16 4\ngap 20 -2\nlanding 18 -2\nflat 40\n"
        a = plan(opening + "container 12 2 sink\nflat 20\nliftgate 25\nflat 40\nslope 20 3\nslope 20 -3\n")
        b = plan(opening + "repeat 3\nramp 8 1\ngap 6\nlanding 8 -1\nend\nflat 30\n")
        table = ps.scores({"LevelA": a, "LevelB": b})
        whole, start = table[("LevelA", "LevelB")]
        self.assertLess(whole, ps.WHOLE_LIMIT)
        self.assertGreater(start, ps.OPENING_LIMIT)


if __name__ == "__main__":
    unittest.main()
