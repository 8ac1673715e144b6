// Draws the crash ragdoll with the rider model: each of the model's bones rides on the
// ragdoll body it stands for (hips, torso, head, upper arms, forearms, thighs and shins;
// hands, feet and the helmet follow as the bones' children). A limb's bone starts at its
// body's joint and runs along the body, so the drawn limbs are where the solid ones are;
// the hips, spine and head keep the offsets they had in the laid-out seated pose.
#pragma once

#include <vector>

#include "core/Engine.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class RagdollSkin : public Component {
 public:
  static constexpr std::string_view kTypeName = "RagdollSkin";
  static void describe(FieldList<RagdollSkin>& f) { f.field("model", &RagdollSkin::model); }

  // The object whose MeshRenderer draws the rider model; the bodies are this object's
  // children ("Hips", "Torso", "Head", "LeftUpperArm", "LeftForearm", "LeftThigh",
  // "LeftShin" and the same with Right).
  Handle<SceneObject> model;

  // Takes each bone's offset from its body and puts the bones on them; the ragdoll must
  // still be in its laid-out pose (the bike calls it as the ragdoll takes the rider's
  // place; the first frame does it for a ragdoll that came alive some other way).
  void attach();
  void onFirstFrame() override;
  void onTick() override;

  // Puts every bone on its body now.
  void follow() const;

 private:
  struct Link {
    Handle<SceneObject> bone, part;
    Vec3 offset{0, 0, 0};           // the bone's origin in the part's frame
    Quat turn = kIdentityRotation;  // the bone's rotation in the part's frame
  };
  std::vector<Link> links_;  // parents before children
};

}  // namespace stuntline
