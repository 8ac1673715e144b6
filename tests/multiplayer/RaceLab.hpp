// A race track played headless: the whole game booted without a window or sound card,
// optionally connected to a room server, the track loaded, the race components at hand.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "Game.hpp"
#include "multiplayer/BodyTrigger1.hpp"
#include "multiplayer/GameManager1.hpp"
#include "multiplayer/NetRaceManager.hpp"
#include "platform/net/NetworkService.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "testing/TrackLab.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline::testing {

class RaceLab {
 public:
  // `server`: HOST:PORT of a room server; none plays offline. `links`: the room service's
  // clock and transport (none: the steady clock and UDP).
  explicit RaceLab(std::optional<std::string> server = std::nullopt, net::NetworkLinks links = {})
      : work_(freshFolder()) {
    GameOptions options;
    options.headless = true;
    options.prefs = work_ / "prefs.db";
    options.logToStderr = false;
    options.seed = 1;
    options.server = std::move(server);
    options.network = std::move(links);
    game_ = std::make_unique<Game>(options);
    game_->boot();
    frames(3);
    game_->engine().preferences().setString("Controls", "UI");
    // Counts the ends of rides the race asks the menu controller for, and passes them on.
    counting_ = std::make_shared<CountingTrackMenu>(*engine().service<TrackMenu>());
    counting_->passCallsOn = true;
    engine().addService<TrackMenu>(counting_);
  }
  ~RaceLab() {
    game_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(work_, ignored);
  }

  // Loads the track at once, as a drive script's `load` does; the race manager spawns the
  // bike on the next frame.
  void loadTrack(const std::string& track = "LvlMultiplayer1") {
    game_->scenes().loadNow(track);
    frames(1);
  }

  Game& game() { return *game_; }
  CountingTrackMenu& counts() { return *counting_; }
  Engine& engine() { return game_->engine(); }
  net::NetworkService& net() { return *engine().service<net::NetworkService>(); }
  NetRaceManager& race() { return *NetRaceManager::instance(engine()); }
  GameManager1& level() { return *GameManager1::instance(engine()); }
  UIManager1& menu() { return *UIManager1::statics(engine()).instance; }
  // This peer's own race bike and its rider trigger.
  BikeController& bike() { return *level().oldBike->getComponent<BikeController>(); }
  BodyTrigger1& rider() { return *bike().bodyTrigger->getComponent<BodyTrigger1>(); }
  std::string status() { return menu().messages->text; }
  bool logged(const std::string& text) { return engine().log().contains(text); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) game_->runFrame();
  }

  // The paint on a bike's body, the outfit on its rider and on its ragdoll, and the model
  // its body draws: what it is dressed in.
  struct Dress {
    std::string paint, outfit, ragdollOutfit, model;
    bool operator==(const Dress&) const = default;
    friend void PrintTo(const Dress& d, std::ostream* os) {
      *os << "{" << d.paint << ", " << d.outfit << ", " << d.ragdollOutfit << ", " << d.model << "}";
    }
  };
  static Dress dressOf(const BikeController& bike) {
    auto texture = [](const Handle<SceneObject>& part) {
      return part->getComponent<MeshRenderer>()->material().texture(kMainTexture);
    };
    return {texture(bike.bikeBody), texture(bike.bikerBody), texture(bike.bikerRagdoll),
            bike.bikeBody->getComponent<MeshRenderer>()->modelPath().path};
  }
  // What garage bike k dresses a bike in.
  static Dress garageBike(int k) {
    const std::string n = std::to_string(k);
    return {"textures/bike/paint" + n + ".png", "textures/bike/outfit" + n + ".png",
            "textures/bike/outfit" + n + ".png", "models/bike" + n + ".glb"};
  }

  // What the physics hands a component when `other` touches it.
  static Contact touching(SceneObject& other) { return TrackLab::touching(other); }

 private:
  static std::filesystem::path freshFolder() {
    static std::atomic<int> counter{0};
    auto p = std::filesystem::temp_directory_path() /
             ("stuntline-race-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(p);
    return p;
  }
  std::filesystem::path work_;
  std::unique_ptr<Game> game_;
  std::shared_ptr<CountingTrackMenu> counting_;
};

}  // namespace stuntline::testing
