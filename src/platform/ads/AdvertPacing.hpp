// How often the advert stand-ins may put an advert on screen: no sooner than a set time
// after the last one shown, of either kind, as advertising networks cap how often a
// player sees one. Until then an advert asked for is simply not ready. Time comes from
// the clock the owner gives (the engine's real time), so a headless run, whose frames
// make its clock, paces its adverts the same way every time.
#pragma once

#include <functional>
#include <optional>

namespace stuntline {

class AdvertPacing {
 public:
  // Seconds, never going back.
  using Clock = std::function<double()>;

  // `secondsBetween` of 0 or less lets every advert show.
  AdvertPacing(Clock clock, double secondsBetween)
      : clock_(std::move(clock)), secondsBetween_(secondsBetween) {}

  // True when an advert may show now: none has yet, or the set time has passed since
  // the last one.
  bool due() const;
  // An advert was shown now.
  void shown();

 private:
  Clock clock_;
  double secondsBetween_;
  std::optional<double> lastShown_;
};

}  // namespace stuntline
