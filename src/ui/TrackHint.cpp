// Hints by the track (see TrackHint.hpp).
#include "ui/TrackHint.hpp"

#include <algorithm>
#include <optional>

#include "platform/input/InputService.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/CameraProjection.hpp"
#include "platform/ui/Canvas.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {

namespace {
// The line's letters take this much of the board's height on the screen.
constexpr float kLetterShare = 0.5f;
}  // namespace

// Makes the label hidden, since it has no place until onLateWork() projects the board. Without a
// menu or its in-game panel at this moment no label is made, and onLateWork() then returns at
// once.
void TrackHint::onFirstFrame() {
  const UIManager1* menu = UIManager1::statics(engine()).instance.tryGet();
  SceneObject* hud = menu ? menu->inGamePlayPanel.tryGet() : nullptr;
  if (!hud) return;
  const Handle<SceneObject> line = engine().createObject(object().name() + "Line", hud);
  label_ = line->addComponent<TextLabel>();
  label_->text = text;
  label_->color = Color{1, 1, 1, 1};
  line->setActive(false);
}

void TrackHint::onLateWork() {
  TextLabel* label = label_.tryGet();
  if (!label) return;
  const UIManager1* menu = UIManager1::statics(engine()).instance.tryGet();
  const auto canvas = menu ? menu->object().getComponent<Canvas>() : Handle<Canvas>{};
  const auto cameraObject = engine().findByTag("MainCamera");
  const auto camera = cameraObject ? cameraObject->getComponent<Camera>() : Handle<Camera>{};
  const auto* input = engine().service<InputService>();
  if (!canvas || !camera || !input) {
    label->object().setActive(false);
    return;
  }
  // The canvas lays out in reference units: the screen, in those units.
  const float scale = canvas->scaleFor(input->screenWidth(), input->screenHeight());
  const Vec2 screen(static_cast<float>(input->screenWidth()) / scale,
                    static_cast<float>(input->screenHeight()) / scale);
  // The offset is simply added to the sign's position; the sign's rotation and scale do not turn
  // or stretch it.
  const Vec3 centre = object().transform().position() + boardCentre;
  const CameraView view = camera->view();
  const std::optional<Vec2> at = screenPointOf(view, screen, centre);
  const std::optional<Vec2> top = screenPointOf(view, screen, centre + Vec3(0, boardSize.y / 2, 0));
  const std::optional<Vec2> right = screenPointOf(view, screen, centre + Vec3(boardSize.x / 2, 0, 0));
  // The centre may lie up to half a screen outside each edge, so a wide board that is partly off
  // the screen keeps its line. On a screen 1280 units wide that allows x from -640 to 1920.
  const bool inView = at && top && right && at->x > -screen.x * 0.5f && at->x < screen.x * 1.5f &&
                      at->y > -screen.y * 0.5f && at->y < screen.y * 1.5f;
  label->object().setActive(inView);
  if (!inView) return;
  // Centre to top edge is half the board, hence the doubling: y of 300 and 330 gives a height of
  // 60 and letters of 30. The floor of 1 covers a board seen from behind or edge-on, where the
  // difference is negative or zero.
  const float high = std::max(1.0f, 2 * (top->y - at->y));
  const float wide = std::max(1.0f, 2 * (right->x - at->x));
  label->size = {wide, high};
  label->fontSize = std::clamp(high * kLetterShare, 8.0f, 200.0f);
  label->text = text;
  // In the heads-up display's own units (it stands at the canvas's origin).
  label->object().transform().setLocalPosition({at->x, at->y, 0});
}

// The label hangs under the heads-up display, so it would outlive the sign if it were not
// destroyed here.
void TrackHint::onDestroying() {
  if (TextLabel* label = label_.tryGet()) engine().destroy(label->object());
}

}  // namespace stuntline
