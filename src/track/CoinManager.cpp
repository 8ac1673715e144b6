// Coins and the run-ending "World" (see CoinManager.hpp).
#include "track/CoinManager.hpp"

#include <algorithm>

#include "bike/BikeController.hpp"
#include "platform/input/InputService.hpp"
#include "platform/physics/Colliders.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/TextLabel.hpp"
#include "track/SoundManger.hpp"
#include "track/TrackMenu.hpp"

namespace stuntline {
namespace {

// The scale a coin shrinks towards on its way to the icon.
constexpr Vec3 kFlownScale{0.1f, 0.1f, 0.1f};
// How far in front of the camera the icon's point lies.
constexpr float kIconDepth = 4;

}  // namespace

void CoinManager::onFirstFrame() {
  const auto* menu = engine().service<TrackMenu>();
  const auto icon = menu ? menu->coinImage() : Handle<SceneObject>{};
  const auto* input = engine().service<InputService>();
  // The icon's position is a screen point; the coins fly to the top edge above it.
  targetPosition = icon ? icon->transform().position() : Vec3(0, 0, 0);
  targetPosition.y = static_cast<float>(input ? input->screenHeight() : 0);
  targetPosition.z = kIconDepth;
  BC = object().getComponentInParent<BikeController>();
  writeCounter();
}

void CoinManager::onTriggerEntry(const Contact& contact) {
  SceneObject* other = contact.otherObject.tryGet();
  if (!other) return;
  if (other->hasTag("Coin")) {
    // Several colliders of the bike may reach a coin in one step, and their contacts are
    // all reported after it: a coin whose collider is off has been counted already.
    Handle<Collider> pickup = other->getComponent<CapsuleCollider>();
    if (!pickup) pickup = contact.otherCollider.as<Collider>();
    if (pickup && pickup->enabled()) {
      startSequence(CoinAnimation(2, other->handle()), "CoinAnimation");
      pickup->setEnabled(false);
      BikeController::score(engine()) += CoinScore;
      BikeController::coinsCollected(engine()) += 1;
      if (SoundManger* sounds = SoundManger::instance(engine())) sounds->CoinSound();
      writeCounter();
    }
  }
  if (other->hasTag("World")) {
    BikeController* bike = BC.tryGet();
    if (bike) bike->crash = true;
    if (auto* menu = engine().service<TrackMenu>()) menu->OnGameOver();
    if (bike && bike->body) bike->body->object().setActive(false);
  }
}

Sequence CoinManager::CoinAnimation(float rate, Handle<SceneObject> coin) {
  float p = 0;
  do {
    p += static_cast<float>(engine().time().frameDelta()) * rate;
    if (SceneObject* c = coin.tryGet()) {
      const float share = std::clamp(p, 0.0f, 1.0f);
      Transform& t = c->transform();
      if (const auto target = flightTarget()) t.setPosition(t.position() + (*target - t.position()) * share);
      t.setLocalScale(t.localScale() + (kFlownScale - t.localScale()) * share);
    }
    co_await nextFrame();
  } while (p < 1);
  if (SceneObject* c = coin.tryGet()) engine().destroy(*c);
}

std::optional<Vec3> CoinManager::flightTarget() const {
  const auto cameraObject = engine().findByTag("MainCamera");
  const auto camera = cameraObject ? cameraObject->getComponent<Camera>() : Handle<Camera>{};
  const auto* input = engine().service<InputService>();
  if (!camera || !input) return std::nullopt;
  const Vec2 screen(static_cast<float>(input->screenWidth()), static_cast<float>(input->screenHeight()));
  return camera->screenToWorldPoint(targetPosition, screen);
}

void CoinManager::writeCounter() const {
  const auto* menu = engine().service<TrackMenu>();
  const auto label = menu ? menu->coinCounter() : Handle<TextLabel>{};
  if (!label) return;
  const auto available = menu->coinsInLevel();
  label->text = std::to_string(BikeController::coinsCollected(engine())) + "/" +
                (available ? std::to_string(*available) : std::string{});
}

}  // namespace stuntline
