// The card a local advert stand-in shows: a full-screen overlay naming the advert, hidden
// by its button, by Escape, or after a few seconds of real time (it counts real time, so a
// card shown while the game is paused still goes away). The game runs on under it, but
// while it is up nothing of the game's reaches the player: its canvas is drawn over every
// other interface and takes the presses there, and an Escape press goes to the card (the
// back key closes an advert) and is taken from the frame's input before the game reads
// keys. Headless runs have the card too, undrawn, so that scripts meet what a player does.
#pragma once

#include <string>

#include "core/Engine.hpp"
#include "platform/ads/AdPresenter.hpp"

namespace stuntline {

class AdvertCard : public Component {
 public:
  static constexpr std::string_view kTypeName = "AdvertCard";
  // Over every other canvas.
  static constexpr int kSortOrder = 1000;
  double secondsLeft = 3;

  void onTick() override;
  void Close();
};

// Puts up the one card (made on the first advert, shown again for the next ones) and
// answers Escape while it is up. Add it after the input service, so that its input phase
// sees the frame's keys first of the game.
class AdvertCards : public Service {
 public:
  AdvertCards(Engine& engine, double seconds) : engine_(engine), seconds_(seconds) {}

  // A presenter for the stand-ins: puts up the card for the advert's kind.
  AdPresenter presenter();
  // True while the card is up.
  bool showing() const;

  void inputPhase(Engine& engine) override;

 private:
  void show(const std::string& kind);

  Engine& engine_;
  double seconds_;
  Handle<SceneObject> card_;
};

}  // namespace stuntline
