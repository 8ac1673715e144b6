// Coins in a race (see CoinManager1.hpp).
#include "multiplayer/CoinManager1.hpp"

#include <algorithm>

#include "multiplayer/PlayerDeath.hpp"
#include "multiplayer/RaceChecks.hpp"
#include "platform/input/InputService.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/physics/Colliders.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/TextLabel.hpp"
#include "track/SoundManger.hpp"
#include "track/TrackMenu.hpp"

namespace stuntline {
namespace {

constexpr Vec3 kFlownScale{0.1f, 0.1f, 0.1f};
constexpr float kIconDepth = 4;

}  // namespace

bool CoinManager1::isMine() const {
  const auto id = object().getComponent<net::NetworkIdentity>();
  return !id || id->isMine();
}

void CoinManager1::onFirstFrame() {
  const auto* menu = engine().service<TrackMenu>();
  const auto icon = menu ? menu->coinImage() : Handle<SceneObject>{};
  const auto* input = engine().service<InputService>();
  targetPosition = icon ? icon->transform().position() : Vec3(0, 0, 0);
  targetPosition.z = kIconDepth;
  targetPosition.y = static_cast<float>(input ? input->screenHeight() : 0);
  if (!multiplayer) BC = object().getComponentInParent<BikeController>();
  writeCounter();
}

void CoinManager1::onTriggerEntry(const Contact& contact) {
  if (!isMine()) return;
  SceneObject* other = contact.otherObject.tryGet();
  if (!other) return;
  if (other->hasTag("Coin")) {
    // The bike's colliders may all reach a coin in one step: a coin whose collider is
    // off has been counted already.
    Handle<Collider> pickup = other->getComponent<CapsuleCollider>();
    if (!pickup) pickup = contact.otherCollider.as<Collider>();
    if (pickup && pickup->enabled()) {
      coinCounter += 1;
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
    if (auto id = object().getComponent<net::NetworkIdentity>()) id->remoteCall("PlayerDeath");
  }
}

bool CoinManager1::onRemoteCall(std::string_view name, const net::RemoteArgs& args,
                                const net::RemoteCallInfo& info) {
  if (name != "PlayerDeath") return false;
  if (auto bad = race::argumentCount(args, 0)) return race::dropped(engine(), name, info, *bad);
  const auto id = object().getComponent<net::NetworkIdentity>();
  if (!info.fromHere && (!id || info.senderActor != id->ownerActor()))
    return race::dropped(engine(), name, info, "only the bike's owner reports its crash");
  if (BikeController* bike = BC.tryGet()) race::playerDeath(*bike);
  return true;
}

Sequence CoinManager1::CoinAnimation(float rate, Handle<SceneObject> coin) {
  float s = 0;
  do {
    s += static_cast<float>(engine().time().frameDelta()) * rate;
    if (SceneObject* c = coin.tryGet()) {
      const float share = std::clamp(s, 0.0f, 1.0f);
      Transform& t = c->transform();
      if (const auto target = flightTarget()) t.setPosition(t.position() + (*target - t.position()) * share);
      t.setLocalScale(t.localScale() + (kFlownScale - t.localScale()) * share);
    }
    co_await nextFrame();
  } while (s < 1);
  if (SceneObject* c = coin.tryGet()) engine().destroy(*c);
}

std::optional<Vec3> CoinManager1::flightTarget() const {
  const auto cameraObject = engine().findByTag("MainCamera");
  const auto camera = cameraObject ? cameraObject->getComponent<Camera>() : Handle<Camera>{};
  const auto* input = engine().service<InputService>();
  if (!camera || !input) return std::nullopt;
  const Vec2 screen(static_cast<float>(input->screenWidth()), static_cast<float>(input->screenHeight()));
  return camera->screenToWorldPoint(targetPosition, screen);
}

void CoinManager1::writeCounter() const {
  const auto* menu = engine().service<TrackMenu>();
  const auto label = menu ? menu->coinCounter() : Handle<TextLabel>{};
  if (!label) return;
  const auto available = menu->coinsInLevel();
  label->text = std::to_string(BikeController::coinsCollected(engine())) + "/" +
                (available ? std::to_string(*available) : std::string{});
}

}  // namespace stuntline
