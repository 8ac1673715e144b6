// The nick name of another rider over his bike: on a copy of someone else's race bike it
// keeps a label of the heads-up display (so it hides with it) at the screen point above
// the bike's tracked part, as the main camera sees it. Nothing shows on one's own bike.
#pragma once

#include <optional>

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/render/CameraProjection.hpp"
#include "platform/ui/TextLabel.hpp"

namespace stuntline {

class RiderNameTag : public Component {
 public:
  static constexpr std::string_view kTypeName = "RiderNameTag";

  Handle<SceneObject> follow;  // the bike part the name stands over
  float height = 2.2f;         // world units above it
  float fontSize = 34;
  Color color{1, 0.86f, 0.3f, 1};

  static void describe(FieldList<RiderNameTag>& f) {
    f.field("follow", &RiderNameTag::follow)
        .field("height", &RiderNameTag::height)
        .field("fontSize", &RiderNameTag::fontSize)
        .field("color", &RiderNameTag::color);
  }

  void onFirstFrame() override;
  void onLateWork() override;
  void onDestroying() override;

  Handle<TextLabel> label() const { return label_; }

 private:
  Handle<TextLabel> label_;
};

}  // namespace stuntline
