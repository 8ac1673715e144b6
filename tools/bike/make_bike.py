#!/usr/bin/env python3
"""Writes the single-player bike template content/templates/Bike.json and the paint and
outfit textures it lists (content/textures/bike/*.png), one of each per garage bike.

The bike rides towards +x with y up; every part is kept in the track plane (position z
and rotation about x and y frozen). Hierarchy of the root "Bike" (BikeController):
  0 RiderRagdoll (inactive: the jointed ragdoll rider that takes the rider's place at a
                  crash; its child 1, Torso, carries the rigid body kicked upwards; the
                  rider model is drawn on its parts by RagdollSkin)
  1 Dirt         (spray kept at the rear wheel)
  2 Body         (the frame, tagged "Bike": rigid body, collider, audio source, coin
                  pickup; rider, targets, camera anchor, rider-body trigger, exhaust and
                  flip particles ride on it)
  3 FrontFork    (configurable joint to the body)
  4 FrontWheel   (configurable joint to the front fork, turns about z)
  5 RearFork     (hinge joint to the body: the swing arm)
  6 RearWheel    (configurable joint to the rear fork, turns about z; the driven wheel)
The level managers follow child 2.

It also writes the race bike content/templates/Dirt Bike 2 1.json: the same bike, drawn
the same, for a race (see race_template), and each garage bike's handling, a file per
bike (content/bikes/bikeK.json, see HANDLING), which the bike takes on with its looks. Run after a change and commit the outputs (a
test regenerates them with --out and compares):

    python3 tools/bike/make_bike.py [--out CONTENT_DIR]
"""
import argparse
import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")
B = "Bike/"
PLANE = 8 | 16 | 32  # freeze position z, rotation x and y

# A long, low stunt bike: braking moves the body's centre of mass 2 m forward and 0.85 m
# down, so the front wheel sits more than 2 m ahead of the body's own centre of mass.
WHEEL_RADIUS = 0.33
REAR_X = -0.95
FRONT_X = float(os.environ.get('FRONT_X', 1.6))
BODY_X = float(os.environ.get('BODY_X', -0.5))
BODY_Y = 0.45
BODY_MASS = float(os.environ.get('BODY_MASS', 20))
FORK_MASS = float(os.environ.get('FORK_MASS', 5))
FRONT_WHEEL_MASS = float(os.environ.get('FW_MASS', 2.5))
REAR_WHEEL_MASS = float(os.environ.get('RW_MASS', 3))
HINGE = float(os.environ.get('HINGE', 4))
# The frame's solid, body-local along x: from above the rear axle to 0.6 m ahead of the
# body's origin.
FRAME_REAR = REAR_X - BODY_X
FRAME_LENGTH = round(0.6 - FRAME_REAR, 4)
FRAME_CENTRE = round((0.6 + FRAME_REAR) / 2, 4)
# Score of a coin; the levels' star thresholds (tools/interface/make_interface.py) count on it.
COIN_SCORE = 100
# Where the rider sits on the body: the seat point, with the grips and pegs it reaches from
# there. The rider sits mid-way between the wheels, so the handlebar stands on a fork raked
# like a motocross bike's (tools/models/layout.py draws the bike round these points).
SEAT = (0.9, 0.5)
GRIP = (0.5, 0.32)  # the handlebar grips and pegs, seen from the seat
PEG = (0.1, -0.34)
# Each garage bike's handling, in bike-number order: top speed (the drive strength and
# the rear wheel's top spin, rad/s), in-air rotation (the lean torque in the air), wheelie
# strength (the lift of leaning back), mass (of the frame, kg) and suspension (the swing
# arm's travel either way, degrees). The first bike's are the template's own values; the
# others stay within HANDLING_RANGE of them, which the game checks each file against.
HANDLING_FIELDS = ("topSpeed", "inAirRotation", "wheelieStrength", "mass", "suspension")
HANDLING = [
    {"topSpeed": 60, "inAirRotation": 15, "wheelieStrength": 30, "mass": BODY_MASS, "suspension": HINGE},
    {"topSpeed": 63, "inAirRotation": 18, "wheelieStrength": 28, "mass": 18, "suspension": 5},
    {"topSpeed": 66, "inAirRotation": 14, "wheelieStrength": 34, "mass": 19, "suspension": 3},
    {"topSpeed": 70, "inAirRotation": 16, "wheelieStrength": 36, "mass": 23, "suspension": 6},
]
# The values a handling file may hold, each (lowest, highest): the feel of the first bike,
# give or take. src/bike/BikeHandling.cpp holds the same; the garage's bars span them.
HANDLING_RANGE = {"topSpeed": (45, 75), "inAirRotation": (10, 20), "wheelieStrength": (20, 40),
                  "mass": (14, 26), "suspension": (2, 8)}


def handling_file(k):
    return "bikes/bike%d.json" % k


BIKE_MODEL = "models/bike0.glb"
RIDER_MODEL = "models/rider.glb"

# One paint and one outfit per garage bike: (main colour, stripe colour).
PAINTS = [((214, 60, 40), (250, 250, 250)), ((40, 110, 214), (250, 200, 40)),
          ((40, 170, 80), (20, 20, 20)), ((240, 190, 30), (30, 30, 30))]
OUTFITS = [((30, 30, 36), (214, 60, 40)), ((230, 230, 235), (40, 110, 214)),
           ((60, 40, 20), (40, 170, 80)), ((120, 20, 120), (240, 190, 30))]


def png(path, size, main, stripe):
    """A small striped texture, written without any image library."""
    rows = b""
    for y in range(size):
        row = b"\x00"
        for x in range(size):
            c = stripe if (x + y // 2) % 8 < 2 else main
            row += bytes(c) + b"\xff"
        rows += row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def obj(name, pos=(0, 0, 0), components=None, children=None, layer="Motorcycle", active=True, scale=None, rot=None):
    o = {"name": name, "layer": layer, "position": list(pos)}
    if rot:
        o["rotation"] = list(rot)
    if scale:
        o["scale"] = list(scale)
    if not active:
        o["active"] = False
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def model_part(node):
    """Draws one part of the bike model at the physics part it stands for (the model's node
    origins are the parts' origins); the garage paint goes over the model's `Paint`."""
    return {"type": "MeshRenderer", "model": BIKE_MODEL, "node": node, "color": "#ffffff"}


def particles(name, pos, rate, colour, play, lifetime=0.6, speed=2.0, size=0.18, gravity=(0, -3, 0), spread=30):
    return obj(name, pos, [{"type": "ParticleSystem", "emissionRate": rate, "lifetime": lifetime,
                            "startSpeed": speed, "startSize": size, "color": colour,
                            "gravity": list(gravity), "spread": spread, "playOnAwake": play}])


def wheel(name, x, fork, mass):
    return obj(name, (x, 0, 0), [
        model_part(name),
        {"type": "SphereCollider", "radius": WHEEL_RADIUS, "friction": 1.4},
        {"type": "RigidBody", "mass": mass, "angularDrag": 0.05, "constraints": PLANE, "maxAngularVelocity": 60},
        {"type": "ConfigurableJoint", "connectedBody": B + fork, "axis": [0, 0, 1], "secondaryAxis": [0, 1, 0],
         "xMotion": "locked", "yMotion": "locked", "zMotion": "locked",
         "angularXMotion": "free", "angularYMotion": "locked", "angularZMotion": "locked"},
    ])


def rider():
    """The posed rider with the points the bike pins to the seat, grips and pegs. The rider
    model is drawn on the posed rider (its rest pose sits on the seat with the hands on the
    grips and the feet on the pegs); every frame the bike puts its hip, hand and foot bones
    on the pinned points, and dresses it (and the ragdoll) in the chosen outfit."""
    return obj("Character", (SEAT[0], SEAT[1], 0), children=[
        obj("RiderModel", (0, 0, 0), [{"type": "MeshRenderer", "model": RIDER_MODEL, "color": "#ffffff"}]),
        obj("Head", (0.12, 0.72, 0)),
        obj("Hips", (0, 0, 0)),
        obj("LeftHand", (GRIP[0] - 0.08, GRIP[1], 0.16)),
        obj("RightHand", (GRIP[0] - 0.08, GRIP[1], -0.16)),
        obj("LeftFoot", (PEG[0] - 0.05, PEG[1] + 0.02, 0.16)),
        obj("RightFoot", (PEG[0] - 0.05, PEG[1] + 0.02, -0.16)),
    ])


# The ragdoll rider, laid out in the seated rider's pose about the rider's origin (the
# seat): hips, torso, head, and two-part arms and legs, each a rigid body in the track
# plane hinged about z to the part it hangs from. The left limbs sit at +z, the right at
# -z, far enough apart (and outside the frame's width) that no two parts that are not
# hinged together touch where it appears. At a crash the bike puts it where the rider
# sits, kicks its child 1 (the torso) upwards and lets it go.
SPINE = math.radians(20)  # the rider leans forward by this much
TORSO_BASE = (0.0, 0.05)
TORSO_LENGTH, TORSO_RADIUS = 0.55, 0.15
ARM_Z, LEG_Z = 0.26, 0.24
UPPER_ARM, FOREARM, ARM_RADIUS = 0.26, 0.26, 0.055
THIGH, SHIN, THIGH_RADIUS, SHIN_RADIUS = 0.36, 0.34, 0.075, 0.055
HIP_JOINT = (0.02, -0.04)


def along(p, d, t):
    return (p[0] + d[0] * t, p[1] + d[1] * t)


def bend(a, b, first, second, side):
    """The middle joint of a two-part limb from a to b: |a, joint| = first, |joint, b| =
    second, on the side (+1 left of a -> b, -1 right) the limb bends to."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    d = math.hypot(dx, dy)
    u = (dx / d, dy / d)
    x = (first * first - second * second + d * d) / (2 * d)
    h = math.sqrt(max(first * first - x * x, 0.0))
    return (a[0] + u[0] * x - u[1] * h * side, a[1] + u[1] * x + u[0] * h * side)


def ragdoll_part(name, centre, z, angle, collider, mass, joint=None):
    """A ragdoll part at `centre` turned by `angle` degrees about z; joint = (parent,
    point, lower, upper) hinges it to its parent part at that point of the ragdoll's
    frame, within lower to upper degrees of the laid-out pose. The parts draw nothing
    themselves: the rider model is drawn on them."""
    components = [collider, {"type": "RigidBody", "mass": mass, "drag": 0.05, "angularDrag": 0.6,
                             "constraints": PLANE}]
    if joint:
        parent, point, lower, upper = joint
        a = math.radians(-angle)
        px, py = point[0] - centre[0], point[1] - centre[1]
        anchor = [round(px * math.cos(a) - py * math.sin(a), 4), round(px * math.sin(a) + py * math.cos(a), 4), 0]
        components.append({"type": "HingeJoint", "connectedBody": B + "RiderRagdoll/" + parent, "anchor": anchor,
                           "axis": [0, 0, 1], "useLimits": True, "lowerLimit": lower, "upperLimit": upper})
    return obj(name, (round(centre[0], 4), round(centre[1], 4), z), components, layer="Ragdoll",
               rot=(0, 0, round(angle, 3)) if angle else None)


def segment(name, a, b, z, radius, mass, joint):
    """A limb part from joint point a to b, hinged at a to its parent."""
    angle = math.degrees(math.atan2(-(b[0] - a[0]), b[1] - a[1]))
    length = math.hypot(b[0] - a[0], b[1] - a[1])
    parent, lower, upper = joint
    collider = {"type": "CapsuleCollider", "radius": radius, "height": round(length + radius, 4), "friction": 0.8}
    return ragdoll_part(name, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2), z, angle, collider, mass,
                        joint=(parent, a, lower, upper))


def ragdoll():
    spine = (math.sin(SPINE), math.cos(SPINE))
    top = along(TORSO_BASE, spine, TORSO_LENGTH)
    torso_centre = along(TORSO_BASE, spine, TORSO_LENGTH / 2)
    head_centre = along(top, spine, 0.16)
    shoulder = along(top, spine, -0.06)
    elbow = bend(shoulder, GRIP, UPPER_ARM, FOREARM, -1)
    knee = bend(HIP_JOINT, PEG, THIGH, SHIN, 1)
    children = [
        ragdoll_part("Hips", (0, 0), 0, 0, {"type": "BoxCollider", "size": [0.28, 0.2, 0.3], "friction": 0.8}, 12),
        ragdoll_part("Torso", torso_centre, 0, -math.degrees(SPINE),
                     {"type": "CapsuleCollider", "radius": TORSO_RADIUS, "height": TORSO_LENGTH, "friction": 0.8},
                     22, joint=("Hips", TORSO_BASE, -35, 35)),
        ragdoll_part("Head", head_centre, 0, 0, {"type": "SphereCollider", "radius": 0.13, "friction": 0.8}, 5,
                     joint=("Torso", top, -25, 25)),
    ]
    for side, z in (("Left", ARM_Z), ("Right", -ARM_Z)):
        children += [segment(side + "UpperArm", shoulder, elbow, z, ARM_RADIUS, 2.5, ("Torso", -110, 110)),
                     segment(side + "Forearm", elbow, GRIP, z, ARM_RADIUS, 2, (side + "UpperArm", -70, 70))]
    for side, z in (("Left", LEG_Z), ("Right", -LEG_Z)):
        children += [segment(side + "Thigh", HIP_JOINT, knee, z, THIGH_RADIUS, 7, ("Hips", -80, 80)),
                     segment(side + "Shin", knee, PEG, z, SHIN_RADIUS, 4, (side + "Thigh", -65, 65))]
    # The rider model, laid out in its seated rest pose like the parts, rides on them.
    children.append(obj("RiderModel", (0, 0, 0), [{"type": "MeshRenderer", "model": RIDER_MODEL, "color": "#ffffff"}],
                        layer="Ragdoll"))
    skin = {"type": "RagdollSkin", "model": B + "RiderRagdoll/RiderModel"}
    return obj("RiderRagdoll", (BODY_X + SEAT[0], BODY_Y + SEAT[1], 0), [skin], layer="Ragdoll", active=False,
               children=children)


def body():
    sx, sy = SEAT
    grip = (round(sx + GRIP[0], 4), round(sy + GRIP[1], 4))
    peg = (round(sx + PEG[0], 4), round(sy + PEG[1], 4))
    targets = [obj(n, p) for n, p in (("Seat", (sx, sy, 0)), ("LeftGrip", (*grip, 0.16)),
                                      ("RightGrip", (*grip, -0.16)), ("LeftPeg", (*peg, 0.16)),
                                      ("RightPeg", (*peg, -0.16)))]
    frame = obj("Body", (BODY_X, BODY_Y, 0), [
        model_part("Body"),
        # The frame's solid ends above the rear axle: a frame reaching behind the wheel
        # would be a skid the bike sits back on in a wheelie past vertical, riding on for
        # ever on the wheel and its tail instead of looping out. The centre of mass stays
        # where the full frame had it.
        {"type": "BoxCollider", "size": [FRAME_LENGTH, 0.3, 0.36], "center": [FRAME_CENTRE, 0.05, 0]},
        {"type": "RigidBody", "mass": BODY_MASS, "angularDrag": 0.4, "constraints": PLANE,
         "automaticCentreOfMass": False, "centreOfMass": [0, 0.05, 0]},
        {"type": "AudioSource", "clip": "sounds/engine_loop.wav", "loop": True, "playOnAwake": False,
         "volume": 0.3},
        {"type": "CoinManager", "CoinScore": COIN_SCORE},
    ], children=[
        rider(),
        *targets,
        obj("CamPoint", (0, 0.8, 0)),
        obj("body trigger", (sx + 0.1, sy + 0.55, 0), [{"type": "BoxCollider", "size": [0.45, 0.7, 0.3], "isTrigger": True},
                                               {"type": "BodyTrigger", "bonesCrackSound": "sounds/crash.wav",
                                                "hitSound": "sounds/hit.wav", "oohCrowdSound": "sounds/crowd.wav"}]),
        particles("Exhaust", (-0.65, 0.0, 0), 50, "#8a8a8a80", True, lifetime=0.8, speed=0.8, size=0.12,
                  gravity=(0, 0.6, 0), spread=15),
        particles("BackFlipBurst", (0, 1.0, 0), 0, "#ffd23c", False, lifetime=1.0, speed=4, size=0.4),
        particles("FrontFlipBurst", (0, 1.0, 0), 0, "#3cc8ff", False, lifetime=1.0, speed=4, size=0.4),
        obj("SpringRef", (-0.3, 0.05, 0)),
    ])
    frame["tag"] = "Bike"  # what the finish line's trigger recognises
    return frame


def template():
    controller = {
        "type": "BikeController",
        "isHarleyBike": False, "forMobile": False, "is2D": True, "usingAccelerometer": True, "multiplayer": False,
        "body": B + "Body",
        "frontFork": B + "FrontFork", "frontWheel": B + "FrontWheel",
        "rearFork": B + "RearFork", "rearWheel": B + "RearWheel",
        "speed": HANDLING[0]["topSpeed"], "groundedWeightFactor": 20,
        "inAirRotationSpeed": HANDLING[0]["inAirRotation"], "wheelieStrength": HANDLING[0]["wheelieStrength"],
        "character": B + "Body/Character", "characterRagdoll": B + "RiderRagdoll",
        "camPoint": B + "Body/CamPoint",
        "hips": B + "Body/Character/Hips", "leftHand": B + "Body/Character/LeftHand",
        "rightHand": B + "Body/Character/RightHand", "leftFoot": B + "Body/Character/LeftFoot",
        "rightFoot": B + "Body/Character/RightFoot",
        "hipsPosition": B + "Body/Seat", "leftFootPosition": B + "Body/LeftPeg",
        "leftHandPosition": B + "Body/LeftGrip", "rightFootPosition": B + "Body/RightPeg",
        "rightHandPosition": B + "Body/RightGrip",
        "bodyTrigger": B + "Body/body trigger",
        "dirt": B + "Dirt",
        "backflipParticle": B + "Body/BackFlipBurst", "frontflipParticle": B + "Body/FrontFlipBurst",
        "particleSystem": B + "Body/Exhaust",
        "scoreTextColor": "#ffffff",
        "bikeTextures": ["textures/bike/paint%d.png" % i for i in range(len(PAINTS))],
        "bikerTextures": ["textures/bike/outfit%d.png" % i for i in range(len(OUTFITS))],
        "bikeModels": ["models/bike%d.glb" % i for i in range(len(PAINTS))],
        "bikeHandling": [handling_file(i) for i in range(len(PAINTS))],
        "bikeBody": B + "Body", "bikerBody": B + "Body/Character/RiderModel",
        "bikerRagdoll": B + "RiderRagdoll/RiderModel",
    }
    children = [
        ragdoll(),
        particles("Dirt", (REAR_X, -WHEEL_RADIUS, 0), 40, "#7a5a32", False, lifetime=0.7, speed=3.5, size=0.2,
                  gravity=(0, -6, 0), spread=35),
        body(),
        obj("FrontFork", ((FRONT_X - 0.1) / 2, 0.3, 0), [
            model_part("FrontFork"),
            {"type": "BoxCollider", "size": [FRONT_X + 0.1, 0.1, 0.1]},
            {"type": "RigidBody", "mass": FORK_MASS, "constraints": PLANE},
            {"type": "ConfigurableJoint", "connectedBody": B + "Body", "anchor": [-(FRONT_X + 0.1) / 2, 0.1, 0],
             "xMotion": "locked", "yMotion": "locked", "zMotion": "locked",
             "angularXMotion": "locked", "angularYMotion": "locked", "angularZMotion": "locked"},
        ]),
        wheel("FrontWheel", FRONT_X, "FrontFork", FRONT_WHEEL_MASS),
        obj("RearFork", (REAR_X + 0.25, 0.1, 0), [
            model_part("RearFork"),
            {"type": "BoxCollider", "size": [0.5, 0.08, 0.08]},
            {"type": "RigidBody", "mass": FORK_MASS, "constraints": PLANE},
            {"type": "HingeJoint", "connectedBody": B + "Body", "anchor": [0.25, 0.1, 0], "axis": [0, 0, 1],
             "useLimits": True, "lowerLimit": -HINGE, "upperLimit": HINGE},
        ]),
        wheel("RearWheel", REAR_X, "RearFork", REAR_WHEEL_MASS),
    ]
    return {"object": obj("Bike", (0, 0, 0), [controller], children)}


RACE_BIKE = "Dirt Bike 2 1"


def rerooted(node, root):
    """The template's references ("Bike/...") made to start from another root's name."""
    if isinstance(node, dict):
        return {k: rerooted(v, root) for k, v in node.items()}
    if isinstance(node, list):
        return [rerooted(v, root) for v in node]
    if isinstance(node, str) and node.startswith(B):
        return root + "/" + node[len(B):]
    return node


def race_template():
    """The race bike: the single-player bike under the root "Dirt Bike 2 1" (tagged
    "Player"), spawned for each rider through the room service. Its root stays where the
    bike was spawned; children in order:
      0 RestartPoint (where a fresh bike starts after a crash; the checkpoints move it)
      1 RiderRagdoll, 2 Body (the tracked part), 3 Dirt, then the forks and wheels.
    The root streams the bike's state (NetBikeSync: inputs, pose, velocity and tilt of
    the body) through its network identity, is drawn as the bike its rider picked in the
    room (RiderBike) and, on another rider's copy, shows his nick name over it
    (RiderNameTag); the body's coin pickup (CoinManager1) and the
    rider-body trigger (BodyTrigger1) have identities of their own. The controller is a
    multiplayer one: it does not make itself controllable, the state stream does that on
    the rider's own peer."""
    r = RACE_BIKE + "/"
    bike = rerooted(template()["object"], RACE_BIKE)
    bike["name"] = RACE_BIKE
    bike["tag"] = "Player"
    controller = bike["components"][0]
    controller["multiplayer"] = True
    bike["components"] = [{"type": "NetworkIdentity"}, controller,
                          {"type": "NetBikeSync", "mainBody": r + "Body"},
                          {"type": "RiderBike"},
                          {"type": "RiderNameTag", "follow": r + "Body/Seat", "height": 1.7}]
    parts = {c["name"]: c for c in bike["children"]}
    frame = parts["Body"]
    frame["components"] = [c for c in frame["components"] if c["type"] != "CoinManager"] + [
        {"type": "NetworkIdentity"},
        {"type": "CoinManager1", "CoinScore": COIN_SCORE, "BC": RACE_BIKE, "multiplayer": True}]
    for child in frame["children"]:
        if child["name"] == "body trigger":
            sounds = child["components"][1]
            child["components"] = [child["components"][0], {"type": "NetworkIdentity"}, {
                "type": "BodyTrigger1", "bonesCrackSound": sounds["bonesCrackSound"], "hitSound": sounds["hitSound"],
                "oohCrowdSound": sounds["oohCrowdSound"], "winTextColor": "#ffd23cff", "crashTextColor": "#d64541ff",
                "BC": RACE_BIKE, "positions": r + "RestartPoint"}]
    bike["children"] = [obj("RestartPoint"), parts["RiderRagdoll"], frame, parts["Dirt"], parts["FrontFork"],
                        parts["FrontWheel"], parts["RearFork"], parts["RearWheel"]]
    return {"object": bike}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=ROOT, help="content folder to write templates/ and textures/ into")
    out = parser.parse_args().out
    tex = os.path.join(out, "textures", "bike")
    os.makedirs(tex, exist_ok=True)
    os.makedirs(os.path.join(out, "templates"), exist_ok=True)
    for i, (main_c, stripe) in enumerate(PAINTS):
        png(os.path.join(tex, "paint%d.png" % i), 32, main_c, stripe)
    for i, (main_c, stripe) in enumerate(OUTFITS):
        png(os.path.join(tex, "outfit%d.png" % i), 32, main_c, stripe)
    os.makedirs(os.path.join(out, "bikes"), exist_ok=True)
    for k, handling in enumerate(HANDLING):
        with open(os.path.join(out, handling_file(k)), "w") as f:
            json.dump({name: handling[name] for name in HANDLING_FIELDS}, f, indent=1)
            f.write("\n")
    with open(os.path.join(out, "templates", "Bike.json"), "w") as f:
        json.dump(template(), f, indent=1)
        f.write("\n")
    with open(os.path.join(out, "templates", RACE_BIKE + ".json"), "w") as f:
        json.dump(race_template(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
