// The card a local advert stand-in shows in window runs: a full-screen overlay naming the
// advert, hidden by its button or after a few seconds of real time (it counts real time,
// so a card shown while the game is paused still goes away). The game runs on under it.
#pragma once

#include "core/Engine.hpp"
#include "platform/ads/AdPresenter.hpp"

namespace stuntline {

class AdvertCard : public Component {
 public:
  static constexpr std::string_view kTypeName = "AdvertCard";
  double secondsLeft = 3;

  void onTick() override;
  void Close();

  // A presenter that puts up a card for `seconds` in the given engine.
  static AdPresenter presenter(Engine& engine, double seconds);
};

}  // namespace stuntline
