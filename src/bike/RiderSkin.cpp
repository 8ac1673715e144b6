/*
 * Poses the rider model with two-bone inverse kinematics. pinSkin sets the hips first, then hands
 * each limb whose three bones exist to reach, which solves it from where its upper bone now
 * stands. reach turns bones and never moves or stretches them, using turnBetween for the
 * rotations.
 */
#include "bike/RiderSkin.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace stuntline::rider {

Quat turnBetween(const Vec3& from, const Vec3& to) {
  const Vec3 u = glm::normalize(from), v = glm::normalize(to);
  const float c = glm::dot(u, v);
  if (c > 0.999999f) return kIdentityRotation;
  // Opposite directions have no cross product to turn about, so a perpendicular axis is picked: x
  // serves unless `from` lies along x, then y. A zero w makes it a half turn.
  if (c < -0.999999f) {
    Vec3 axis = glm::cross(u, Vec3(1, 0, 0));
    if (glm::length(axis) < 1e-4f) axis = glm::cross(u, Vec3(0, 1, 0));
    axis = glm::normalize(axis);
    return Quat(0, axis.x, axis.y, axis.z);
  }
  const Vec3 axis = glm::cross(u, v);
  // Normalising (1 + cos, cross) gives the half-angle quaternion: for 90 degrees, (1, length 1)
  // becomes w = 0.707, the cosine of 45.
  return glm::normalize(Quat(1 + c, axis.x, axis.y, axis.z));
}

namespace {

void turnSoThat(SceneObject& bone, const Vec3& from, const Vec3& to) {
  if (glm::length(from) < 1e-6f || glm::length(to) < 1e-6f) return;
  bone.transform().setRotation(turnBetween(from, to) * bone.transform().rotation());
}

}  // namespace

void reach(SceneObject& upper, SceneObject& lower, const SceneObject& end, const Vec3& target) {
  const Vec3 root = upper.transform().position();
  const Vec3 joint = lower.transform().position();
  const float a = glm::distance(root, joint), b = glm::distance(joint, end.transform().position());
  const Vec3 toTarget = target - root;
  const float d = std::clamp(glm::length(toTarget), std::abs(a - b) + 1e-4f, a + b - 1e-4f);
  if (a < 1e-5f || b < 1e-5f || glm::length(toTarget) < 1e-5f) return;
  const Vec3 dir = glm::normalize(toTarget);
  // The joint keeps to the side it bends to now.
  Vec3 side = (joint - root) - dir * glm::dot(joint - root, dir);
  if (glm::length(side) < 1e-5f) side = glm::cross(dir, Vec3(0, 0, 1));
  side = glm::normalize(side);
  // Law of cosines: with a = b = 5 and d = 6 the joint lies 3 along the line and 4 to the side.
  const float along = (a * a - b * b + d * d) / (2 * d);
  const Vec3 wanted = root + dir * along + side * std::sqrt(std::max(a * a - along * along, 0.0f));
  turnSoThat(upper, joint - root, wanted - root);
  // Read again, because turning the upper bone has moved the joint.
  const Vec3 bent = lower.transform().position();
  turnSoThat(lower, end.transform().position() - bent, target - bent);
}

void pinSkin(const MeshRenderer& model, const SkinTargets& to) {
  const auto bone = [&](std::string_view name) { return model.modelNode(name).tryGet(); };
  SceneObject* hips = bone("Hips");
  if (!hips) return;
  hips->transform().setPosition(to.hips);
  const struct {
    const char *upper, *lower, *end;
    Vec3 target;
  } limbs[] = {{"UpperArmL", "ForearmL", "HandL", to.leftHand},
               {"UpperArmR", "ForearmR", "HandR", to.rightHand},
               {"ThighL", "ShinL", "FootL", to.leftFoot},
               {"ThighR", "ShinR", "FootR", to.rightFoot}};
  for (const auto& l : limbs) {
    SceneObject *upper = bone(l.upper), *lower = bone(l.lower), *end = bone(l.end);
    if (upper && lower && end) reach(*upper, *lower, *end, l.target);
  }
}

}  // namespace stuntline::rider
