"""Where the bike's physics parts and the rider's targets are, in the bike's frame (the
root "Bike" of content/templates/Bike.json: x forward, y up, z across with +z on the
rider's left; the wheel centres are at y = 0). These are the numbers of
tools/bike/make_bike.py; keep the two together when the bike's layout changes.
"""
import math

WHEEL_RADIUS = 0.33
REAR_AXLE = (-0.95, 0.0)
FRONT_AXLE = (1.6, 0.0)
BODY = (-0.5, 0.45)

# Origins of the parts the physics moves separately.
NODES = {
    "Body": (BODY[0], BODY[1], 0.0),
    "FrontFork": ((FRONT_AXLE[0] - 0.1) / 2, 0.3, 0.0),
    "FrontWheel": (FRONT_AXLE[0], 0.0, 0.0),
    "RearFork": (REAR_AXLE[0] + 0.25, 0.1, 0.0),
    "RearWheel": (REAR_AXLE[0], 0.0, 0.0),
}

# The swing arm turns about this point on the body.
SWING_PIVOT = (REAR_AXLE[0] + 0.5, 0.2)


def on_body(x, y):
    return (BODY[0] + x, BODY[1] + y)


SEAT = on_body(0.9, 0.5)  # where the rider's hips go, mid-way between the wheels
GRIP = on_body(1.4, 0.82)  # the handlebar grips, at z = +-GRIP_Z
GRIP_Z = 0.16
PEG = on_body(1.0, 0.16)  # the foot pegs, at z = +-PEG_Z
PEG_Z = 0.16
EXHAUST = on_body(-0.65, 0.0)  # where the exhaust smoke comes out

# The steering axis runs from the top clamp, just ahead of and below the grips, down to
# the front axle, raked about 28 degrees from upright like a motocross bike's.
STEERING_TOP = (1.02, 1.1)
RAKE = math.degrees(math.atan2(FRONT_AXLE[0] - STEERING_TOP[0], STEERING_TOP[1] - FRONT_AXLE[1]))
# Boxes along the axis are turned by this much about z.
AXIS_TURN = -(90 - RAKE)

# The rider's proportions (the ragdoll's, so the posed rider and the ragdoll agree), in
# the rider's frame: origin at the seat point.
SPINE_LEAN = math.radians(20)
TORSO_BASE = (0.0, 0.05)
TORSO_LENGTH = 0.55
UPPER_ARM, FOREARM = 0.26, 0.26
THIGH, SHIN = 0.36, 0.34
HIP_JOINT = (0.02, -0.04)
RIDER_GRIP = (GRIP[0] - SEAT[0], GRIP[1] - SEAT[1])
RIDER_PEG = (PEG[0] - SEAT[0], PEG[1] - SEAT[1])


def steering_point(t):
    """A point on the steering axis, which runs from the top clamp (t = 0) down to the front
    axle (t = 1)."""
    return (STEERING_TOP[0] + (FRONT_AXLE[0] - STEERING_TOP[0]) * t,
            STEERING_TOP[1] + (FRONT_AXLE[1] - STEERING_TOP[1]) * t)
