"""Mesh building in the game's frame (x forward along the track, y up, z across the track,
+z on the rider's left), turned into Blender objects at the end.

Blender is z-up; its glTF exporter turns z-up into y-up by (x, y, z) -> (x, z, -y), so a
game point (x, y, z) is stored in Blender as (x, -z, y) and comes out of the exporter as
the same game point again.

A Mesh gathers closed shapes (boxes, cylinders, tubes, tori, spheres and convex hulls),
each face with a material name. Faces of textured materials get box-projected UVs (each
face mapped from the two axes it faces most squarely), so a small striped swatch reads as
a few stripes across a panel whatever the swatch is.
"""
import math

import bmesh
import bpy
from mathutils import Matrix, Vector


def to_blender(p):
    return Vector((p[0], -p[2], p[1]))


def v3(p):
    return Vector((p[0], p[1], p[2] if len(p) > 2 else 0.0))


def srgb_to_linear(c):
    c = c / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def frame_for(direction):
    """Two unit vectors at right angles to direction and to each other."""
    d = direction.normalized()
    helper = Vector((0, 0, 1)) if abs(d.z) < 0.9 else Vector((1, 0, 0))
    a = d.cross(helper).normalized()
    b = d.cross(a).normalized()
    return a, b


class Mesh:
    def __init__(self):
        self.verts = []
        self.faces = []  # (vertex indices, material name, smooth)
        self.uv_scale = {}  # material name -> repeats per metre of box-projected UVs

    # -- low level ---------------------------------------------------------------
    def add_verts(self, points):
        base = len(self.verts)
        self.verts.extend(v3(p) for p in points)
        return base

    def face(self, idx, mat, smooth=False):
        self.faces.append((tuple(idx), mat, smooth))

    def extend(self, other):
        base = len(self.verts)
        self.verts.extend(other.verts)
        for idx, mat, smooth in other.faces:
            self.faces.append((tuple(i + base for i in idx), mat, smooth))

    def transformed(self, matrix):
        out = Mesh()
        out.verts = [matrix @ v for v in self.verts]
        out.faces = list(self.faces)
        return out

    def moved(self, offset):
        out = Mesh()
        d = v3(offset)
        out.verts = [v + d for v in self.verts]
        out.faces = list(self.faces)
        out.uv_scale = dict(self.uv_scale)
        return out

    def triangles(self):
        return sum(len(f[0]) - 2 for f in self.faces)

    # -- shapes --------------------------------------------------------------------
    def box(self, centre, size, mat, rot=None):
        """A box of size (sx, sy, sz) about centre, turned by rot (a 3x3 Matrix or an
        angle in degrees about z)."""
        if rot is None:
            m = Matrix.Identity(3)
        elif isinstance(rot, (int, float)):
            m = Matrix.Rotation(math.radians(rot), 3, "Z")
        else:
            m = rot
        c = v3(centre)
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        corners = [c + m @ Vector((sx * hx, sy * hy, sz * hz))
                   for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
        b = self.add_verts(corners)
        # index = 4*ix + 2*iy + iz
        for quad in ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)):
            self.face([b + i for i in quad], mat)

    def ring(self, centre, a, b, radius, n, phase=0.0):
        if not isinstance(radius, (tuple, list)):
            radius = (radius, radius)
        return [centre + a * (radius[0] * math.cos(phase + 2 * math.pi * i / n))
                + b * (radius[1] * math.sin(phase + 2 * math.pi * i / n)) for i in range(n)]

    def cylinder(self, p0, p1, r0, mat, n=10, r1=None, smooth=True, caps=True):
        """A closed frustum from p0 (radius r0) to p1 (radius r1, default r0)."""
        self.tube([p0, p1], [r0, r0 if r1 is None else r1], mat, n, smooth, caps)

    def tube(self, points, radii, mat, n=8, smooth=True, caps=True):
        """A closed tube swept along points, radii per point (or one radius); the rings are
        carried along the path without twisting."""
        pts = [v3(p) for p in points]
        if not isinstance(radii, (list, tuple)):
            radii = [radii] * len(pts)
        a, _ = frame_for(pts[1] - pts[0])
        rings = []
        for i, p in enumerate(pts):
            if i == 0:
                d = pts[1] - pts[0]
            elif i == len(pts) - 1:
                d = pts[-1] - pts[-2]
            else:
                d = (pts[i + 1] - pts[i]).normalized() + (pts[i] - pts[i - 1]).normalized()
            d.normalize()
            a = (a - d * a.dot(d)).normalized()
            b = d.cross(a)
            rings.append(self.add_verts(self.ring(p, a, b, radii[i], n)))
        self._bridge_rings(rings, n, mat, smooth)
        if caps:
            self.face([rings[0] + i for i in reversed(range(n))], mat)
            self.face([rings[-1] + i for i in range(n)], mat)

    def _bridge_rings(self, rings, n, mat, smooth):
        for r0, r1 in zip(rings, rings[1:]):
            for i in range(n):
                j = (i + 1) % n
                self.face([r0 + i, r0 + j, r1 + j, r1 + i], mat, smooth)

    def loft(self, sections, mat, smooth=True, caps=True):
        """A closed surface through rings of points (each ring the same count, wound the
        same way)."""
        n = len(sections[0])
        rings = [self.add_verts(s) for s in sections]
        self._bridge_rings(rings, n, mat, smooth)
        if caps:
            self.face([rings[0] + i for i in reversed(range(n))], mat)
            self.face([rings[-1] + i for i in range(n)], mat)

    def torus(self, centre, axis, major, minor, mat, n_major=32, n_minor=8, smooth=True):
        """A torus about axis; minor may be (radial, axial) half-sizes for a flattened
        section."""
        c, ax = v3(centre), v3(axis).normalized()
        a, b = frame_for(ax)
        mr = minor if isinstance(minor, (tuple, list)) else (minor, minor)
        rings = []
        for i in range(n_major):
            t = 2 * math.pi * i / n_major
            radial = a * math.cos(t) + b * math.sin(t)
            rings.append(self.add_verts(self.ring(c + radial * major, radial, ax, mr, n_minor)))
        rings.append(rings[0])
        self._bridge_rings(rings, n_minor, mat, smooth)

    def sphere(self, centre, radii, mat, n_u=12, n_v=8, smooth=True, rot=None):
        """An ellipsoid with half-sizes radii, turned by rot (a 3x3 Matrix)."""
        c = v3(centre)
        m = rot if rot is not None else Matrix.Identity(3)
        rx, ry, rz = radii if isinstance(radii, (tuple, list)) else (radii, radii, radii)
        top = self.add_verts([c + m @ Vector((0, ry, 0))])
        bottom = self.add_verts([c + m @ Vector((0, -ry, 0))])
        rings = []
        for j in range(1, n_v):
            phi = math.pi * j / n_v
            y, s = math.cos(phi), math.sin(phi)
            rings.append(self.add_verts([c + m @ Vector((rx * s * math.cos(2 * math.pi * i / n_u), ry * y,
                                                          rz * s * math.sin(2 * math.pi * i / n_u)))
                                         for i in range(n_u)]))
        for i in range(n_u):
            j = (i + 1) % n_u
            self.face([top, rings[0] + j, rings[0] + i], mat, smooth)
            self.face([bottom, rings[-1] + i, rings[-1] + j], mat, smooth)
        self._bridge_rings(rings, n_u, mat, smooth)

    def hull(self, points, mat, smooth=False):
        """The convex hull of points."""
        bm = bmesh.new()
        for p in points:
            bm.verts.new(v3(p))
        bmesh.ops.convex_hull(bm, input=bm.verts[:])
        bmesh.ops.dissolve_limit(bm, angle_limit=math.radians(1), verts=bm.verts[:], edges=bm.edges[:])
        loose = [v for v in bm.verts if not v.link_faces]
        bmesh.ops.delete(bm, geom=loose, context="VERTS")
        bm.verts.index_update()
        base = self.add_verts([v.co.copy() for v in bm.verts])
        for f in bm.faces:
            self.face([base + v.index for v in f.verts], mat, smooth)
        bm.free()

    def prism(self, outline, z0, z1, mat, smooth=False):
        """An outline in the xy plane (counter-clockwise) pushed out from z0 to z1."""
        n = len(outline)
        front = self.add_verts([(x, y, z1) for x, y in outline])
        back = self.add_verts([(x, y, z0) for x, y in outline])
        self.face([front + i for i in range(n)], mat, smooth)
        self.face([back + i for i in reversed(range(n))], mat, smooth)
        for i in range(n):
            j = (i + 1) % n
            self.face([back + i, back + j, front + j, front + i], mat, smooth)


# -- materials --------------------------------------------------------------------------

def material(name, rgb, texture=None, metallic=0.0, roughness=0.6, emission=None):
    """A material with a base colour (0..255 sRGB) or, with texture, a base-colour texture
    sampled without smoothing (the game swaps it per bike)."""
    m = bpy.data.materials.get(name)
    if m:
        return m
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    nodes, links = m.node_tree.nodes, m.node_tree.links
    bsdf = nodes["Principled BSDF"]
    lin = [srgb_to_linear(c) for c in rgb]
    bsdf.inputs["Base Color"].default_value = (*lin, 1.0)
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = roughness
    m.diffuse_color = (*lin, 1.0)
    m.metallic = metallic
    m.roughness = roughness
    if texture:
        image = bpy.data.images.load(texture, check_existing=True)
        node = nodes.new("ShaderNodeTexImage")
        node.image = image
        node.interpolation = "Closest"
        links.new(node.outputs["Color"], bsdf.inputs["Base Color"])
        m.diffuse_color = (1, 1, 1, 1)
    if emission:
        bsdf.inputs["Emission"].default_value = (*[srgb_to_linear(c) for c in emission], 1.0)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    return m


def is_textured(mat):
    return mat.use_nodes and any(n.type == "TEX_IMAGE" for n in mat.node_tree.nodes)


# -- into Blender -------------------------------------------------------------------------

def make_object(name, mesh, materials, origin=(0, 0, 0), parent=None, uv_scale=2.0):
    """A Blender mesh object named name, placed at origin (game frame); the mesh's points
    are given in the game frame relative to the same root, so they are shifted by origin.
    materials maps the mesh's material names to Blender materials."""
    o = v3(origin)
    me = bpy.data.meshes.new(name)
    order = []
    for _, mat, _ in mesh.faces:
        if mat not in order:
            order.append(mat)
    me.from_pydata([to_blender(v - o) for v in mesh.verts], [], [f[0] for f in mesh.faces])
    for mat in order:
        me.materials.append(materials[mat])
    for poly, (_, mat, smooth) in zip(me.polygons, mesh.faces):
        poly.material_index = order.index(mat)
        poly.use_smooth = smooth
    # Closed shapes face outwards whatever way they were wound.
    bm = bmesh.new()
    bm.from_mesh(me)
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    bm.to_mesh(me)
    bm.free()
    uv = me.uv_layers.new(name="UVMap")
    for poly in me.polygons:
        mat = materials[order[poly.material_index]]
        scale = mesh.uv_scale.get(order[poly.material_index], uv_scale)
        n = poly.normal  # Blender frame
        ax = max(range(3), key=lambda i: abs(n[i]))
        for li in poly.loop_indices:
            co = me.vertices[me.loops[li].vertex_index].co + to_blender(o)
            if not is_textured(mat):
                uv.data[li].uv = (0.5, 0.5)
                continue
            # Blender x = game x, Blender -y = game z, Blender z = game y.
            gx, gy, gz = co.x, co.z, -co.y
            if ax == 1:  # facing across the track: the side view
                u, v = gx, gy
            elif ax == 2:  # facing up or down
                u, v = gx, gz
            else:  # facing forward or back
                u, v = gz, gy
            uv.data[li].uv = (u * scale, v * scale)
    me.use_auto_smooth = True
    me.auto_smooth_angle = math.radians(40)
    me.update()
    obj = bpy.data.objects.new(name, me)
    obj.location = to_blender(o) if parent is None else to_blender(o) - parent.matrix_world.translation
    bpy.context.scene.collection.objects.link(obj)
    if parent is not None:
        obj.parent = parent
    return obj


def reset_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def export_glb(path):
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_yup=True, export_texcoords=True,
                              export_normals=True, export_materials="EXPORT", export_colors=False,
                              export_cameras=False, export_lights=False, export_animations=False,
                              export_skins=True, export_extras=False, export_image_format="AUTO")
