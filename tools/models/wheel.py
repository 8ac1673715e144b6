"""A bike wheel about its axle (the origin), turning about z: tyre, rim, hub, spokes and
an optional brake disc on the right (-z) side."""
import math

from mathutils import Matrix, Vector

from geom import Mesh


def wheel(style, radius, disc=False, sprocket=False):
    """style: "knobby", "slick" or "fat" tyres; spokes "wire" or "cast" follow the style
    ("slick" has cast spokes)."""
    m = Mesh()
    axis = (0, 0, 1)
    if style == "fat":
        section = (0.06, 0.1)  # radial and axial half-sizes of the tyre's section
    elif style == "slick":
        section = (0.055, 0.08)
    else:
        section = (0.05, 0.07)
    knob = 0.016 if style == "knobby" else 0.0
    major = radius - section[0] - knob
    m.torus((0, 0, 0), axis, major, section, "Tyre", n_major=32, n_minor=8)
    if knob:
        rows = 30
        for i in range(rows):
            a = 2 * math.pi * (i + 0.5) / rows
            radial = Vector((math.cos(a), math.sin(a), 0))
            tangent = Vector((-math.sin(a), math.cos(a), 0))
            for z in ((-0.035, 0.035) if i % 2 else (0.0,)):
                centre = radial * (radius - knob / 2 - 0.002) + Vector((0, 0, z))
                rot = Matrix((tangent, radial, (0, 0, 1))).transposed()
                m.box(centre, (0.04, knob + 0.006, 0.04), "Tyre", rot=rot)
    rim_r = major - section[0] + 0.01
    m.torus((0, 0, 0), axis, rim_r, (0.016, 0.022), "Rim", n_major=32, n_minor=4, smooth=False)
    hub_half = 0.075 if style == "fat" else 0.065
    m.cylinder((0, 0, -hub_half), (0, 0, hub_half), 0.05, "Hub", n=12)
    m.cylinder((0, 0, -hub_half - 0.02), (0, 0, hub_half + 0.02), 0.018, "Metal", n=6)
    if style == "slick":
        # Five cast spokes, each a flat tapered blade.
        for i in range(5):
            a = 2 * math.pi * i / 5 + 0.3
            d = Vector((math.cos(a), math.sin(a), 0))
            t = Vector((-d.y, d.x, 0))
            pts = []
            for r, w in ((0.045, 0.03), (rim_r - 0.01, 0.014)):
                for s in (-1, 1):
                    for z in (-0.018, 0.018):
                        pts.append(d * r + t * (w * s) + Vector((0, 0, z)))
            m.hull(pts, "Rim")
    else:
        spokes = 24
        for i in range(spokes):
            a = 2 * math.pi * i / spokes
            side = 1 if i % 2 else -1
            lead = 0.35 if (i // 2) % 2 else -0.35  # crossed lacing
            hub = Vector((math.cos(a + lead) * 0.04, math.sin(a + lead) * 0.04, side * (hub_half - 0.015)))
            rim = Vector((math.cos(a) * (rim_r - 0.012), math.sin(a) * (rim_r - 0.012), side * 0.006))
            m.cylinder(hub, rim, 0.0055, "Metal", n=4, smooth=False)
    if disc:
        z = -(hub_half + 0.012)
        m.cylinder((0, 0, z - 0.004), (0, 0, z + 0.004), 0.12 if style != "fat" else 0.14, "Metal", n=20,
                   smooth=False)
    if sprocket:
        z = hub_half + 0.01
        m.cylinder((0, 0, z - 0.004), (0, 0, z + 0.004), 0.11, "Engine", n=20, smooth=False)
    return m
