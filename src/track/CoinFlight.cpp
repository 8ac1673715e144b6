// The coin pickups' shared steps (see CoinFlight.hpp).
#include "track/CoinFlight.hpp"

#include <algorithm>

#include "bike/BikeController.hpp"
#include "platform/input/InputService.hpp"
#include "platform/physics/Colliders.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/TextLabel.hpp"
#include "track/SoundManger.hpp"
#include "track/TrackMenu.hpp"

namespace stuntline::coins {
namespace {

constexpr Vec3 kFlownScale{0.1f, 0.1f, 0.1f};
constexpr float kIconDepth = 4;

}  // namespace

// Without a menu or icon x falls back to 0, and without an input service the height does too.
Vec3 iconTarget(Engine& engine) {
  const auto* menu = engine.service<TrackMenu>();
  const auto icon = menu ? menu->coinImage() : Handle<SceneObject>{};
  const auto* input = engine.service<InputService>();
  // The icon's position is a screen point; the coins fly to the top edge above it.
  Vec3 target = icon ? icon->transform().position() : Vec3(0, 0, 0);
  target.y = static_cast<float>(input ? input->screenHeight() : 0);
  target.z = kIconDepth;
  return target;
}

Sequence flight(Engine& engine, float rate, Handle<SceneObject> coin, Vec3 iconTarget) {
  float p = 0;
  do {
    p += static_cast<float>(engine.time().frameDelta()) * rate;
    if (SceneObject* c = coin.tryGet()) {
      // The clamp keeps a long frame from carrying the coin past its target; a share of 1 lands
      // exactly on it.
      const float share = std::clamp(p, 0.0f, 1.0f);
      Transform& t = c->transform();
      const auto cameraObject = engine.findByTag("MainCamera");
      const auto camera = cameraObject ? cameraObject->getComponent<Camera>() : Handle<Camera>{};
      const auto* input = engine.service<InputService>();
      if (camera && input) {
        const Vec2 screen(static_cast<float>(input->screenWidth()),
                          static_cast<float>(input->screenHeight()));
        // Converted anew each frame, because the camera moves with the ride while the icon stays
        // fixed on the screen.
        const Vec3 target = camera->screenToWorldPoint(iconTarget, screen);
        t.setPosition(t.position() + (target - t.position()) * share);
      }
      t.setLocalScale(t.localScale() + (kFlownScale - t.localScale()) * share);
    }
    co_await nextFrame();
  } while (p < 1);
  // The coin may have been destroyed during the flight, so its handle is checked again here.
  if (SceneObject* c = coin.tryGet()) engine.destroy(*c);
}

void collect(Component& owner, Sequence animation, Collider& pickup, int score) {
  Engine& engine = owner.engine();
  owner.startSequence(std::move(animation), "CoinAnimation");
  // From here on uncounted() returns null for this coin, so further contacts in the same step
  // can't count it twice.
  pickup.setEnabled(false);
  BikeController::score(engine) += score;
  BikeController::coinsCollected(engine) += 1;
  if (SoundManger* sounds = SoundManger::instance(engine)) sounds->CoinSound();
  // Comes after the count has risen, since the text is built from the stored count.
  writeCounter(engine);
}

void writeCounter(Engine& engine) {
  const auto* menu = engine.service<TrackMenu>();
  const auto label = menu ? menu->coinCounter() : Handle<TextLabel>{};
  if (!label) return;
  const auto* count = engine.findState<CoinCount>();
  // A label can only have come from a menu, so menu is not null here. With 3 coins of 20 the text
  // is "3/20"; with no known total it is "3/".
  const auto available = count && count->onTrack ? count->onTrack : menu->coinsInLevel();
  label->text = std::to_string(BikeController::coinsCollected(engine)) + "/" +
                (available ? std::to_string(*available) : std::string{});
}

Collider* uncounted(SceneObject& coin, const Contact& contact) {
  // The capsule is preferred over the collider that was touched, so every contact with a coin that
  // has one checks the same on/off state.
  Handle<Collider> pickup = coin.getComponent<CapsuleCollider>();
  if (!pickup) pickup = contact.otherCollider.as<Collider>();
  Collider* c = pickup.tryGet();
  return c && c->enabled() ? c : nullptr;
}

}  // namespace stuntline::coins
