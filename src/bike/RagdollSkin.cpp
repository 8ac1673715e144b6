// The rider model on the ragdoll's bodies (see RagdollSkin.hpp).
#include "bike/RagdollSkin.hpp"

#include <glm/gtc/quaternion.hpp>

#include "bike/RiderSkin.hpp"
#include "platform/physics/Joints.hpp"
#include "platform/render/MeshRenderer.hpp"

namespace stuntline {
namespace {

// Bone of the rider model, the ragdoll body it rides on, and for a limb's bone the bone
// at its far end and the bone whose rest depth (z) the limb is drawn at; parents first.
// A limb's bone starts at its body's joint and runs along the body to its far end, so the
// drawn limb lies where the solid one does; the hips and head keep their laid-out offsets.
struct LinkName {
  const char *bone, *part, *aim, *depth;
};
constexpr LinkName kLinks[] = {{"Hips", "Hips", nullptr, nullptr},
                               {"Spine", "Torso", nullptr, nullptr},
                               {"Head", "Head", nullptr, nullptr},
                               {"UpperArmL", "LeftUpperArm", "ForearmL", "UpperArmL"},
                               {"ForearmL", "LeftForearm", "HandL", "UpperArmL"},
                               {"UpperArmR", "RightUpperArm", "ForearmR", "UpperArmR"},
                               {"ForearmR", "RightForearm", "HandR", "UpperArmR"},
                               {"ThighL", "LeftThigh", "ShinL", "ThighL"},
                               {"ShinL", "LeftShin", "FootL", "ThighL"},
                               {"ThighR", "RightThigh", "ShinR", "ThighR"},
                               {"ShinR", "RightShin", "FootR", "ThighR"}};

}  // namespace

void RagdollSkin::onFirstFrame() {
  if (links_.empty()) attach();
}

void RagdollSkin::attach() {
  links_.clear();
  const SceneObject* drawn = model.tryGet();
  const auto renderer = drawn ? drawn->getComponent<MeshRenderer>() : Handle<MeshRenderer>{};
  if (!renderer || !renderer->model()) {
    engine().log().write("RagdollSkin: " + object().path() +
                         " has no rider model to draw; the ragdoll is not drawn");
    return;
  }
  for (const auto& l : kLinks) {
    Handle<SceneObject> bone = renderer->modelNode(l.bone);
    Handle<SceneObject> part = object().findChild(l.part);
    const Handle<SceneObject> aim = l.aim ? renderer->modelNode(l.aim) : Handle<SceneObject>{};
    const Handle<SceneObject> depth = l.depth ? renderer->modelNode(l.depth) : Handle<SceneObject>{};
    const auto joint = part ? part->getComponent<HingeJoint>() : Handle<HingeJoint>{};
    if (!bone || !part || (l.aim && (!aim || !depth || !joint))) {
      engine().log().write("RagdollSkin: " + object().path() + " lacks the bone " + l.bone + " or the body " +
                           l.part + "; that limb stays in its seated pose");
      continue;
    }
    const Transform& p = part->transform();
    Vec3 head = bone->transform().position();
    Quat turn = bone->transform().rotation();
    if (l.aim) {
      // The body's joint and far end (the joint mirrored through the body's centre).
      Vec3 from = p.transformPoint(joint->anchor()), to = p.transformPoint(-joint->anchor());
      from.z = to.z = depth->transform().position().z;
      turn = rider::turnBetween(aim->transform().position() - head, to - from) * turn;
      head = from;
    }
    const Quat inverse = glm::inverse(p.rotation());
    links_.push_back({bone, part, inverse * (head - p.position()), inverse * turn});
  }
  follow();
}

void RagdollSkin::onTick() { follow(); }

void RagdollSkin::follow() const {
  for (const Link& l : links_) {
    SceneObject* bone = l.bone.tryGet();
    const SceneObject* part = l.part.tryGet();
    if (!bone || !part) continue;
    const Transform& p = part->transform();
    bone->transform().setPose(p.position() + p.rotation() * l.offset, p.rotation() * l.turn);
  }
}

}  // namespace stuntline
