"""Loads the exported models back (through Blender's glTF importer) and renders a small
preview of each to PNG with the workbench engine:

    blender -b --python tools/models/render_previews.py -- --models content/models --out docs/models

Besides one picture per model it renders the rider seated on bike0 (the rider's origin put
on the bike's seat point), and the rider with its limbs bent, to show the skinning.
"""
import argparse
import math
import os
import struct
import sys
import zlib

import bpy
from mathutils import Euler, Vector

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import layout  # noqa: E402
from geom import reset_scene, to_blender  # noqa: E402

SIZE = (480, 300)


def import_glb(path):
    # Blender 3.4's importer still spells numpy's bool type np.bool, which numpy 1.24 took away.
    import numpy
    if "bool" not in numpy.__dict__:
        numpy.bool = bool
    before = set(bpy.data.objects)
    bpy.ops.import_scene.gltf(filepath=path)
    return [o for o in bpy.data.objects if o not in before]


def scene_bounds():
    lo, hi = Vector((1e9,) * 3), Vector((-1e9,) * 3)
    deps = bpy.context.evaluated_depsgraph_get()
    for o in bpy.context.scene.objects:
        if o.type != "MESH":
            continue
        ev = o.evaluated_get(deps)
        for v in ev.data.vertices:
            w = ev.matrix_world @ v.co
            lo = Vector(map(min, lo, w))
            hi = Vector(map(max, hi, w))
    return lo, hi


def setup_render(path, view):
    scene = bpy.context.scene
    scene.render.engine = "BLENDER_WORKBENCH"
    scene.render.resolution_x, scene.render.resolution_y = SIZE
    scene.render.resolution_percentage = 100
    scene.render.film_transparent = False
    scene.render.image_settings.file_format = "PNG"
    scene.render.filepath = path
    shading = scene.display.shading
    shading.light = "STUDIO"
    shading.color_type = "TEXTURE"
    shading.show_object_outline = True
    shading.show_cavity = True
    shading.cavity_type = "WORLD"
    shading.show_shadows = False
    shading.show_specular_highlight = False
    shading.background_type = "VIEWPORT"
    shading.background_color = (0.62, 0.72, 0.82)
    scene.display.render_aa = "8"
    if scene.world is None:
        scene.world = bpy.data.worlds.new("World")
    scene.world.color = (0.62, 0.72, 0.82)

    lo, hi = scene_bounds()
    centre = (lo + hi) / 2
    radius = max((hi - lo).length / 2, 0.1)
    cam_data = bpy.data.cameras.new("PreviewCamera")
    cam_data.lens = 50
    cam = bpy.data.objects.new("PreviewCamera", cam_data)
    scene.collection.objects.link(cam)
    # view: a direction in the game's frame from the model to the camera (the game's
    # camera looks from -z). Back off until every corner of the bounds is in the picture.
    d = to_blender(view).normalized()
    rot = (-d).to_track_quat("-Z", "Y")
    right, up = rot @ Vector((1, 0, 0)), rot @ Vector((0, 1, 0))
    aspect = SIZE[0] / SIZE[1]
    tan_h = cam_data.sensor_width / (2 * cam_data.lens)
    tan_v = tan_h / aspect
    distance = 0.0
    for corner in ((x, y, z) for x in (lo.x, hi.x) for y in (lo.y, hi.y) for z in (lo.z, hi.z)):
        c = Vector(corner) - centre
        depth = c.dot(d)
        distance = max(distance, abs(c.dot(right)) / tan_h + depth, abs(c.dot(up)) / tan_v + depth)
    cam.location = centre + d * distance * 1.08
    cam.rotation_euler = rot.to_euler()
    cam_data.clip_end = radius * 20
    scene.camera = cam


def write_rgb_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def render(path, view=(0.45, 0.35, -1.0)):
    """Renders from view and mirrors the picture left to right: the game's world is
    left-handed (+z away from its camera), so this is the model as the game shows it."""
    setup_render(path, view)
    bpy.ops.render.render(write_still=True)
    image = bpy.data.images.load(path)
    w, h = image.size
    px = image.pixels[:]
    rows = []
    for y in range(h - 1, -1, -1):  # PNG rows run top down, Blender's bottom up
        row = px[y * w * 4:(y + 1) * w * 4]
        rows.append([tuple(int(row[x * 4 + c] * 255 + 0.5) for c in range(3)) for x in range(w - 1, -1, -1)])
    bpy.data.images.remove(image)
    write_rgb_png(path, rows)
    print("preview", path)


def swap_swatch(path):
    image = bpy.data.images.load(os.path.abspath(path))
    for m in bpy.data.materials:
        if m.name in ("Paint", "Outfit") and m.use_nodes:
            for node in m.node_tree.nodes:
                if node.type == "TEX_IMAGE":
                    node.image = image


def pose_rider(objects):
    """Bends the rider's elbows and knees and turns the head, to show the weights."""
    arm = next(o for o in objects if o.type == "ARMATURE")
    bends = {"ForearmL": 35, "ForearmR": -25, "ShinL": 40, "ShinR": -30, "Head": 20, "Spine": 10,
             "UpperArmL": 25, "ThighR": 20}
    for name, deg in bends.items():
        pb = arm.pose.bones[name]
        pb.rotation_mode = "XYZ"
        pb.rotation_euler = Euler((math.radians(deg), 0, math.radians(deg / 2)))
    bpy.context.view_layer.update()


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--models", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--view", nargs=3, type=float, help="direction to the camera, game frame")
    parser.add_argument("--size", nargs=2, type=int, help="picture width and height in pixels")
    parser.add_argument("--swatch", help="a paint or outfit PNG to put on the Paint and Outfit materials, as the "
                                         "game does per bike")
    args = parser.parse_args(argv)
    global SIZE
    if args.size:
        SIZE = tuple(args.size)
    os.makedirs(args.out, exist_ok=True)
    names = sorted(f[:-4] for f in os.listdir(args.models) if f.endswith(".glb"))
    if args.only:
        names = [n for n in names if n in args.only] + [n for n in args.only if n.startswith("combo")]
    view = tuple(args.view) if args.view else (0.45, 0.35, -1.0)
    for name in names:
        if name.startswith("combo"):
            continue
        reset_scene()
        import_glb(os.path.join(args.models, name + ".glb"))
        if args.swatch:
            swap_swatch(args.swatch)
        render(os.path.join(args.out, name + ".png"), view)
    have = all(os.path.exists(os.path.join(args.models, n + ".glb")) for n in ("bike0", "rider"))
    if have and (not args.only or "combo" in args.only):
        reset_scene()
        import_glb(os.path.join(args.models, "bike0.glb"))
        for o in import_glb(os.path.join(args.models, "rider.glb")):
            if o.parent is None:
                o.location = to_blender((*layout.SEAT, 0.0))
        render(os.path.join(args.out, "bike0-rider.png"), view)
        reset_scene()
        pose_rider(import_glb(os.path.join(args.models, "rider.glb")))
        render(os.path.join(args.out, "rider-bent.png"), view)


if __name__ == "__main__":
    main()
