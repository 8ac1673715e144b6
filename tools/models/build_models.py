"""Builds every model of the game and writes it as glTF 2.0 binary (.glb), with a companion
.json that gives its nodes, origin, size and colliders, into the output folder:

    blender -b --python tools/models/build_models.py -- --out content/models [--only NAME ...]

Models: bike0..bike3, rider, and the track pieces of track.py. The bikes embed paint<N>.png
and the rider outfit0.png from content/textures/bike/ as their default textures.
"""
import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import bike  # noqa: E402
import geom  # noqa: E402
import layout  # noqa: E402
import rider  # noqa: E402
import track  # noqa: E402

TEXTURES = os.path.normpath(os.path.join(HERE, "..", "..", "content", "textures", "bike"))


def bounds(objects):
    """The axis-aligned box round the objects' points, in the game's frame."""
    lo, hi = [1e9] * 3, [-1e9] * 3
    for o in objects:
        if o.type != "MESH":
            continue
        for v in o.data.vertices:
            w = o.matrix_world @ v.co
            g = (w.x, w.z, -w.y)
            lo = [min(a, b) for a, b in zip(lo, g)]
            hi = [max(a, b) for a, b in zip(hi, g)]
    return {"min": [round(c, 3) for c in lo], "max": [round(c, 3) for c in hi]}


def write(out, name, info):
    geom.export_glb(os.path.join(out, name + ".glb"))
    info = dict(info)
    info["model"] = name + ".glb"
    info["bounds"] = bounds(list(bpy_objects()))
    info["size"] = [round(b - a, 3) for a, b in zip(info["bounds"]["min"], info["bounds"]["max"])]
    with open(os.path.join(out, name + ".json"), "w") as f:
        json.dump(info, f, indent=1, sort_keys=True)
        f.write("\n")
    print("built %s: %s triangles" % (name, info.get("triangles")))


def bpy_objects():
    import bpy
    return bpy.context.scene.objects


def build_bike(out, index):
    geom.reset_scene()
    paint = os.path.join(TEXTURES, "paint%d.png" % index)
    _, triangles = bike.build(index, paint)
    write(out, "bike%d" % index, {
        "kind": "bike",
        "style": bike.VARIANTS[index]["name"],
        "frame": "the bike's root: x forward, y up, z across (+z the rider's left), wheel centres at y = 0",
        "nodes": {n: list(p) for n, p in layout.NODES.items()},
        "wheelRadius": layout.WHEEL_RADIUS,
        "steeringTop": [round(c, 4) for c in layout.STEERING_TOP],
        "rake": round(layout.RAKE, 2),
        "paintMaterial": "Paint",
        "defaultTexture": "textures/bike/paint%d.png" % index,
        "triangles": sum(triangles.values()),
        "trianglesPerNode": triangles,
    })


def build_rider(out):
    geom.reset_scene()
    info = rider.build(os.path.join(TEXTURES, "outfit0.png"))
    write(out, "rider", info)


def build_track(out, name):
    geom.reset_scene()
    info = track.PIECES[name]()
    write(out, name, info)


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder to write the .glb and .json files into")
    parser.add_argument("--only", nargs="*", help="build only these models (e.g. bike0 rider ramp)")
    args = parser.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    jobs = {"bike%d" % i: (lambda i=i: build_bike(args.out, i)) for i in bike.VARIANTS}
    jobs["rider"] = lambda: build_rider(args.out)
    for name in track.PIECES:
        jobs[name] = lambda name=name: build_track(args.out, name)
    wanted = args.only or list(jobs)
    unknown = [n for n in wanted if n not in jobs]
    if unknown:
        sys.exit("build_models: no model called %s (there are: %s)" % (", ".join(unknown), ", ".join(jobs)))
    for name in wanted:
        jobs[name]()


if __name__ == "__main__":
    main()
