// A headless ride on a shipped level: the whole game booted without a window or sound
// card, the level loaded, the play gate open and the on-screen buttons held by the test.
// Ride measurements, the stability runs and the ride benchmark drive the bike through it.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>

#include "Game.hpp"
#include "bike/BikeController.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/audio/RecordingAudioDevice.hpp"
#include "platform/physics/Joints.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline::testing {

class RideLab {
 public:
  explicit RideLab(const std::string& level, std::uint64_t seed = 1) : work_(freshFolder()) {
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
    game_->scenes().loadNow(level);
    UIManager1::isGameStart = true;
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
  UIManager1& menu() { return *UIManager1::instance; }

  void hold(bool accelerate, bool brake, bool left = false, bool right = false) {
    auto& m = menu();
    m.bAccelrate = accelerate;
    m.bBrake = brake;
    m.bLeft = left;
    m.bRight = right;
  }
  void release() { hold(false, false); }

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
  // Height of a wheel's lowest point above the ground under it.
  float wheelClearance(const Handle<SceneObject>& wheel) {
    const Vec3 c = wheel->transform().position();
    auto* world = engine().service<PhysicsWorld>();
    // From high above, against the track's ground only (the "Track" layer), so the bike's
    // own parts are never in the way and a wheel sunk into the ground still finds it.
    const std::uint32_t track = 1u << *engine().layers().indexOf("Track");
    const auto hit = world->rayCast({c.x, c.y + 50, c.z}, {0, -1, 0}, 200, track, false);
    return hit ? c.y - 0.33f - hit->point.y : 1e9f;
  }
  int tyreLandings() {
    auto* rec = dynamic_cast<RecordingAudioDevice*>(&engine().service<AudioService>()->device());
    return static_cast<int>(std::count_if(rec->events().begin(), rec->events().end(), [](const auto& e) {
      return e.kind == RecordingAudioDevice::Event::Kind::Play &&
             e.clip.find("tyre_landing") != std::string::npos;
    }));
  }
  // The bike's four joints are all still in place.
  bool jointsIntact() {
    const auto& b = bike();
    return b.frontFork->getComponent<ConfigurableJoint>() &&
           b.frontWheel->getComponent<ConfigurableJoint>() &&
           b.rearWheel->getComponent<ConfigurableJoint>() && b.rearFork->getComponent<HingeJoint>();
  }

 private:
  static std::filesystem::path freshFolder() {
    static std::atomic<int> counter{0};
    auto p = std::filesystem::temp_directory_path() /
             ("stuntline-ride-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(p);
    return p;
  }
  std::filesystem::path work_;
  std::unique_ptr<Game> game_;
};

}  // namespace stuntline::testing
