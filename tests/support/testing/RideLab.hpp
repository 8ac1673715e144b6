// A headless ride on a shipped level: the whole game booted without a window or sound
// card, the level loaded, the play gate open and the on-screen buttons held by the test.
// Ride measurements, the stability runs and the ride benchmark drive the bike through it.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "Game.hpp"
#include "bike/BikeController.hpp"
#include "bike/BikePos.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/audio/RecordingAudioDevice.hpp"
#include "platform/physics/Joints.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline::testing {

class RideLab {
 public:
  // `prepare` runs once the menu is up, before the level loads (stored settings, menu state).
  explicit RideLab(const std::string& level, std::uint64_t seed = 1,
                   const std::function<void(Game&)>& prepare = {})
      : work_(freshFolder()) {
    GameOptions options;
    options.headless = true;
    options.prefs = work_ / "prefs.db";
    options.logToStderr = false;
    options.seed = seed;
    game_ = std::make_unique<Game>(options);
    game_->boot();
    frames(3);  // the start scene puts up the persistent interface with the menu controller
    auto& prefs = game_->engine().preferences();
    prefs.setString("Controls", "UI");
    prefs.setString("SOUND", "ON");
    if (prepare) prepare(*game_);
    game_->scenes().loadNow(level);
    designed_ = partDistances();
    UIManager1::statics(engine()).isGameStart = true;
    frames(1);
  }
  ~RideLab() {
    game_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(work_, ignored);
  }

  Game& game() { return *game_; }
  Engine& engine() { return game_->engine(); }
  BikeController& bike() { return *BikeController::instance(engine()); }
  RigidBody& body() { return *bike().body; }
  UIManager1& menu() { return *UIManager1::statics(engine()).instance; }

  void hold(bool accelerate, bool brake, bool left = false, bool right = false) {
    auto& m = menu();
    m.bAccelrate = accelerate;
    m.bBrake = brake;
    m.bLeft = left;
    m.bRight = right;
  }
  void release() { hold(false, false); }
  // Throttle held and the bike kept level as a rider keeps it: leaning forward while the
  // nose is up and back while it is down, a quarter second ahead of the body's turn, more
  // than `tolerance` degrees either way. Called every frame, it rides a level through.
  void rideKeepingLevel(float tolerance = 10) {
    const float ahead = noseAngle() + 0.25f * glm::degrees(body().angularVelocity().z);
    hold(true, false, ahead<-tolerance, ahead> tolerance);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) game_->runFrame();
  }
  double frameSeconds() const { return game_->engine().time().targetFrameSeconds(); }
  int framesFor(double seconds) const { return static_cast<int>(std::ceil(seconds / frameSeconds())); }
  // Runs frames for `seconds` of game time, calling f after each; stops early when f says so.
  template <class F>
  double runUntil(double seconds, F&& f) {
    const double start = engine().time().gameTime();
    while (engine().time().gameTime() - start < seconds) {
      game_->runFrame();
      if (f()) break;
    }
    return engine().time().gameTime() - start;
  }

  float speed() { return glm::length(body().velocity()); }
  // The body's nose angle in degrees, positive nose up, in (-180, 180].
  float noseAngle() {
    float z = bike().body->transform().eulerAngles().z;
    return z > 180 ? z - 360 : z;
  }
  // A fresh bike from the template at `at` in place of the current one, as the level
  // manager puts one at a checkpoint; the camera's follower is pointed at it.
  void respawn(const Vec3& at) {
    engine().destroy(bike().object());
    Handle<SceneObject> fresh = game_->content().instantiate("Bike", nullptr, std::string("Bike"));
    fresh->transform().setPosition(at);
    designed_ = partDistances();
    if (auto* follower = BikePos::instance(engine())) follower->bike = fresh->child(2);
    frames(1);
  }

  // Height of a wheel's lowest point above the ground under it (negative: sunk in).
  float wheelClearance(const Handle<SceneObject>& wheel) {
    const Vec3 c = wheel->transform().position();
    const auto hit = trackRay(c, {0, -1, 0}, 50);
    return hit ? hit->distance - kWheelRadius : 1e9f;
  }
  // Whether something of the track's ground lies on the straight way from `from` to `to`:
  // a wheel centre that crossed it went through the ground.
  bool crossesGround(const Vec3& from, const Vec3& to) {
    const Vec3 d = to - from;
    const float length = glm::length(d);
    return length > 1e-6f && trackRay(from, d / length, length).has_value();
  }
  static constexpr float kWheelRadius = 0.33f;
  // Rays against the track's ground only (the "Track" layer: sections and pit floors), so
  // the bike's own parts are never in the way.
  std::optional<RayHit> trackRay(const Vec3& origin, const Vec3& direction, float length) {
    const std::uint32_t track = 1u << *engine().layers().indexOf("Track");
    return engine().service<PhysicsWorld>()->rayCast(origin, direction, length, track, false);
  }
  int tyreLandings() {
    auto* rec = dynamic_cast<RecordingAudioDevice*>(&engine().service<AudioService>()->device());
    return static_cast<int>(std::count_if(rec->events().begin(), rec->events().end(), [](const auto& e) {
      return e.kind == RecordingAudioDevice::Event::Kind::Play &&
             e.clip.find("tyre_landing") != std::string::npos;
    }));
  }
  // The bike's four joints are all still in place and each part is where its joint holds
  // it: within `slack` metres of its distance to the body in the template.
  bool jointsIntact(float slack = 0.35f) {
    const auto& b = bike();
    if (!(b.frontFork->getComponent<ConfigurableJoint>() && b.frontWheel->getComponent<ConfigurableJoint>() &&
          b.rearWheel->getComponent<ConfigurableJoint>() && b.rearFork->getComponent<HingeJoint>()))
      return false;
    return partDrift() <= slack;
  }
  // The largest change of a part's distance to the body since the bike was laid out.
  float partDrift() {
    const auto d = partDistances();
    float worst = 0;
    for (std::size_t i = 0; i < d.size(); ++i) worst = std::max(worst, std::abs(d[i] - designed_[i]));
    return worst;
  }

 private:
  static std::filesystem::path freshFolder() {
    static std::atomic<int> counter{0};
    auto p = std::filesystem::temp_directory_path() /
             ("stuntline-ride-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(p);
    return p;
  }
  // Distances of the forks and wheels to the body.
  std::array<float, 4> partDistances() {
    const auto& b = bike();
    const Vec3 body = b.body->transform().position();
    std::array<float, 4> d{};
    int i = 0;
    for (const auto& part : {b.frontFork, b.frontWheel, b.rearFork, b.rearWheel})
      d[i++] = glm::length(part->transform().position() - body);
    return d;
  }

  std::filesystem::path work_;
  std::unique_ptr<Game> game_;
  std::array<float, 4> designed_{};
};

}  // namespace stuntline::testing
