// A line of help by the track, on a sign the level's plan puts where it is needed ("Lean
// forward in the air" before a jump): the sign's board is drawn in the world, and its line
// is a label of the heads-up display (so it hides with it) kept over the board as the main
// camera sees it, sized to the board. The label shows only while the board is in view.
#pragma once

#include <string>

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/ui/TextLabel.hpp"

namespace stuntline {

class TrackHint : public Component {
 public:
  static constexpr std::string_view kTypeName = "TrackHint";

  std::string text;
  Vec3 boardCentre{0, 4, 0};  // local to the sign
  Vec2 boardSize{4, 1};       // world units, across and up

  static void describe(FieldList<TrackHint>& f) {
    f.field("text", &TrackHint::text)
        .field("boardCentre", &TrackHint::boardCentre)
        .field("boardSize", &TrackHint::boardSize);
  }

  void onFirstFrame() override;
  void onLateWork() override;
  void onDestroying() override;

  Handle<TextLabel> label() const { return label_; }

 private:
  Handle<TextLabel> label_;
};

}  // namespace stuntline
