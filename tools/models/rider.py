"""The rider: helmet, jersey, pants, gloves and boots on an armature whose rest pose is
the seated pose on the bike. The rider's origin is the seat point (the bike's Body/Seat
target, where the Hips bone's head is); the hands rest on the grips and the feet on the
pegs of layout.py, so the game's pinning starts from where the rider already is.

Every vertex is weighted to at most two bones of the limb or trunk it belongs to, blended
over a few centimetres about each joint, so elbows and knees bend without tearing.
"""
import math

import bpy
from mathutils import Matrix, Vector

import layout as L
from geom import Mesh, make_object, material, to_blender

SHOULDER_Z = 0.19
HIP_Z = 0.1


def along(p, d, t):
    return Vector(p) + Vector(d) * t


def joint(a, b, first, second, pole):
    """The middle joint of a two-bone limb from a to b with the given bone lengths, bent
    towards pole."""
    a, b, pole = Vector(a), Vector(b), Vector(pole)
    d = (b - a).length
    u = (b - a) / d
    x = (first * first - second * second + d * d) / (2 * d)
    h = math.sqrt(max(first * first - x * x, 0.0))
    w = (pole - u * pole.dot(u)).normalized()
    return a + u * x + w * h


def skeleton():
    """Bone name -> (head, tail, parent), in the rider's frame."""
    s = Vector((math.sin(L.SPINE_LEAN), math.cos(L.SPINE_LEAN), 0))
    base = Vector((*L.TORSO_BASE, 0))
    top = base + s * L.TORSO_LENGTH
    shoulder = top - s * 0.06
    bones = {
        "Hips": (Vector((0, 0, 0)), base, None),
        "Spine": (base, top, "Hips"),
        "Head": (top, top + s * 0.3, "Spine"),
    }
    grip, peg, hip = L.RIDER_GRIP, L.RIDER_PEG, L.HIP_JOINT
    for side, sz in (("L", 1), ("R", -1)):
        sh = Vector((shoulder.x, shoulder.y, sz * SHOULDER_Z))
        hand = Vector((grip[0], grip[1], sz * L.GRIP_Z))
        elbow = joint(sh, hand, L.UPPER_ARM, L.FOREARM, (-0.2, -0.5, sz * 0.85))
        bones["UpperArm" + side] = (sh, elbow, "Spine")
        bones["Forearm" + side] = (elbow, hand, "UpperArm" + side)
        bones["Hand" + side] = (hand, hand + Vector((0.08, -0.02, 0)), "Forearm" + side)
        hp = Vector((hip[0], hip[1], sz * HIP_Z))
        ankle = Vector((peg[0], peg[1], sz * L.PEG_Z))
        knee = joint(hp, ankle, L.THIGH, L.SHIN, (1.0, 0.2, sz * 0.3))
        bones["Thigh" + side] = (hp, knee, "Hips")
        bones["Shin" + side] = (knee, ankle, "Thigh" + side)
        bones["Foot" + side] = (ankle, ankle + Vector((0.15, -0.04, 0)), "Shin" + side)
    return bones


def smoothstep(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


def chain_weights(p, chain, blend):
    """Weights along a chain of (bone, start, end) segments for point p: the bone of the
    segment nearest p, blended with its neighbour within blend of the joint."""
    best = None
    length = 0.0
    for i, (bone, a, b) in enumerate(chain):
        seg = b - a
        t = min(max((p - a).dot(seg) / seg.length_squared, 0.0), 1.0)
        d = (a + seg * t - p).length
        s = length + t * seg.length
        if best is None or d < best[0] - 1e-6:
            best = (d, s)
        length += seg.length
    s = best[1]
    joints = []
    length = 0.0
    for bone, a, b in chain:
        length += (b - a).length
        joints.append(length)
    weights = {chain[0][0]: 1.0}
    for j in range(len(chain) - 1):
        w = smoothstep((s - (joints[j] - blend)) / (2 * blend))
        if w <= 0:
            break
        weights = {k: v * (1 - w) for k, v in weights.items()}
        weights[chain[j + 1][0]] = weights.get(chain[j + 1][0], 0.0) + w
    return {k: v for k, v in weights.items() if v > 0.001}


class Skinned:
    """A mesh and, for each of its points, bone weights."""

    def __init__(self):
        self.mesh = Mesh()
        self.weights = []

    def add(self, piece, weigh):
        self.mesh.extend(piece)
        self.weights.extend(weigh(v) for v in piece.verts)


def limb_path(points, step=0.035):
    """The points of a polyline resampled about every step metres (corners kept)."""
    out = [Vector(points[0])]
    for a, b in zip(points, points[1:]):
        a, b = Vector(a), Vector(b)
        n = max(1, round((b - a).length / step))
        out += [a.lerp(b, (i + 1) / n) for i in range(n)]
    return out


def radii_along(path, stations):
    """A radius per path point, interpolated from (fraction of length, radius) stations."""
    lengths = [0.0]
    for a, b in zip(path, path[1:]):
        lengths.append(lengths[-1] + (b - a).length)
    total = lengths[-1]
    out = []
    for s in lengths:
        f = s / total
        for (f0, r0), (f1, r1) in zip(stations, stations[1:]):
            if f0 <= f <= f1:
                out.append(r0 + (r1 - r0) * (f - f0) / max(f1 - f0, 1e-6))
                break
    return out


def build(outfit_texture):
    bones = skeleton()
    mats = {
        "Outfit": material("Outfit", (255, 255, 255), texture=outfit_texture, roughness=0.7),
        "Gear": material("Gear", (38, 38, 42), roughness=0.8),
        "Boots": material("Boots", (70, 72, 80), roughness=0.6),
        "Goggles": material("Goggles", (240, 150, 40), metallic=0.6, roughness=0.2),
    }
    body = Skinned()
    head_of = {n: b[0] for n, b in bones.items()}
    tail_of = {n: b[1] for n, b in bones.items()}
    s = (tail_of["Spine"] - head_of["Spine"]).normalized()
    fwd = Vector((s.y, -s.x, 0))  # at right angles to the spine, forward

    # The trunk: elliptical sections along the spine, from the seat to the neck.
    base = head_of["Spine"]
    rings = []
    for t, depth, width in ((-0.13, 0.05, 0.1), (-0.1, 0.1, 0.14), (0.0, 0.12, 0.16), (0.15, 0.11, 0.15),
                            (0.3, 0.12, 0.17), (0.42, 0.13, 0.19), (0.5, 0.11, 0.18), (0.55, 0.07, 0.1),
                            (0.6, 0.05, 0.055), (0.66, 0.05, 0.05)):
        c = base + s * t + fwd * (0.01 if t > 0.2 else 0)
        rings.append([c + fwd * (depth * math.cos(2 * math.pi * i / 12))
                      + Vector((0, 0, width * math.sin(2 * math.pi * i / 12))) for i in range(12)])
    trunk = Mesh()
    trunk.loft(rings, "Outfit")
    spine_chain = [("Hips", base - s * 0.2, base), ("Spine", base, tail_of["Spine"]),
                   ("Head", tail_of["Spine"], tail_of["Head"])]
    body.add(trunk, lambda p: chain_weights(p, spine_chain, 0.06))

    # The helmet: shell, chin guard, peak and goggles, all on the head.
    head = Mesh()
    hc = head_of["Head"] + s * 0.16 + fwd * 0.01
    up = s
    head.sphere(hc, (0.15, 0.155, 0.135), "Outfit", n_u=14, n_v=10,
                rot=Matrix((fwd, up, (0, 0, 1))).transposed())
    chin = [hc + fwd * f + up * u + Vector((0, 0, z)) for f, u, w in
            ((0.1, -0.06, 0.11), (0.17, -0.1, 0.07), (0.19, -0.02, 0.06), (0.08, -0.13, 0.09), (0.2, -0.13, 0.03))
            for z in (-w, w)]
    head.hull(chin, "Outfit")
    peak = [hc + fwd * f + up * u + Vector((0, 0, z)) for f, u, w in
            ((0.08, 0.09, 0.12), (0.24, 0.08, 0.1), (0.24, 0.065, 0.1), (0.08, 0.06, 0.12))
            for z in (-w, w)]
    head.hull(peak, "Outfit")
    head.hull([hc + fwd * f + up * u + Vector((0, 0, z)) for f in (0.12, 0.155) for u in (-0.005, 0.055)
               for z in (-0.1, 0.1)], "Goggles")
    head.cylinder(hc + up * 0.025 + Vector((0, 0, -0.14)), hc + up * 0.025 + Vector((0, 0, 0.14)), 0.035, "Gear",
                  n=8, r1=0.035)
    body.add(head, lambda p: {"Head": 1.0})

    for side, sz in (("L", 1), ("R", -1)):
        ua, fa, hand = "UpperArm" + side, "Forearm" + side, "Hand" + side
        sh, el, wr = head_of[ua], head_of[fa], head_of[hand]
        inner = sh + Vector((0, 0, -sz * 0.06))
        path = limb_path([inner, sh, el, wr - (wr - el).normalized() * 0.03])
        arm = Mesh()
        arm.tube(path, radii_along(path, [(0, 0.06), (0.15, 0.058), (0.55, 0.047), (1, 0.038)]), "Outfit", n=8)
        chain = [("Spine", inner, sh), (ua, sh, el), (fa, el, wr)]
        body.add(arm, lambda p, chain=chain: chain_weights(p, chain, 0.05))
        glove = Mesh()
        glove.cylinder(wr - (wr - el).normalized() * 0.07, wr, 0.045, "Gear", n=8, r1=0.04)
        glove.sphere(wr + Vector((0.02, -0.005, 0)), (0.055, 0.045, 0.05), "Gear", n_u=8, n_v=6)
        body.add(glove, lambda p, fa=fa, hand=hand, wr=wr: {hand: 1.0} if (p - wr).dot(wr - el) > -0.02
                 else {fa: 1.0})

        th, sn, ft = "Thigh" + side, "Shin" + side, "Foot" + side
        hp, kn, an = head_of[th], head_of[sn], head_of[ft]
        inner = hp + Vector((0, 0, -sz * 0.08))
        path = limb_path([inner, hp, kn, an + (kn - an).normalized() * 0.16])
        leg = Mesh()
        leg.tube(path, radii_along(path, [(0, 0.085), (0.2, 0.085), (0.55, 0.065), (0.62, 0.07), (1, 0.055)]),
                 "Outfit", n=8)
        chain = [("Hips", inner, hp), (th, hp, kn), (sn, kn, an)]
        body.add(leg, lambda p, chain=chain: chain_weights(p, chain, 0.06))
        # The knee guard and the boot: a tall shaft up the shin and the foot on the peg.
        guard = Mesh()
        d = (an - kn).normalized()
        guard.sphere(kn + Vector((0.035, 0.01, 0)), (0.055, 0.06, 0.06), "Gear", n_u=8, n_v=6)
        body.add(guard, lambda p, th=th, sn=sn: {th: 0.5, sn: 0.5})
        boot = Mesh()
        boot.cylinder(an - d * 0.24, an, 0.064, "Boots", n=8, r1=0.058)
        body.add(boot, lambda p, sn=sn: {sn: 1.0})
        foot = Mesh()
        sole = an.y - 0.045
        foot.hull([Vector((an.x + fx, sole + fy, an.z + fz)) for fx, fy, w in
                   ((-0.07, 0.0, 0.045), (-0.06, 0.09, 0.05), (0.05, 0.07, 0.05), (0.18, 0.0, 0.04),
                    (0.19, 0.045, 0.035)) for fz in (-w, w)], "Boots")
        foot.box((an.x + 0.05, sole - 0.005, an.z), (0.26, 0.02, 0.1), "Gear")
        body.add(foot, lambda p, ft=ft: {ft: 1.0})

    # Blender objects: the armature, and the mesh bound to it.
    arm_data = bpy.data.armatures.new("Rider")
    rig = bpy.data.objects.new("Rider", arm_data)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    edit = {}
    for name, (head_p, tail_p, parent) in bones.items():
        eb = arm_data.edit_bones.new(name)
        eb.head, eb.tail = to_blender(head_p), to_blender(tail_p)
        edit[name] = eb
    for name, (head_p, _, parent) in bones.items():
        if parent:
            edit[name].parent = edit[parent]
            edit[name].use_connect = (bones[parent][1] - head_p).length < 1e-6
    bpy.ops.object.mode_set(mode="OBJECT")

    body.mesh.uv_scale["Outfit"] = 3.0
    obj = make_object("RiderBody", body.mesh, mats)
    groups = {name: obj.vertex_groups.new(name=name) for name in bones}
    for i, w in enumerate(body.weights):
        total = sum(w.values())
        for bone, value in w.items():
            groups[bone].add([i], value / total, "REPLACE")
    obj.parent = rig
    mod = obj.modifiers.new("Armature", "ARMATURE")
    mod.object = rig
    return {
        "kind": "rider",
        "frame": "the rider's: origin at the seat point (the bike's Body/Seat), x forward, y up, +z the rider's "
                 "left; the rest pose is seated on the bike with hands on the grips and feet on the pegs",
        "bones": {n: {"head": [round(c, 4) for c in b[0]], "parent": b[2]} for n, b in bones.items()},
        "outfitMaterial": "Outfit",
        "defaultTexture": "textures/bike/outfit0.png",
        "triangles": body.mesh.triangles(),
    }
