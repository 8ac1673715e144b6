#!/usr/bin/env python3
"""Copies a level scene with its bike (and camera) standing at another x on the track.

    start_at.py IN.json OUT.json X

For pictures of what lies deep in a level (a checkpoint, a pit, the finish gate and the
end flight) without riding all the way there in a window run, whose clock-paced frames
do not follow a ride recorded headless. Put OUT.json as scenes/LEVEL.json in a copy of
the generated content and run the game with --generated on that copy.
"""
import json
import sys


def ground_at(scene, x):
    for o in scene["objects"]:
        if o["name"] != "Track":
            continue
        for c in o["children"]:
            if c.get("tag") != "Ground" or not c["name"].startswith("Ground"):
                continue
            for comp in c["components"]:
                if comp["type"] != "MeshCollider":
                    continue
                pts = comp["profile"]
                for a, b in zip(pts, pts[1:]):
                    if a[0] <= x <= b[0]:
                        t = (x - a[0]) / max(b[0] - a[0], 1e-6)
                        return a[1] + (b[1] - a[1]) * t
    raise SystemExit(f"no ground at x {x}")


def main():
    src, out, x = sys.argv[1], sys.argv[2], float(sys.argv[3])
    scene = json.load(open(src))
    y = ground_at(scene, x)
    for o in scene["objects"]:
        if o["name"] == "Bike":
            o["position"] = [x, y + 0.4, 0]
        if o["name"] == "Main Camera":
            o["position"] = [x, y + 2, -8]
    json.dump(scene, open(out, "w"), indent=1)


main()
