// Puts the skinned rider model's bones where the bike pins the rider: the hips on the
// (leaning) seat point, each hand on its grip and each foot on its peg, bending elbows and
// knees in the plane they already bend in, so the model's limbs keep their lengths.
#pragma once

#include "core/SceneObject.hpp"
#include "platform/render/MeshRenderer.hpp"

namespace stuntline::rider {

struct SkinTargets {
  Vec3 hips, leftHand, rightHand, leftFoot, rightFoot;  // world positions
};

// The shortest turn taking direction `from` to direction `to`.
Quat turnBetween(const Vec3& from, const Vec3& to);

// Turns `upper` and then `lower` so that `end` (a child of `lower`) reaches `target`, or as
// near as the two bones' lengths allow.
void reach(SceneObject& upper, SceneObject& lower, const SceneObject& end, const Vec3& target);

// Poses the rider model drawn by `model` (bones "Hips", "UpperArmL", "ForearmL", "HandL",
// "ThighL", "ShinL", "FootL" and the same with R); a model without them is left alone.
void pinSkin(const MeshRenderer& model, const SkinTargets& to);

}  // namespace stuntline::rider
