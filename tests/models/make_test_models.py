#!/usr/bin/env python3
"""Writes the small glTF 2.0 models the engine's model tests read, byte by byte.

The rig (tests/window/content/models/): a square column two units tall, skinned to two
joints, with a hat on the upper joint:

    Rig (turned 30 degrees about y, moved to (0.25, 0, 0.5))
      Column   mesh "ColumnMesh": the lower half textured (rig.png), the upper half
               painted green; skin "ColumnSkin" over Root and Upper
      Root     joint 0, at the column's foot
        Upper  joint 1, one unit up; its ring at y = 1 is half Root, half Upper
          Hat  mesh "HatMesh": a flat box on the column's top, no normals or texture
               coordinates of its own

written twice: rig.gltf with rig.bin and rig.png beside it, and rig.glb with the buffer
and the image inside. The broken models (tests/models/broken/) each carry one fault the
loader must name; their buffers are data URIs, so each stands alone.

Run from anywhere: python3 tests/models/make_test_models.py
"""

import base64
import copy
import json
import math
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
RIG_DIR = HERE.parent / "window" / "content" / "models"
BROKEN_DIR = HERE / "broken"

FLOAT, UBYTE, USHORT = 5126, 5121, 5123


def png(width, height, pixel):
    """A PNG of RGB pixels, pixel(x, y) -> (r, g, b)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def checker(x, y):
    return (235, 120, 25) if (x // 4 + y // 4) % 2 == 0 else (30, 50, 160)


class Buffer:
    """One binary buffer with a view and an accessor per array."""

    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def view(self, raw):
        while len(self.data) % 4:
            self.data.append(0)
        self.views.append({"buffer": 0, "byteOffset": len(self.data), "byteLength": len(raw)})
        self.data += raw
        return len(self.views) - 1

    def accessor(self, kind, component, values, per, extra=None):
        fmt = {FLOAT: "f", UBYTE: "B", USHORT: "H"}[component]
        flat = [v for item in values for v in (item if isinstance(item, (list, tuple)) else [item])]
        acc = {"bufferView": self.view(struct.pack("<%d%s" % (len(flat), fmt), *flat)),
               "componentType": component, "count": len(flat) // per, "type": kind}
        if kind == "VEC3" and component == FLOAT:
            acc["min"] = [min(flat[i::3]) for i in range(3)]
            acc["max"] = [max(flat[i::3]) for i in range(3)]
        acc.update(extra or {})
        self.accessors.append(acc)
        return len(self.accessors) - 1


def segment(y0, cap_y):
    """One half of the column: four sides of three rings each, and one cap."""
    h = 0.25
    corners = [(-h, -h), (h, -h), (h, h), (-h, h)]
    normals = [(0, 0, -1), (1, 0, 0), (0, 0, 1), (-1, 0, 0)]
    pos, nrm, uv, joints, weights, idx = [], [], [], [], [], []

    def skin(y):
        up = 0.0 if y < 1 else (0.5 if y == 1 else 1.0)
        return [0, 1, 0, 0], [1 - up, up, 0, 0]

    for side in range(4):
        (ax, az), (bx, bz) = corners[side], corners[(side + 1) % 4]
        base = len(pos)
        for ring in range(3):
            y = y0 + 0.5 * ring
            for col, (x, z) in enumerate(((ax, az), (bx, bz))):
                pos.append((x, y, z))
                nrm.append(normals[side])
                uv.append((col, 1 - y / 2))
                j, w = skin(y)
                joints.append(j)
                weights.append(w)
        for ring in range(2):
            a = base + 2 * ring
            # counter-clockwise seen from outside, in glTF's right-handed frame
            idx += [a, a + 2, a + 1, a + 1, a + 2, a + 3]
    base = len(pos)
    up = cap_y > y0
    for x, z in corners:
        pos.append((x, cap_y, z))
        nrm.append((0, 1 if up else -1, 0))
        uv.append((x + 0.5, z + 0.5))
        j, w = skin(cap_y)
        joints.append(j)
        weights.append(w)
    idx += [base, base + 3, base + 2, base, base + 2, base + 1] if up else [base, base + 1, base + 2, base, base + 2, base + 3]
    return pos, nrm, uv, joints, weights, idx


def box(h):
    """A box of half-size h: 24 corners (four per face) and 36 indices, counter-clockwise."""
    pos, idx = [], []
    faces = [((1, 0, 0), (0, 1, 0)), ((-1, 0, 0), (0, 1, 0)), ((0, 1, 0), (0, 0, 1)),
             ((0, -1, 0), (0, 0, 1)), ((0, 0, 1), (0, 1, 0)), ((0, 0, -1), (0, 1, 0))]
    for n, u in faces:
        v = (n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0])
        base = len(pos)
        for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            pos.append(tuple(h * (n[k] + su * u[k] + sv * v[k]) for k in range(3)))
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return pos, idx


def rig():
    buf = Buffer()
    prims = []
    for y0, cap, material in ((0.0, 0.0, 0), (1.0, 2.0, 1)):
        pos, nrm, uv, joints, weights, idx = segment(y0, cap)
        prims.append({
            "attributes": {
                "POSITION": buf.accessor("VEC3", FLOAT, pos, 3),
                "NORMAL": buf.accessor("VEC3", FLOAT, nrm, 3),
                "TEXCOORD_0": buf.accessor("VEC2", FLOAT, uv, 2),
                "JOINTS_0": buf.accessor("VEC4", UBYTE, joints, 4),
                "WEIGHTS_0": buf.accessor("VEC4", FLOAT, weights, 4),
            },
            "indices": buf.accessor("SCALAR", USHORT, idx, 1),
            "material": material,
        })
    hat_pos, hat_idx = box(0.25)
    hat = {"attributes": {"POSITION": buf.accessor("VEC3", FLOAT, hat_pos, 3)},
           "indices": buf.accessor("SCALAR", USHORT, hat_idx, 1), "material": 1}
    # Column-major inverse bind matrices: Root at the foot, Upper one unit up.
    ibm = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
           1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1]
    ibm_accessor = buf.accessor("MAT4", FLOAT, ibm, 16)
    half = math.radians(30) / 2
    doc = {
        "asset": {"version": "2.0", "generator": "tests/models/make_test_models.py"},
        "scene": 0,
        "scenes": [{"name": "RigScene", "nodes": [0]}],
        "nodes": [
            {"name": "Rig", "translation": [0.25, 0, 0.5], "rotation": [0, math.sin(half), 0, math.cos(half)],
             "children": [1, 2]},
            {"name": "Column", "mesh": 0, "skin": 0},
            {"name": "Root", "children": [3]},
            {"name": "Upper", "translation": [0, 1, 0], "children": [4]},
            {"name": "Hat", "translation": [0, 1.1, 0], "scale": [1.5, 0.5, 1.5], "mesh": 1},
        ],
        "meshes": [{"name": "ColumnMesh", "primitives": prims}, {"name": "HatMesh", "primitives": [hat]}],
        "skins": [{"name": "ColumnSkin", "joints": [2, 3], "inverseBindMatrices": ibm_accessor, "skeleton": 2}],
        "materials": [
            {"name": "Skin", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}, "metallicFactor": 0}},
            {"name": "Paint", "pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.7, 0.3, 1], "metallicFactor": 0}},
        ],
        "textures": [{"source": 0, "sampler": 0}],
        "samplers": [{"magFilter": 9729, "minFilter": 9987}],
        "accessors": buf.accessors,
        "bufferViews": buf.views,
    }
    image = png(16, 16, checker)

    gltf = copy.deepcopy(doc)
    gltf["buffers"] = [{"uri": "rig.bin", "byteLength": len(buf.data)}]
    gltf["images"] = [{"uri": "rig.png"}]
    RIG_DIR.mkdir(parents=True, exist_ok=True)
    (RIG_DIR / "rig.gltf").write_text(json.dumps(gltf, indent=1) + "\n")
    (RIG_DIR / "rig.bin").write_bytes(bytes(buf.data))
    (RIG_DIR / "rig.png").write_bytes(image)

    glb = copy.deepcopy(doc)
    glb["images"] = [{"bufferView": buf.view(image), "mimeType": "image/png"}]
    glb["bufferViews"] = buf.views
    while len(buf.data) % 4:
        buf.data.append(0)
    glb["buffers"] = [{"byteLength": len(buf.data)}]
    text = json.dumps(glb, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    body = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(buf.data), 0x004E4942) + bytes(buf.data)
    (RIG_DIR / "rig.glb").write_bytes(struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body)


def triangle(indices=(0, 1, 2)):
    """A one-triangle model whose buffer is a data URI; returns the document and the bytes."""
    data = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0) + struct.pack("<3H", *indices) + b"\0\0"
    doc = {
        "asset": {"version": "2.0"},
        "nodes": [{"name": "Triangle", "mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        "accessors": [
            {"bufferView": 0, "componentType": FLOAT, "count": 3, "type": "VEC3"},
            {"bufferView": 1, "componentType": USHORT, "count": 3, "type": "SCALAR"},
        ],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
        "buffers": [{"byteLength": len(data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode()}],
    }
    return doc, data


def broken():
    BROKEN_DIR.mkdir(parents=True, exist_ok=True)

    def write(name, change, indices=(0, 1, 2)):
        doc, _ = triangle(indices)
        change(doc)
        (BROKEN_DIR / name).write_text(json.dumps(doc, indent=1) + "\n")

    (BROKEN_DIR / "not_gltf.gltf").write_text("this is not a glTF file\n")
    write("missing_buffer.gltf", lambda d: d["buffers"][0].update(uri="missing.bin"))
    # Two folders up from content/models/ lies outside the content folder.
    write("outside_content.gltf", lambda d: d["buffers"][0].update(uri="../../outside.bin"))
    write("accessor_past_view.gltf", lambda d: d["accessors"][0].update(count=30))
    write("view_past_buffer.gltf", lambda d: d["bufferViews"][0].update(byteLength=400))
    write("index_past_vertices.gltf", lambda d: None, indices=(0, 1, 7))
    write("required_extension.gltf", lambda d: d.update(extensionsUsed=["KHR_draco_mesh_compression"],
                                                        extensionsRequired=["KHR_draco_mesh_compression"]))
    write("points.gltf", lambda d: d["meshes"][0]["primitives"][0].update(mode=0))
    write("morph_targets.gltf", lambda d: d["meshes"][0]["primitives"][0].update(targets=[{"POSITION": 0}]))
    write("node_loop.gltf", lambda d: d.update(nodes=[{"name": "A", "children": [1]}, {"name": "B", "children": [0]}]))
    write("too_many_joints.gltf", lambda d: d.update(
        nodes=[{"name": "Joint %d" % i} for i in range(65)] + [{"name": "Body", "mesh": 0, "skin": 0}],
        skins=[{"joints": list(range(65))}]))
    write("missing_image.gltf", lambda d: d.update(
        images=[{"uri": "nothere.png"}], textures=[{"source": 0}],
        materials=[{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}]))
    (BROKEN_DIR / "outside.bin").write_bytes(triangle()[1])


if __name__ == "__main__":
    rig()
    broken()
