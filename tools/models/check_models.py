#!/usr/bin/env python3
"""Checks the exported models without Blender: reads each .glb's JSON chunk and says, per
file, whether it holds what the game relies on (node and bone names, node origins and the
rider's hands and feet where content/templates/Bike.json puts the physics parts and the
pins, wheels as big as their colliders, a base-colour texture on the paint and outfit materials,
UVs under textured materials) and whether its triangle count is within budget for the
game's renderer. Prints one line per model and exits non-zero naming each problem.

    python3 tools/models/check_models.py [content/models]
"""
import json
import math
import os
import struct
import sys

BIKE_NODES = ["Body", "FrontFork", "FrontWheel", "RearFork", "RearWheel"]
RIDER_BONES = ["Hips", "Spine", "Head", "UpperArmL", "ForearmL", "HandL", "UpperArmR", "ForearmR", "HandR",
               "ThighL", "ShinL", "FootL", "ThighR", "ShinR", "FootR"]
BUDGET = {"bike": 8000, "rider": 5000}
PIECE_BUDGET = 2000


def read_glb(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 20:
        raise ValueError("too short for a GLB file (%d bytes)" % len(data))
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF" or version != 2:
        raise ValueError("not a glTF 2.0 binary (magic %r, version %d)" % (magic, version))
    if length != len(data):
        raise ValueError("header says %d bytes, file has %d" % (length, len(data)))
    chunk_len, chunk_type = struct.unpack_from("<I4s", data, 12)
    if chunk_type != b"JSON":
        raise ValueError("first chunk is %r, not JSON" % chunk_type)
    doc = json.loads(data[20:20 + chunk_len])
    rest = 20 + chunk_len
    binary = 0
    if rest < len(data):
        binary, kind = struct.unpack_from("<I4s", data, rest)
        if kind != b"BIN\x00":
            raise ValueError("second chunk is %r, not BIN" % kind)
    return doc, binary


def quat_rotate(q, v):
    x, y, z, w = q
    tx, ty, tz = 2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0])
    return (v[0] + w * tx + y * tz - z * ty, v[1] + w * ty + z * tx - x * tz, v[2] + w * tz + x * ty - y * tx)


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def world_positions(doc):
    """Each named node's position in the scene's frame (scales are taken as 1)."""
    out = {}

    def walk(index, origin, rotation):
        node = doc["nodes"][index]
        t = node.get("translation", [0, 0, 0])
        r = node.get("rotation", [0, 0, 0, 1])
        p = tuple(o + d for o, d in zip(origin, quat_rotate(rotation, t)))
        q = quat_mul(rotation, r)
        out[node.get("name")] = p
        for child in node.get("children", []):
            walk(child, p, q)

    for scene in doc.get("scenes", []):
        for root in scene.get("nodes", []):
            walk(root, (0, 0, 0), (0, 0, 0, 1))
    return out


def triangles(doc):
    total = 0
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            if prim.get("mode", 4) != 4:
                continue
            acc = prim.get("indices", prim["attributes"]["POSITION"])
            total += doc["accessors"][acc]["count"] // 3
    return total


def textured(doc, material_name):
    for m in doc.get("materials", []):
        if m.get("name") == material_name:
            pbr = m.get("pbrMetallicRoughness", {})
            tex = pbr.get("baseColorTexture")
            if tex is None:
                return False
            image = doc["images"][doc["textures"][tex["index"]]["source"]]
            return "bufferView" in image
    return False


def physics_layout(folder):
    """From the bike template next to the models (content/templates/Bike.json): the origins
    of the bike's physics parts, its wheel radius, and where the rider's hands and feet are
    pinned, seen from the seat. None when there is no template."""
    path = os.path.join(folder, "..", "templates", "Bike.json")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        root = json.load(f)["object"]
    parts = {c["name"]: c for c in root.get("children", [])}
    origins = {n: parts[n].get("position", [0, 0, 0]) for n in BIKE_NODES if n in parts}
    body = parts["Body"]
    targets = {c["name"]: c.get("position", [0, 0, 0]) for c in body.get("children", [])}
    seat = targets["Seat"]
    pins = {bone: [a - b for a, b in zip(targets[target], seat)]
            for bone, target in (("HandL", "LeftGrip"), ("HandR", "RightGrip"), ("FootL", "LeftPeg"),
                                 ("FootR", "RightPeg"), ("Hips", "Seat"))}
    radius = next(c["radius"] for c in parts["FrontWheel"]["components"] if c["type"] == "SphereCollider")
    at = body.get("position", [0, 0, 0])
    grip = [a + b for a, b in zip(targets["LeftGrip"], at)]
    return {"origins": origins, "pins": pins, "wheelRadius": radius, "grip": grip}


# A motocross fork leans back from upright by about this much; the bar sits on its top
# clamp, so the grips the rider holds are close to the top of the steering axis.
RAKE_RANGE = (24.0, 32.0)
GRIP_REACH = 0.3


def steering_problems(meta, physics):
    """The steering axis the model draws (companion "steeringTop" down to the front axle):
    raked like a motocross fork, and with its top near the template's grips."""
    top, rake = meta.get("steeringTop"), meta.get("rake")
    if top is None or rake is None:
        return ["no steering axis (steeringTop, rake) in the companion"]
    problems = []
    if not RAKE_RANGE[0] <= rake <= RAKE_RANGE[1]:
        problems.append("fork raked %.1f deg, a motocross fork %.0f-%.0f" % ((rake,) + RAKE_RANGE))
    if physics:
        axle = physics["origins"].get("FrontWheel", [0, 0, 0])
        want = math.degrees(math.atan2(axle[0] - top[0], top[1] - axle[1]))
        if abs(want - rake) > 0.1:
            problems.append("rake %.2f deg, but the axis from %s to the front axle leans %.2f" % (rake, top, want))
        reach = math.hypot(physics["grip"][0] - top[0], physics["grip"][1] - top[1])
        if reach > GRIP_REACH:
            problems.append("the grips are %.2f m from the top clamp (at most %.2f)" % (reach, GRIP_REACH))
    return problems


def mesh_extent(doc, node):
    """The largest |coordinate| of a node's mesh points in x and y, from the accessors' bounds."""
    extent = 0.0
    for prim in doc["meshes"][node["mesh"]]["primitives"]:
        acc = doc["accessors"][prim["attributes"]["POSITION"]]
        extent = max(extent, *(abs(v) for v in acc["min"][:2] + acc["max"][:2]))
    return extent


def check(folder, name, physics=None):
    problems = []
    path = os.path.join(folder, name + ".glb")
    doc, binary = read_glb(path)
    companion = os.path.join(folder, name + ".json")
    if not os.path.exists(companion):
        return ["no companion %s.json" % name], 0
    with open(companion) as f:
        meta = json.load(f)
    nodes = {n.get("name"): n for n in doc.get("nodes", [])}
    kind = meta.get("kind")
    if kind == "bike":
        for n in BIKE_NODES:
            if n not in nodes:
                problems.append("no node %r" % n)
                continue
            got = nodes[n].get("translation", [0, 0, 0])
            want = meta["nodes"][n]
            if any(abs(a - b) > 1e-4 for a, b in zip(got, want)):
                problems.append("node %r at %s, its physics part is at %s" % (n, got, want))
            if "mesh" not in nodes[n]:
                problems.append("node %r draws nothing" % n)
        if physics:
            for n, want in physics["origins"].items():
                got = nodes.get(n, {}).get("translation", [0, 0, 0])
                if any(abs(a - b) > 1e-4 for a, b in zip(got, want)):
                    problems.append("node %r at %s, the bike template's %s is at %s" % (n, got, n, want))
            for n in ("FrontWheel", "RearWheel"):
                if n in nodes and "mesh" in nodes[n]:
                    r = mesh_extent(doc, nodes[n])
                    if abs(r - physics["wheelRadius"]) > 0.01:
                        problems.append("%s's tyre reaches %.3f m, its collider %.3f m" % (n, r,
                                                                                            physics["wheelRadius"]))
        problems += steering_problems(meta, physics)
        if not textured(doc, "Paint"):
            problems.append("material 'Paint' has no embedded base-colour texture")
    elif kind == "rider":
        skins = doc.get("skins", [])
        if len(skins) != 1:
            problems.append("%d skins, want 1" % len(skins))
        else:
            joints = sorted(doc["nodes"][j]["name"] for j in skins[0]["joints"])
            if joints != sorted(RIDER_BONES):
                problems.append("bones %s, want %s" % (joints, sorted(RIDER_BONES)))
        for mesh in doc.get("meshes", []):
            for prim in mesh["primitives"]:
                if "JOINTS_0" not in prim["attributes"] or "WEIGHTS_0" not in prim["attributes"]:
                    problems.append("mesh %r has a primitive without joints and weights" % mesh.get("name"))
        where = world_positions(doc)
        for bone, want in meta.get("bones", {}).items():
            got = where.get(bone)
            if got is None or any(abs(a - b) > 1e-3 for a, b in zip(got, want["head"])):
                problems.append("bone %r at %s, the rest pose puts it at %s" % (bone, got, want["head"]))
        if physics:
            for bone, want in physics["pins"].items():
                got = where.get(bone)
                if got is None or any(abs(a - b) > 1e-3 for a, b in zip(got, want)):
                    problems.append("bone %r at %s, the bike pins it at %s from the seat" % (bone, got, want))
        if not textured(doc, "Outfit"):
            problems.append("material 'Outfit' has no embedded base-colour texture")
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            mat = doc["materials"][prim["material"]] if "material" in prim else {}
            if "baseColorTexture" in mat.get("pbrMetallicRoughness", {}) and "TEXCOORD_0" not in prim["attributes"]:
                problems.append("textured material %r drawn without UVs" % mat.get("name"))
    tris = triangles(doc)
    budget = BUDGET.get(kind, PIECE_BUDGET)
    if tris > budget:
        problems.append("%d triangles, over the budget of %d" % (tris, budget))
    if binary == 0:
        problems.append("no binary chunk")
    return problems, tris


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content",
                                                                  "models")
    names = sorted(f[:-4] for f in os.listdir(folder) if f.endswith(".glb"))
    expected = ["bike0", "bike1", "bike2", "bike3", "rider"]
    failed = 0
    physics = physics_layout(folder)
    if physics is None:
        print("no templates/Bike.json beside %s: not checking against the bike's physics" % folder)
    for missing in (n for n in expected if n not in names):
        print("%s.glb: missing" % missing)
        failed += 1
    for name in names:
        try:
            problems, tris = check(folder, name, physics)
        except (OSError, ValueError, KeyError, IndexError) as e:
            problems, tris = ["unreadable: %s" % e], 0
        status = "ok" if not problems else "FAILED"
        print("%-12s %6d triangles  %s" % (name + ".glb", tris, status))
        for p in problems:
            print("    %s.glb: %s" % (name, p))
        failed += bool(problems)
    print("%d passed, %d failed" % (len(names) + len([n for n in expected if n not in names]) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
