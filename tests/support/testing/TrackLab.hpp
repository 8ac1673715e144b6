// A shipped level ridden headless (RideLab) with a menu stand-in between the track and the
// menu controller: it counts the ends of runs the track asks for and passes everything
// else through, so a test sees exactly what a contact led to. Contacts are handed to the
// components as the physics would hand them.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioService.hpp"
#include "platform/audio/RecordingAudioDevice.hpp"
#include "testing/RideLab.hpp"
#include "track/TrackMenu.hpp"

namespace stuntline::testing {

class CountingTrackMenu : public TrackMenu {
 public:
  explicit CountingTrackMenu(TrackMenu& menu) : menu_(menu) {}
  int completions = 0, losses = 0, replays = 0;
  // Whether the calls also reach the menu controller.
  bool passCallsOn = false;

  void OnGameComplete() override {
    ++completions;
    if (passCallsOn) menu_.OnGameComplete();
  }
  void OnGameOver() override {
    ++losses;
    if (passCallsOn) menu_.OnGameOver();
  }
  void OnReplay() override {
    ++replays;
    if (passCallsOn) menu_.OnReplay();
  }
  void setNewBikePos(const Vec3& p) override { menu_.setNewBikePos(p); }
  std::vector<Handle<Slider>> trackSliders() const override { return menu_.trackSliders(); }
  Handle<SceneObject> coinImage() const override { return menu_.coinImage(); }
  Handle<TextLabel> coinCounter() const override { return menu_.coinCounter(); }
  std::optional<int> coinsInLevel() const override { return menu_.coinsInLevel(); }

 private:
  TrackMenu& menu_;
};

class TrackLab {
 public:
  explicit TrackLab(const std::string& level, const std::function<void(Game&)>& prepare = {})
      : lab_(level, 1, [&](Game& g) {
          // Found by its own type first, the stand-in comes before the menu controller's.
          counting_ = std::make_shared<CountingTrackMenu>(*g.engine().service<TrackMenu>());
          g.engine().addService<TrackMenu>(counting_);
          // The level as if picked from the grid ("Level3": level 3).
          auto statics = UIManager1::statics(g.engine());
          statics.currentLevelName = level;
          statics.currentLevel = std::stoi(level.substr(5));
          if (prepare) prepare(g);
        }) {}

  RideLab& ride() { return lab_; }
  Engine& engine() { return lab_.engine(); }
  BikeController& bike() { return lab_.bike(); }
  CountingTrackMenu& menu() { return *counting_; }
  UIManager1& controller() { return lab_.menu(); }

  SceneObject& object(const std::string& path) {
    auto o = engine().findByPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  std::vector<Handle<SceneObject>> tagged(const std::string& tag) { return engine().findAllByTag(tag); }
  SceneObject& riderBody() { return *bike().bodyTrigger; }
  SceneObject& frame() { return bike().body->object(); }

  // What the physics hands a component on `own` when `other` touches it.
  static Contact touching(SceneObject& other) {
    Contact c;
    c.otherObject = other.handle();
    c.otherBodyObject = other.handle();
    for (const auto& comp : other.components())
      if (!c.otherCollider && comp->typeName().find("Collider") != std::string_view::npos)
        c.otherCollider = Handle<Component>(comp);
    return c;
  }
  template <class C>
  static C& on(SceneObject& o) {
    auto c = o.getComponent<C>();
    if (!c) throw std::runtime_error(std::string("no ") + std::string(C::kTypeName) + " on " + o.path());
    return *c;
  }

  // Clips played since the lab began whose voice's name contains `voice`, in order.
  std::vector<std::string> played(const std::string& voice) {
    auto* rec = dynamic_cast<RecordingAudioDevice*>(&engine().service<AudioService>()->device());
    std::vector<std::string> out;
    for (const auto& e : rec->events())
      if (e.kind == RecordingAudioDevice::Event::Kind::Play && e.voice.find(voice) != std::string::npos)
        out.push_back(e.clip);
    return out;
  }
  bool logged(const std::string& text) {
    const auto& lines = engine().log().lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

 private:
  std::shared_ptr<CountingTrackMenu> counting_;
  RideLab lab_;
};

}  // namespace stuntline::testing
