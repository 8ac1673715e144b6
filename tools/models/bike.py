"""The four garage bikes: one motocross layout laid on the physics parts of layout.py, with
a set of parts that sets each bike apart.

  bike0  motocross: number plates, high tail, knobby tyres
  bike1  enduro: headlight, hand guards, skid plate, tail light and plate
  bike2  racer: fairing with a screen, belly pan, tail cowl, cast wheels on slicks
  bike3  heavy: big tank, V-twin, twin pipes, crash bars, fat tyres, backrest

Every bike has the nodes Body, FrontFork, FrontWheel, RearFork and RearWheel, each with its
origin at the physics part's origin. Paint parts use the material "Paint", whose base
colour texture the game swaps for the chosen paint.
"""
import math

from mathutils import Vector

import layout as L
from geom import Mesh, make_object, material
from wheel import wheel

VARIANTS = {
    0: dict(name="motocross", tyres="knobby", plate=True, tail="high"),
    1: dict(name="enduro", tyres="knobby", headlight=True, guards=True, skid=True, tail="light"),
    2: dict(name="racer", tyres="slick", fairing=True, tail="cowl"),
    3: dict(name="heavy", tyres="fat", big_tank=True, twin=True, bars=True, tail="backrest"),
}

FRAME_COLOURS = {0: (200, 200, 205), 1: (60, 60, 66), 2: (40, 40, 44), 3: (25, 25, 28)}
FORK_COLOURS = {0: (210, 160, 50), 1: (40, 40, 44), 2: (210, 160, 50), 3: (220, 220, 225)}


def materials(index, paint_texture):
    return {
        "Paint": material("Paint", (255, 255, 255), texture=paint_texture, roughness=0.4),
        "Frame": material("Frame", FRAME_COLOURS[index], metallic=0.6, roughness=0.4),
        "Fork": material("Fork", FORK_COLOURS[index], metallic=0.7, roughness=0.3),
        "Metal": material("Metal", (205, 208, 212), metallic=0.9, roughness=0.25),
        "Engine": material("Engine", (70, 72, 78), metallic=0.5, roughness=0.5),
        "Plastic": material("Plastic", (28, 28, 30), roughness=0.7),
        "Seat": material("Seat", (34, 34, 38), roughness=0.8),
        "Tyre": material("Tyre", (24, 24, 24), roughness=0.9),
        "Rim": material("Rim", (215, 165, 50) if index == 2 else (170, 172, 178), metallic=0.7, roughness=0.35),
        "Hub": material("Hub", (120, 122, 128), metallic=0.7, roughness=0.4),
        "Lens": material("Lens", (255, 246, 200), emission=(255, 240, 180)),
        "Red": material("Red", (200, 20, 20), emission=(120, 0, 0)),
        "Screen": material("Screen", (60, 80, 100), metallic=0.2, roughness=0.1),
    }


def p3(p, z=0.0):
    return (p[0], p[1], z)


def axis_point(t, forward=0.0, z=0.0):
    """A point on the steering axis at t (0 top clamp, 1 front axle), shifted forward at
    right angles to the axis."""
    x, y = L.steering_point(t)
    d = Vector((L.FRONT_AXLE[0] - L.STEERING_TOP[0], L.FRONT_AXLE[1] - L.STEERING_TOP[1], 0)).normalized()
    n = Vector((-d.y, d.x, 0))  # forward and up, at right angles to the axis
    if n.x < 0:
        n = -n
    return (x + n.x * forward, y + n.y * forward, z)


def panel(m, outline, z_in, z_out, mat, mirror=True):
    """A flat side panel with the given xy outline from |z| = z_in to z_out, on both sides."""
    for s in ((1, -1) if mirror else (1,)):
        pts = [(x, y, s * z) for x, y in outline for z in (z_in, z_out)]
        m.hull(pts, mat)


def section_loft(m, stations, mat, n=8, smooth=True):
    """A loft through elliptical sections (x, y_centre, half_height, half_width)."""
    rings = []
    for x, yc, hh, hw in stations:
        rings.append([(x, yc + hh * math.sin(2 * math.pi * i / n), hw * math.cos(2 * math.pi * i / n))
                      for i in range(n)])
    m.loft(rings, mat, smooth=smooth)


def frame(m, v):
    """The frame: the head tube, twin spars from the head over the engine, a cradle under
    it, the long rails back to the swing arm's pivot, the subframe under the seat and the
    rear shock."""
    m.cylinder(axis_point(0.03), axis_point(0.2), 0.045, "Frame", n=10)
    head_top, head_low = axis_point(0.05), axis_point(0.18)
    for z in (-0.07, 0.07):
        spar = [(head_top[0] - 0.02, head_top[1], z), (0.8, 0.93, z), (0.5, 0.82, z), (0.42, 0.6, z),
                (0.44, 0.2, z)]
        m.tube(spar, 0.026, "Frame", n=6)
        cradle = [(head_low[0], head_low[1], z * 0.6), (1.08, 0.45, z), (1.02, 0.08, z), (0.55, 0.05, z),
                  (0.44, 0.2, z)]
        m.tube(cradle, 0.022, "Frame", n=6)
        # The rails back to the pivot, braced, and the subframe carrying the seat.
        m.tube([(0.45, 0.72, z), (-0.35, 0.74, z), (-0.47, 0.5, z), (-0.45, 0.2, z), (0.44, 0.2, z)], 0.022,
               "Frame", n=6)
        m.tube([(0.42, 0.62, z), (-0.45, 0.24, z)], 0.016, "Frame", n=6)
        m.tube([(-0.35, 0.74, z), (-0.8, 0.77, z * 1.1), (-1.18, 0.8, z * 1.1)], 0.018, "Frame", n=6)
        m.tube([(-0.47, 0.45, z), (-0.75, 0.62, z * 1.1), (-1.0, 0.78, z * 1.1)], 0.016, "Frame", n=6)
    m.cylinder((-0.45, 0.2, -0.12), (-0.45, 0.2, 0.12), 0.03, "Metal", n=8)
    # The rear shock, from the frame down to the swing arm.
    m.cylinder((-0.5, 0.7, 0), (-0.6, 0.22, 0), 0.028, "Fork" if v.get("twin") else "Metal", n=8)
    m.cylinder((-0.52, 0.6, 0), (-0.58, 0.32, 0), 0.045, "Red" if not v.get("twin") else "Metal", n=10)
    # The chain's front run, from the engine's sprocket back to its guide at the pivot.
    for dy in (0.03, -0.03):
        m.cylinder((0.5, 0.2 + dy, 0.135), (-0.45, 0.2 + dy, 0.135), 0.01, "Plastic", n=4, smooth=False)
    m.cylinder((0.5, 0.2, 0.12), (0.5, 0.2, 0.14), 0.045, "Metal", n=10)
    m.cylinder((-0.45, 0.2, 0.12), (-0.45, 0.2, 0.145), 0.035, "Plastic", n=10)


def engine(m, v):
    block = [(0.97, 0.14), (0.99, 0.3), (0.93, 0.42), (0.65, 0.44), (0.52, 0.33), (0.52, 0.16), (0.63, 0.08),
             (0.87, 0.07)]
    m.hull([(x, y, z) for x, y in block for z in (-0.1, 0.1)], "Engine")
    # The clutch cover on the right, the ignition cover on the left.
    m.cylinder((0.75, 0.25, -0.1), (0.75, 0.25, -0.135), 0.11, "Metal", n=12)
    m.cylinder((0.67, 0.22, 0.1), (0.67, 0.22, 0.125), 0.08, "Engine", n=12)
    cylinders = [(0.85, 0.42, 12)] if not v.get("twin") else [(0.93, 0.4, 28), (0.69, 0.42, -28)]
    for x, y, lean in cylinders:
        a = math.radians(lean)
        up = Vector((-math.sin(a), math.cos(a), 0))
        side = Vector((math.cos(a), math.sin(a), 0))
        base = Vector((x, y, 0))
        h = 0.22 if v.get("twin") else 0.2
        for k in range(5):  # cooling fins
            c = base + up * (0.02 + k * h / 5)
            m.box(c, (0.2 if k < 4 else 0.17, 0.018, 0.2), "Metal" if v.get("twin") else "Engine",
                  rot=math.degrees(a))
        m.box(base + up * (h / 2), (0.13, h, 0.15), "Engine", rot=math.degrees(a))
        m.box(base + up * (h + 0.02) + side * 0.0, (0.16, 0.05, 0.16), "Metal", rot=math.degrees(a))


def exhaust(m, v, z_side):
    """The header from the front of the cylinder, round the engine to the silencer, whose
    end is where the game puts the exhaust smoke."""
    s = z_side
    ex, ey = L.EXHAUST
    if v.get("twin"):
        header = [(1.01, 0.52, 0), (1.11, 0.45, s * 0.08), (1.11, 0.24, s * 0.15), (0.97, 0.1, s * 0.18),
                  (0.5, 0.1, s * 0.2), (-0.1, 0.2, s * 0.21), (-0.5, 0.3, s * 0.21)]
        m.tube(header, 0.03, "Metal", n=8)
        m.tube([(-0.5, 0.3, s * 0.21), (-0.75, 0.4, s * 0.21), (ex - 0.05, ey + 0.02, s * 0.21)],
               [0.05, 0.055, 0.055], "Metal", n=12)
        m.cylinder((ex - 0.05, ey + 0.02, s * 0.21), (ex - 0.1, ey + 0.025, s * 0.21), 0.04, "Plastic", n=10)
        return
    header = [(0.95, 0.58, 0), (1.07, 0.56, s * 0.06), (1.12, 0.4, s * 0.12), (1.05, 0.16, s * 0.15),
              (0.85, 0.1, s * 0.16), (0.6, 0.14, s * 0.17), (0.3, 0.3, s * 0.19), (-0.15, 0.4, s * 0.2),
              (-0.45, 0.43, s * 0.2)]
    m.tube(header, 0.026, "Metal", n=8)
    length = 0.6 if v["tail"] == "cowl" else 0.66
    start = (ex + length, ey + 0.0, s * 0.2)
    end = (ex, ey + 0.06, s * 0.2)
    m.cylinder(header[-1], start, 0.03, "Metal", n=8)
    m.cylinder(start, end, 0.062, "Plastic" if v["tail"] == "cowl" else "Metal", n=12)
    m.cylinder(end, (ex - 0.05, ey + 0.065, s * 0.2), 0.035, "Plastic", n=8)


def tank_and_seat(m, v):
    if v.get("big_tank"):
        section_loft(m, [(0.44, 0.84, 0.1, 0.14), (0.58, 0.87, 0.16, 0.22), (0.85, 0.9, 0.17, 0.24),
                         (1.02, 0.95, 0.12, 0.18), (1.1, 0.99, 0.06, 0.1)], "Paint", n=12)
    else:
        section_loft(m, [(0.46, 0.8, 0.06, 0.1), (0.58, 0.82, 0.1, 0.14), (0.85, 0.88, 0.12, 0.15),
                         (1.0, 0.95, 0.09, 0.12), (1.07, 1.0, 0.05, 0.07)], "Paint", n=10)
        # Radiator shrouds, swept down from the tank's front, over the radiators.
        panel(m, [(1.08, 1.02), (1.14, 0.72), (0.98, 0.46), (0.7, 0.62), (0.78, 0.9)], 0.13, 0.16, "Paint")
        panel(m, [(1.01, 0.9), (1.06, 0.7), (0.96, 0.55), (0.82, 0.66)], 0.16, 0.175, "Plastic")
        panel(m, [(1.1, 0.85), (1.12, 0.5), (1.0, 0.45), (0.97, 0.82)], 0.06, 0.12, "Engine")
    if v["tail"] == "backrest":
        seat = [(0.5, 0.92, 0.05, 0.12), (0.35, 0.86, 0.05, 0.18), (-0.2, 0.85, 0.05, 0.2),
                (-0.7, 0.85, 0.05, 0.2), (-1.0, 0.86, 0.05, 0.17), (-1.12, 0.89, 0.04, 0.12)]
    elif v["tail"] == "cowl":
        seat = [(0.52, 0.89, 0.04, 0.1), (0.3, 0.84, 0.045, 0.13), (-0.2, 0.84, 0.045, 0.13),
                (-0.8, 0.85, 0.045, 0.13), (-0.88, 0.87, 0.03, 0.1)]
    else:
        seat = [(0.58, 0.93, 0.04, 0.08), (0.42, 0.86, 0.05, 0.11), (0.0, 0.84, 0.05, 0.12),
                (-0.7, 0.83, 0.05, 0.12), (-1.1, 0.84, 0.05, 0.11), (-1.24, 0.86, 0.035, 0.08)]
    section_loft(m, seat, "Seat", n=8)
    # The airbox under the seat, the side panels over it and an inner guard over the tyre.
    m.hull([(x, y, z) for x, y in ((0.4, 0.8), (0.38, 0.45), (-0.5, 0.42), (-0.55, 0.8)) for z in (-0.09, 0.09)],
           "Plastic")
    if v["tail"] != "cowl":
        # The number plate under the seat's back half, ahead of it the airbox's dark cover.
        panel(m, [(0.34, 0.82), (0.3, 0.52), (-0.05, 0.5), (0.0, 0.82)], 0.09, 0.12, "Plastic")
        panel(m, [(0.02, 0.82), (-0.05, 0.55), (-0.5, 0.5), (-0.8, 0.62), (-1.08, 0.8)], 0.09, 0.14, "Paint")
    else:
        panel(m, [(0.36, 0.82), (0.3, 0.5), (-0.5, 0.46), (-0.5, 0.82)], 0.09, 0.13, "Paint")
    ax, ay = L.REAR_AXLE
    rings = []
    for a in range(40, 121, 20):
        c, sn = math.cos(math.radians(a)), math.sin(math.radians(a))
        rings.append([(ax + c * r, ay + sn * r, z) for r, z in ((0.5, 0.08), (0.5, -0.08), (0.47, -0.08),
                                                                 (0.47, 0.08))])
    m.loft(rings, "Plastic", smooth=False)


def tail(m, v):
    kind = v["tail"]
    if kind in ("high", "light"):
        # A long fender rising behind the seat.
        stations = [(-1.0, 0.78), (-1.25, 0.82), (-1.45, 0.9), (-1.6, 0.98)]
        rings = [[(x, y + 0.015, 0.11 - 0.02 * i), (x, y + 0.015, -0.11 + 0.02 * i),
                  (x, y - 0.015, -0.11 + 0.02 * i), (x, y - 0.015, 0.11 - 0.02 * i)]
                 for i, (x, y) in enumerate(stations)]
        m.loft(rings, "Paint", smooth=False)
        if kind == "light":
            m.box((-1.5, 0.91, 0), (0.06, 0.05, 0.12), "Red", rot=30)
            m.box((-1.47, 0.82, 0), (0.02, 0.14, 0.2), "Metal", rot=30)
    elif kind == "cowl":
        m.hull([(x, y, z) for x, y, w in ((-0.82, 0.86, 0.13), (-0.85, 0.72, 0.12), (-1.35, 1.0, 0.06),
                                           (-1.38, 0.93, 0.05), (-1.05, 0.72, 0.09))
                for z in (-w, w)], "Paint")
        m.box((-1.37, 0.96, 0), (0.03, 0.04, 0.08), "Red", rot=-30)
    elif kind == "backrest":
        m.hull([(x, y, z) for x, y, w in ((-0.95, 0.8, 0.17), (-1.3, 0.84, 0.16), (-1.42, 0.78, 0.14),
                                           (-0.95, 0.74, 0.17), (-1.35, 0.72, 0.14))
                for z in (-w, w)], "Paint")
        for z in (-0.13, 0.13):
            m.tube([(-1.05, 0.85, z), (-1.18, 1.15, z), (-1.2, 1.35, z * 0.8)], 0.016, "Metal", n=6, caps=True)
        m.box((-1.17, 1.3, 0), (0.06, 0.22, 0.26), "Seat", rot=-8)
        m.box((-1.42, 0.79, 0), (0.03, 0.05, 0.18), "Red", rot=10)


def front(m, v):
    """Handlebar, grips and what sits at the head: plate, headlight or fairing."""
    gx, gy = L.GRIP
    bar = [(gx - 0.01, gy + 0.005, -0.3), (gx, gy, -0.17), (gx + 0.02, gy - 0.025, -0.06),
           (gx + 0.02, gy - 0.025, 0.06), (gx, gy, 0.17), (gx - 0.01, gy + 0.005, 0.3)]
    m.tube(bar, 0.012, "Metal", n=6)
    m.box((gx + 0.02, gy - 0.02, 0), (0.05, 0.05, 0.14), "Paint" if v.get("plate") else "Plastic")
    for s in (-1, 1):
        m.cylinder((gx, gy, s * 0.085), (gx - 0.008, gy + 0.004, s * 0.27), 0.021, "Plastic", n=8)
        m.tube([(gx + 0.01, gy + 0.005, s * 0.1), (gx + 0.08, gy - 0.01, s * 0.16), (gx + 0.1, gy - 0.03, s * 0.25)],
               0.007, "Metal", n=4)
        # The risers from the top clamp up to the bar's clamps.
        m.cylinder(axis_point(0.0, z=s * 0.04), (gx + 0.025, gy - 0.03, s * 0.04), 0.016, "Metal", n=6)
    if v.get("guards"):
        for s in (-1, 1):
            m.hull([(gx + 0.02, gy + 0.02, s * 0.12), (gx + 0.02, gy - 0.03, s * 0.12),
                    (gx + 0.14, gy + 0.03, s * 0.2), (gx + 0.13, gy - 0.05, s * 0.2),
                    (gx + 0.06, gy + 0.03, s * 0.3), (gx + 0.06, gy - 0.04, s * 0.31),
                    (gx + 0.0, gy, s * 0.305), (gx + 0.14, gy - 0.01, s * 0.215)], "Paint")
    if v.get("plate"):
        pts = []
        for t, w in ((0.04, 0.1), (0.08, 0.14), (0.2, 0.13), (0.25, 0.07)):
            for z in (-w, w):
                for f in (0.07, 0.095):
                    pts.append(axis_point(t, f, z))
        m.hull(pts, "Paint")
    if v.get("headlight"):
        # A number-plate cowl carrying a big round lamp that looks ahead.
        pts = []
        for t, w in ((0.04, 0.08), (0.08, 0.15), (0.24, 0.14), (0.29, 0.06)):
            for z in (-w, w):
                for f in (0.05, 0.09):
                    pts.append(axis_point(t, f, z))
        m.hull(pts, "Paint")
        c0 = Vector(axis_point(0.16, 0.08))
        ahead = Vector((1.0, 0.3, 0)).normalized()
        m.cylinder(c0, c0 + ahead * 0.1, 0.1, "Plastic", n=16)
        m.cylinder(c0 + ahead * 0.1, c0 + ahead * 0.125, 0.085, "Lens", n=16)
    if v.get("fairing"):
        # A full fairing from the head down round the engine, its nose just behind the fork
        # legs, with a screen in front of the bar.
        outline = [((1.0, 1.14), 0.08), (axis_point(0.1, -0.05), 0.12), (axis_point(0.3, -0.055), 0.17),
                   (axis_point(0.5, -0.06), 0.17), ((1.18, 0.5), 0.18), ((0.95, 0.48), 0.2), ((0.8, 0.86), 0.17)]
        pts = [(p[0], p[1], z) for p, w in outline for z in (-w, w)]
        pts += [(axis_point(t, -0.02)[0], axis_point(t, -0.02)[1], 0) for t in (0.12, 0.3, 0.5)]
        m.hull(pts, "Paint", smooth=True)
        m.hull([(x, y, z) for x, y, w in ((1.2, 0.36, 0.15), (1.12, 0.05, 0.13), (0.5, 0.03, 0.12),
                                           (0.44, 0.16, 0.12), (0.85, 0.31, 0.18)) for z in (-w, w)], "Paint")
        m.hull([(x, y, z) for x, y, w in ((1.02, 1.13, 0.1), (1.07, 1.06, 0.12), (0.95, 1.34, 0.08),
                                           (0.98, 1.33, 0.09)) for z in (-w, w)], "Screen")
        # The nose's headlamps, two small lamps side by side.
        for z in (-0.06, 0.06):
            c0 = Vector(axis_point(0.3, -0.045, z))
            m.cylinder(c0, c0 + Vector((0.035, 0.03, 0)), 0.035, "Lens", n=8)
    if v.get("skid"):
        m.hull([(x, y, z) for x, y in ((1.08, 0.2), (1.0, 0.03), (0.4, 0.03), (0.34, 0.12)) for z in (-0.11, 0.11)],
               "Metal")
    if v.get("bars"):
        for s in (-1, 1):
            m.tube([(1.05, 0.92, s * 0.06), (1.2, 0.66, s * 0.22), (1.18, 0.3, s * 0.24), (0.98, 0.16, s * 0.12)],
                   0.02, "Metal", n=6)
        m.cylinder(axis_point(0.16, 0.08), axis_point(0.16, 0.13), 0.09, "Metal", n=14)
        m.cylinder(axis_point(0.16, 0.13), axis_point(0.16, 0.15), 0.075, "Lens", n=14)
    # The foot pegs.
    px, py = L.PEG
    for s in (-1, 1):
        m.box((px, py, s * (L.PEG_Z - 0.01)), (0.06, 0.025, 0.1), "Metal")
        m.box((px - 0.04, py - 0.03, s * 0.095), (0.1, 0.06, 0.02), "Frame")


def front_fork(v):
    """Upside-down fork legs along the steering axis (thick outer tubes in the clamps, thin
    inner tubes down to the axle), the two clamps, and the front fender: a high motocross
    blade on the knobby bikes, a road fender close over the tyre on the others."""
    m = Mesh()
    legs_z = 0.12 if v["tyres"] == "fat" else 0.105
    for s in (-1, 1):
        z = s * legs_z
        m.cylinder(axis_point(-0.02, z=z), axis_point(0.5, z=z), 0.034, "Fork", n=10)
        m.cylinder(axis_point(0.46, z=z), axis_point(0.97, z=z), 0.023, "Metal", n=8)
        m.box(axis_point(0.985, z=z), (0.07, 0.09, 0.045), "Fork", rot=L.AXIS_TURN)
        if v["tyres"] == "knobby":  # fork guards
            m.hull([axis_point(t, f, z + s * dz) for t in (0.62, 0.9) for f in (0.0, 0.045) for dz in (-0.02, 0.03)],
                   "Plastic")
    for t, h in ((0.0, 0.045), (0.2, 0.055)):  # the triple clamps
        m.box(axis_point(t), (h, 0.1, 2 * legs_z + 0.08), "Frame" if v["tyres"] != "fat" else "Metal",
              rot=L.AXIS_TURN)
    fx, fy = L.FRONT_AXLE
    if v["tyres"] == "knobby":
        # The blade rises from under the lower clamp over the tyre and juts out ahead of it.
        base = axis_point(0.55)
        profile = [(base[0] - 0.22, base[1] + 0.0), (base[0] - 0.05, base[1] + 0.05), (fx - 0.05, base[1] + 0.06),
                   (fx + 0.15, base[1] + 0.03), (fx + 0.33, base[1] - 0.04), (fx + 0.45, base[1] - 0.11)]
        rings = [[(x, y + 0.018, 0.085), (x, y + 0.018, -0.085), (x, y - 0.012, -0.08), (x, y - 0.012, 0.08)]
                 for x, y in profile]
        m.loft(rings, "Paint", smooth=False)
    else:
        r = L.WHEEL_RADIUS + (0.06 if v["tyres"] == "fat" else 0.045)
        half = 0.11 if v["tyres"] == "fat" else 0.08
        rings = []
        first, last = (10, 150) if v.get("fairing") else (-5, 135)
        for a in range(first, last + 1, 15):
            c, sn = math.cos(math.radians(a)), math.sin(math.radians(a))
            rings.append([(fx + c * (r + 0.02), fy + sn * (r + 0.02), half),
                          (fx + c * (r + 0.02), fy + sn * (r + 0.02), -half),
                          (fx + c * r, fy + sn * r, -half), (fx + c * r, fy + sn * r, half)])
        m.loft(rings, "Paint", smooth=False)
    # The brake caliper on the right, behind the axle.
    m.box((fx - 0.06, fy + 0.1, -legs_z + 0.02), (0.08, 0.1, 0.05), "Plastic", rot=L.AXIS_TURN)
    return m


def rear_fork(v):
    m = Mesh()
    px, py = L.SWING_PIVOT
    ax, ay = L.REAR_AXLE
    arm_z = 0.125 if v["tyres"] == "fat" else 0.1
    for s in (-1, 1):
        z = s * arm_z
        m.hull([(px, py + 0.04, z - 0.02), (px, py - 0.04, z - 0.02), (px, py + 0.04, z + 0.02),
                (px, py - 0.04, z + 0.02), (ax, ay + 0.025, z - 0.015), (ax, ay - 0.025, z - 0.015),
                (ax, ay + 0.025, z + 0.015), (ax, ay - 0.025, z + 0.015), (ax - 0.04, ay, z)], "Frame")
    m.box((px - 0.06, py - 0.01, 0), (0.06, 0.07, 2 * arm_z), "Frame", rot=-20)
    # The chain (on the left) from its guide at the pivot to the wheel's sprocket.
    m.cylinder((px, py + 0.03, 0.135), (ax, ay + 0.1, 0.135), 0.01, "Plastic", n=4, smooth=False)
    m.cylinder((px, py - 0.03, 0.135), (ax, ay - 0.1, 0.135), 0.01, "Plastic", n=4, smooth=False)
    return m


def build(index, paint_texture):
    v = VARIANTS[index]
    mats = materials(index, paint_texture)
    body = Mesh()
    frame(body, v)
    engine(body, v)
    exhaust(body, v, -1)
    if v.get("twin"):
        exhaust(body, v, 1)
    tank_and_seat(body, v)
    tail(body, v)
    front(body, v)
    body.uv_scale["Paint"] = 1.6
    parts = {
        "Body": body,
        "FrontFork": front_fork(v),
        "FrontWheel": wheel(v["tyres"], L.WHEEL_RADIUS, disc=True).moved(L.NODES["FrontWheel"]),
        "RearFork": rear_fork(v),
        "RearWheel": wheel(v["tyres"], L.WHEEL_RADIUS, disc=True, sprocket=True).moved(
            L.NODES["RearWheel"]),
    }
    objects = {}
    for name, mesh in parts.items():
        objects[name] = make_object(name, mesh, mats, origin=L.NODES[name])
    return objects, {name: mesh.triangles() for name, mesh in parts.items()}
