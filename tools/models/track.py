"""The track pieces and scenery. Each stands on the ground (y = 0) with its origin in the
middle of its footprint, x along the track, z across it (the track is 6 m wide, z -3..3;
+z is the far side from the game's camera). Each builder returns the companion JSON's
content: the size and the colliders that match what is drawn, in the piece's frame.
"""
import math
import tempfile

import bmesh
import bpy

import swatches
from geom import Mesh, make_object, material

TEXTURES = tempfile.mkdtemp(prefix="stuntline-models-")


def info(kind, colliders, triangles, note):
    return {"kind": kind, "colliders": colliders, "triangles": triangles,
            "frame": "origin on the ground in the middle of the footprint; x along the track, y up, "
                     "z across (+z away from the game's camera)", "note": note}


def box_collider(centre, size, trigger=False):
    c = {"type": "box", "center": [round(v, 3) for v in centre], "size": [round(v, 3) for v in size]}
    if trigger:
        c["isTrigger"] = True
    return c


def ramp():
    length, height, width = 4.0, 1.5, 3.0
    mats = {"Wood": material("Wood", (255, 255, 255), texture=swatches.wood(TEXTURES), roughness=0.9),
            "Beam": material("Beam", (110, 74, 42), roughness=0.9),
            "Metal": material("Metal", (150, 150, 155), metallic=0.8, roughness=0.4)}
    m = Mesh()
    m.uv_scale["Wood"] = 1.2

    def deck(t):  # the riding surface rises ever more steeply to the lip
        return (-length / 2 + length * t, height * t ** 1.8)

    stations = [i / 10 for i in range(11)]
    planks = 10
    pitch = width / planks
    for k in range(planks):
        z0 = -width / 2 + k * pitch + 0.015
        z1 = z0 + pitch - 0.03
        rings = []
        for t in stations:
            x, y = deck(t)
            rings.append([(x, y, z1), (x, y, z0), (x, y - 0.05, z0), (x, y - 0.05, z1)])
        m.loft(rings, "Wood", smooth=False)
    # The frame under the deck: stringers along each side and the middle, posts down to the
    # ground, a sill on the ground and crossed braces under the lip.
    for z in (-width / 2 + 0.08, 0.0, width / 2 - 0.08):
        rings = []
        for t in stations:
            x, y = deck(t)
            rings.append([(x, y - 0.05, z + 0.06), (x, y - 0.05, z - 0.06), (x, y - 0.2, z - 0.06),
                          (x, y - 0.2, z + 0.06)])
        m.loft(rings, "Beam", smooth=False)
        m.box((0, 0.05, z), (length, 0.1, 0.12), "Beam")
        for t in (0.45, 0.75, 1.0):
            x, y = deck(t)
            m.box((x - 0.06, (y - 0.05) / 2, z), (0.12, y - 0.05, 0.12), "Beam")
    x = length / 2 - 0.06
    for z0, z1 in ((-width / 2 + 0.1, 0.0), (0.0, width / 2 - 0.1)):
        for y0, y1 in ((0.1, height - 0.25), (height - 0.25, 0.1)):
            m.cylinder((x, y0, z0), (x, y1, z1), 0.03, "Beam", n=4, smooth=False)
    m.box((x + 0.01, height - 0.07, 0), (0.04, 0.04, width), "Metal")  # the lip's steel edge
    make_object("Ramp", m, mats)
    profile = [[round(deck(t)[0], 3), round(deck(t)[1], 3)] for t in stations] + [[length / 2, 0.0]]
    return info("track", [{"type": "profile", "points": profile, "width": width}], m.triangles(),
                "a wooden kicker rising from x = -2 to its lip at x = +2, 1.5 m up")


def container():
    sx, sy, sz = 3.0, 1.5, 3.0
    mats = {"Steel": material("Steel", (176, 64, 48), metallic=0.3, roughness=0.6),
            "Frame": material("ContainerFrame", (130, 44, 34), metallic=0.3, roughness=0.6),
            "Metal": material("Metal", (170, 170, 175), metallic=0.8, roughness=0.4)}
    m = Mesh()
    m.box((0, sy / 2, 0), (sx - 0.04, sy - 0.04, sz - 0.04), "Steel")
    # Corrugation on the four walls, the corner posts and the top and bottom rails.
    ribs = 14
    for i in range(ribs):
        x = -sx / 2 + 0.15 + i * (sx - 0.3) / (ribs - 1)
        for z in (-sz / 2, sz / 2):
            m.box((x, sy / 2, z), (0.09, sy - 0.2, 0.04), "Steel")
        zr = -sz / 2 + 0.15 + i * (sz - 0.3) / (ribs - 1)
        m.box((-sx / 2, sy / 2, zr), (0.04, sy - 0.2, 0.09), "Steel")
    for x in (-sx / 2 + 0.05, sx / 2 - 0.05):
        for z in (-sz / 2 + 0.05, sz / 2 - 0.05):
            m.box((x, sy / 2, z), (0.1, sy, 0.1), "Frame")
    for y in (0.05, sy - 0.05):
        for z in (-sz / 2 + 0.05, sz / 2 - 0.05):
            m.box((0, y, z), (sx, 0.1, 0.1), "Frame")
        for x in (-sx / 2 + 0.05, sx / 2 - 0.05):
            m.box((x, y, 0), (0.1, 0.1, sz), "Frame")
    # The doors at the front end: a seam, four locking bars and their handles.
    x = sx / 2
    m.box((x, sy / 2, 0), (0.03, sy - 0.2, 0.03), "Frame")
    for z in (-1.0, -0.35, 0.35, 1.0):
        m.cylinder((x + 0.03, 0.12, z), (x + 0.03, sy - 0.12, z), 0.02, "Metal", n=6, smooth=False)
        m.box((x + 0.05, 0.7, z + 0.08), (0.03, 0.04, 0.18), "Metal")
    make_object("Container", m, mats)
    return info("track", [box_collider((0, sy / 2, 0), (sx, sy, sz))], m.triangles(),
                "a shipping container to hop; the level plans' container is 3 x 1.5 x 3 m")


def checkpoint():
    mats = {"Pump": material("Pump", (230, 60, 40), roughness=0.5),
            "White": material("White", (240, 240, 240), roughness=0.5),
            "Dark": material("Dark", (35, 35, 38), roughness=0.7),
            "Screen": material("Screen", (90, 200, 120), emission=(60, 160, 90)),
            "Pole": material("Pole", (200, 200, 205), metallic=0.8, roughness=0.3),
            "Flag": material("Flag", (30, 160, 240), roughness=0.8)}
    m = Mesh()
    z = 2.4  # the stand is on the far edge of the track
    # The fuel pump: plinth, body, head with its screen, and a hose to the holstered nozzle.
    m.box((0, 0.075, z), (1.0, 0.15, 0.7), "Dark")
    m.box((0, 0.75, z), (0.6, 1.2, 0.4), "Pump")
    m.box((0, 1.45, z), (0.66, 0.3, 0.46), "White")
    m.box((0, 1.45, z - 0.235), (0.4, 0.16, 0.02), "Screen")
    m.box((0, 0.95, z - 0.205), (0.44, 0.3, 0.02), "White")
    m.tube([(0.3, 1.2, z - 0.1), (0.45, 0.9, z - 0.2), (0.42, 0.5, z - 0.22), (0.33, 0.75, z - 0.22)], 0.025,
           "Dark", n=6)
    m.box((0.33, 0.8, z - 0.22), (0.06, 0.14, 0.06), "Dark")
    # A canopy on two posts over the pump, with a white fascia.
    for x in (-0.9, 0.9):
        m.cylinder((x, 0, z + 0.3), (x, 2.4, z + 0.3), 0.05, "Pole", n=8)
    m.box((0, 2.5, z), (2.2, 0.2, 1.4), "White")
    m.box((0, 2.5, z - 0.71), (2.2, 0.12, 0.02), "Pump")
    # The flag: a pole beside the pump and a flag in three waves.
    fx = -1.3
    m.cylinder((fx, 0, z), (fx, 4.0, z), 0.04, "Pole", n=8)
    m.sphere((fx, 4.04, z), 0.07, "Pole", n_u=8, n_v=5)
    rows = []
    for i in range(9):
        x = fx + 0.04 + i * 0.14
        dz = 0.08 * math.sin(i * 1.1)
        rows.append([(x, 3.9, z + dz + 0.01), (x, 3.9, z + dz - 0.01), (x, 3.2 + 0.02 * i, z + dz - 0.01),
                     (x, 3.2 + 0.02 * i, z + dz + 0.01)])
    m.loft(rows, "Flag", smooth=False)
    make_object("CheckPoint", m, mats)
    return info("track", [box_collider((0, 3, 0), (1, 6, 6), trigger=True)], m.triangles(),
                "stands at the track's centre line; the pump and flag are on the far edge (z = 2.4), the "
                "trigger spans the track as the level plans' checkpoint does")


def finish():
    mats = {"Chequer": material("Chequer", (255, 255, 255), texture=swatches.chequer(TEXTURES), roughness=0.7),
            "Post": material("Post", (220, 220, 225), metallic=0.6, roughness=0.4),
            "Banner": material("Banner", (200, 30, 30), roughness=0.7),
            "Letters": material("Letters", (250, 250, 250), roughness=0.6)}
    m = Mesh()
    m.uv_scale["Chequer"] = 1.0
    span, tall = 3.4, 4.6
    for z in (-span, span):
        m.box((0, tall / 2, z), (0.3, tall, 0.3), "Chequer")
        m.box((0, 0.1, z), (0.6, 0.2, 0.6), "Post")
    m.box((0, tall - 0.1, 0), (0.3, 0.2, 2 * span + 0.3), "Chequer")
    m.box((0, tall - 0.65, 0), (0.12, 0.9, 2 * span - 0.4), "Banner")
    m.box((0, tall - 0.15 - 1.25, 0), (0.14, 0.1, 2 * span - 0.4), "Chequer")
    for z in (-span + 0.8, span - 0.8):
        m.cylinder((0, tall - 0.2, z), (0, tall - 0.2 - 0.2, z), 0.02, "Post", n=4, smooth=False)
    obj = make_object("Finish", m, mats)
    triangles = m.triangles()
    # The word on both faces of the banner.
    for side in (1, -1):
        curve = bpy.data.curves.new("FinishText", "FONT")
        curve.body = "FINISH"
        curve.size = 0.75
        curve.extrude = 0.015
        curve.resolution_u = 2
        curve.align_x, curve.align_y = "CENTER", "CENTER"
        text = bpy.data.objects.new("FinishText", curve)
        bpy.context.scene.collection.objects.link(text)
        # Blender frame: the banner's faces look along x; the text is written in its xy
        # plane, so stand it up and turn it to face out of the banner.
        text.rotation_euler = (math.radians(90), 0, math.radians(90 if side > 0 else -90))
        text.location = (side * 0.075, 0, tall - 0.65)
        # Written as it reads: the model loader takes the file's right-handed frame into
        # the game's left-handed one, so the word shows the right way round in the game
        # (and mirrored in Blender and in the previews).
        curve.materials.append(mats["Letters"])
        deps = bpy.context.evaluated_depsgraph_get()
        mesh = bpy.data.meshes.new_from_object(text.evaluated_get(deps))
        triangles += sum(len(p.vertices) - 2 for p in mesh.polygons)
        letters = bpy.data.objects.new("FinishLetters", mesh)
        letters.matrix_world = text.matrix_world
        bpy.context.scene.collection.objects.link(letters)
        bpy.data.objects.remove(text)
        with bpy.context.temp_override(active_object=obj, selected_editable_objects=[obj, letters]):
            bpy.ops.object.join()
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    bm.to_mesh(obj.data)
    bm.free()
    return info("track", [box_collider((0, 3, 0), (1, 6, 6), trigger=True)],
                triangles, "a gate across the track at its centre line; the trigger matches the level plans' finish")


def spikes():
    mats = {"Stripes": material("Hazard", (255, 255, 255), texture=swatches.hazard(TEXTURES), roughness=0.6),
            "Steel": material("Spike", (190, 195, 200), metallic=0.9, roughness=0.25),
            "Dark": material("Dark", (40, 40, 42), roughness=0.8)}
    m = Mesh()
    m.uv_scale["Stripes"] = 2.0
    sx, sz, base = 2.0, 3.0, 0.12
    m.box((0, base / 2, 0), (sx, base, sz), "Stripes")
    rows_x, rows_z, tall = 7, 10, 0.42
    for i in range(rows_x):
        for k in range(rows_z):
            x = -sx / 2 + 0.15 + i * (sx - 0.3) / (rows_x - 1)
            z = -sz / 2 + 0.15 + k * (sz - 0.3) / (rows_z - 1) + (0.08 if i % 2 else -0.08)
            h = tall * (0.8 + 0.2 * ((i * 7 + k * 3) % 5) / 4)
            r = 0.06
            m.hull([(x - r, base, z - r), (x + r, base, z - r), (x + r, base, z + r), (x - r, base, z + r),
                    (x, base + h, z)], "Steel")
    for z in (-sz / 2 - 0.05, sz / 2 + 0.05):
        m.box((0, 0.15, z), (sx + 0.1, 0.3, 0.1), "Dark")
    make_object("Spikes", m, mats)
    return info("hazard", [box_collider((0, 0.27, 0), (sx, 0.54, sz))],
                m.triangles(), "a bed of steel spikes on a striped plate; touching it is a crash")


def hills():
    mats = {"Near": material("HillNear", (92, 130, 80), roughness=1.0),
            "Far": material("HillFar", (130, 160, 150), roughness=1.0)}
    m = Mesh()
    width = 80.0

    def ridge(x, phase, height):
        t = x / width * 2 * math.pi
        return height * (0.55 + 0.25 * math.sin(t * 2 + phase) + 0.15 * math.sin(t * 5 + 2 * phase)
                         + 0.05 * math.sin(t * 11 + phase))

    for depth, phase, height, mat in ((4.0, 1.3, 16.0, "Far"), (0.0, 0.0, 10.0, "Near")):
        n = 48
        xs = [-width / 2 + width * i / n for i in range(n + 1)]
        rings = []
        for x in xs:
            y = ridge(x, phase, height) * (math.sin(math.pi * (x + width / 2) / width) ** 0.4)
            rings.append([(x, y, depth - 1.0), (x, y, depth + 1.0), (x, 0, depth + 1.0), (x, 0, depth - 1.0)])
        m.loft(rings, mat, smooth=True)
    make_object("Hills", m, mats)
    return info("scenery", [], m.triangles(),
                "two ranges of hills for a far parallax layer (no collider); scale it to taste")


def tree():
    mats = {"Bark": material("Bark", (96, 64, 40), roughness=1.0),
            "Needles": material("Needles", (40, 100, 56), roughness=1.0)}
    m = Mesh()
    m.cylinder((0, 0, 0), (0, 1.6, 0), 0.18, "Bark", n=8, r1=0.12)
    for y0, r, h in ((1.0, 1.5, 2.4), (2.2, 1.15, 2.1), (3.3, 0.8, 1.8)):
        pts = [(r * math.cos(2 * math.pi * i / 9), y0 + 0.15 * (i % 2), r * math.sin(2 * math.pi * i / 9))
               for i in range(9)]
        m.hull(pts + [(0, y0 + h, 0), (0, y0 - 0.1, 0)], "Needles")
    make_object("Tree", m, mats)
    return info("scenery", [], m.triangles(), "a pine, 5 m tall, for the near parallax layers")


def rocks():
    mats = {"Rock": material("Rock", (128, 122, 114), roughness=1.0),
            "Moss": material("Moss", (96, 112, 70), roughness=1.0)}
    m = Mesh()
    for cx, cz, r, seed in ((0.0, 0.0, 0.9, 1), (1.0, 0.4, 0.55, 2), (-0.9, -0.3, 0.45, 3)):
        pts = []
        for i in range(14):
            a = 2.4 * i + seed
            b = math.acos(1 - (i + 0.5) / 14)  # upper half only: rocks sit on the ground
            k = 0.8 + 0.35 * ((i * 7 + seed * 5) % 6) / 5
            pts.append((cx + r * k * math.sin(b) * math.cos(a), r * 0.8 * k * math.cos(b),
                        cz + r * k * math.sin(b) * math.sin(a)))
        pts += [(cx + r * math.cos(a), 0, cz + r * math.sin(a)) for a in (0.3, 1.9, 3.4, 5.0)]
        m.hull(pts, "Rock")
    m.hull([(0.4, 0.62, 0.2), (-0.2, 0.7, -0.1), (0.1, 0.78, 0.3), (-0.3, 0.6, 0.35), (0.0, 0.65, -0.4),
            (0.1, 0.6, 0.1)], "Moss")
    make_object("Rocks", m, mats)
    return info("scenery", [], m.triangles(), "a cluster of three rocks beside the track")


def cactus():
    mats = {"Cactus": material("Cactus", (82, 132, 72), roughness=1.0),
            "Tip": material("CactusTip", (150, 160, 96), roughness=1.0)}
    m = Mesh()
    # A saguaro 5 m tall: a ribbed trunk and two arms that bend up from its sides.
    m.tube([(0, 0, 0), (0, 2.5, 0), (0, 4.75, 0)], [0.34, 0.32, 0.28], "Cactus", n=8)
    m.hull([(0.28 * math.cos(2 * math.pi * i / 8), 4.75, 0.28 * math.sin(2 * math.pi * i / 8)) for i in range(8)]
           + [(0, 5.0, 0)], "Tip")
    for side, y0, up in ((-1, 2.1, 1.5), (1, 2.8, 1.2)):
        m.tube([(side * 0.2, y0, 0), (side * 0.7, y0 + 0.08, 0), (side * 0.92, y0 + 0.35, 0),
                (side * 0.95, y0 + 0.35 + up, 0)], [0.2, 0.2, 0.19, 0.16], "Cactus", n=8)
    make_object("Cactus", m, mats)
    return info("scenery", [], m.triangles(), "a saguaro cactus, 5 m tall, for the canyon (no collider)")


def crane():
    mats = {"Paint": material("CranePaint", (222, 96, 34), roughness=0.8),
            "Steel": material("CraneSteel", (70, 72, 78), metallic=0.6, roughness=0.5),
            "Cab": material("CraneCab", (232, 232, 222), roughness=0.7),
            "Glass": material("CraneGlass", (52, 70, 90), roughness=0.2)}
    m = Mesh()
    # A quay crane 46 m tall on four legs: a portal over the quay, a boom out over the water
    # and back over the land, a tower with its stays, and the driver's cab under the boom.
    leg, span, deep = 28.0, 14.0, 12.0
    for x in (-span / 2, span / 2):
        for z in (-deep / 2, deep / 2):
            m.box((x, leg / 2, z), (0.9, leg, 0.9), "Paint")
        m.box((x, 0.6, 0), (1.4, 1.2, deep + 1.4), "Steel")  # the bogies on the rails
        m.box((x, leg * 0.45, 0), (0.5, 0.6, deep), "Paint")  # a brace between the legs
    m.box((0, leg - 1, 0), (span + 1, 1.6, deep + 1), "Paint")
    m.box((-6, leg + 5, 0), (56, 1.4, 1.6), "Paint")
    m.box((0, leg + 9, 0), (1.2, 18, 1.2), "Paint")
    m.box((-12, leg + 11, 0), (26, 0.3, 0.3), "Steel", rot=-25)
    m.box((10, leg + 11, 0), (22, 0.3, 0.3), "Steel", rot=32)
    m.box((-8, leg + 2.8, -1.2), (3, 2.4, 2.4), "Cab")
    m.box((-9.52, leg + 3.0, -1.2), (0.04, 1.2, 2.0), "Glass")
    m.box((-20, leg - 6, 0), (0.15, 22, 0.15), "Steel")
    m.box((-20, leg - 17.4, 0), (2.4, 0.8, 2.4), "Steel")  # the spreader on its cable
    make_object("Crane", m, mats)
    return info("scenery", [], m.triangles(),
                "a quay crane, 46 m tall, its boom along x, for the harbour (no collider)")


PIECES = {"ramp": ramp, "container": container, "checkpoint": checkpoint, "finish": finish, "spikes": spikes,
          "hills": hills, "tree": tree, "rocks": rocks, "cactus": cactus, "crane": crane}
