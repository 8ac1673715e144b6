// Riders' names over their bikes (see RiderNameTag.hpp).
#include "multiplayer/RiderNameTag.hpp"

#include "platform/input/InputService.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkService.hpp"
#include "platform/render/Camera.hpp"
#include "ui/MenuPages.hpp"

namespace stuntline {

void RiderNameTag::onFirstFrame() {
  const auto id = object().getComponent<net::NetworkIdentity>();
  const auto* pages = engine().service<MenuPages>();
  const Handle<SceneObject> hudPage = pages ? pages->playPage() : nullptr;
  SceneObject* hud = hudPage.tryGet();
  // Returning here leaves label_ empty, which is what makes onLateWork and onDestroying skip this
  // bike.
  if (!id || id->isMine() || !hud) return;
  const Handle<SceneObject> tag = engine().createObject("NameTag" + std::to_string(id->number()), hud);
  label_ = tag->addComponent<TextLabel>();
  label_->fontSize = fontSize;
  label_->color = color;
  // The height follows the font size: 34 gives a box 51 high.
  label_->size = {420, fontSize * 1.5f};
}

void RiderNameTag::onLateWork() {
  TextLabel* label = label_.tryGet();
  if (!label) return;
  const auto id = object().getComponent<net::NetworkIdentity>();
  const auto* net = engine().service<net::NetworkService>();
  const net::Player* rider = id && net ? net->player(id->ownerActor()) : nullptr;
  // The nick is read again on each pass, so a changed name shows, and a rider no longer found
  // leaves an empty text instead of an old name.
  label->text = rider ? rider->nick : std::string();
  const SceneObject* part = follow.tryGet();
  const auto cameraObject = engine().findByTag("MainCamera");
  const auto camera = cameraObject ? cameraObject->getComponent<Camera>() : Handle<Camera>{};
  const auto* input = engine().service<InputService>();
  // Stays empty when the tracked part, the camera or the input service is missing, or when the
  // projection yields no point; the label is then hidden. This component sits on the bike and not
  // on the label, so hiding the label does not stop it from showing the label again later.
  std::optional<Vec2> at;
  if (part && camera && input)
    at = screenPointOf(
        camera->view(),
        Vec2(static_cast<float>(input->screenWidth()), static_cast<float>(input->screenHeight())),
        part->transform().position() + Vec3(0, height, 0));
  label->object().setActive(at.has_value());
  if (at) label->object().transform().setPosition({at->x, at->y, 0});
}

void RiderNameTag::onDestroying() {
  // The label is a child of the heads-up display, not of the bike, so it has to be destroyed here
  // or it would outlive the bike.
  if (TextLabel* label = label_.tryGet()) engine().destroy(label->object());
}

}  // namespace stuntline
