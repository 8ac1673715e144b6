// The run of a level (see LevelRun.hpp).
#include "run/LevelRun.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Engine.hpp"

namespace stuntline {

LevelRun& LevelRun::of(Engine& engine) { return engine.state<LevelRun>(); }

// The new clock is already running, unlike one after RunClock::reset(), but the closed gate keeps
// it at 0 until isGameStart is set.
void LevelRun::reset() {
  isGameStart = false;
  multiPlayerMode = false;
  lossUnderWay = false;
  complete = false;
  clock = RunClock{};
  isRepositionedBike = false;
  newBikePos = Vec3(0, 0, 0);
}

void LevelRun::setLean(float value) {
  // NaN is caught first because std::clamp would hand it back unchanged: each of its comparisons
  // with NaN is false.
  lean_ = std::isnan(value) ? leanRange_.low : std::clamp(value, leanRange_.low, leanRange_.high);
}

void LevelRun::setLeanRange(LeanRange range) {
  // std::clamp needs low not above high, so bounds given in reverse are exchanged before they are
  // kept.
  if (range.high < range.low) std::swap(range.low, range.high);
  leanRange_ = range;
  setLean(lean_);
}

void LevelRun::attach(std::weak_ptr<RunPages> pages) { pages_ = std::move(pages); }

void LevelRun::detach(const RunPages* pages) {
  // Pages that are already gone are cleared too, whoever calls.
  if (const auto now = pages_.lock(); !now || now.get() == pages) pages_.reset();
}

bool LevelRun::watchRide(const std::string& level) {
  return ask([&](RunPages& p) { p.watchRide(level, levelSceneNumber(level).value_or(0)); });
}
bool LevelRun::putBikeBack() {
  return ask([](RunPages& p) { p.putBikeBack(); });
}
bool LevelRun::startLoading() {
  return ask([](RunPages& p) { p.startLoading(); });
}
std::optional<Sequence> LevelRun::loading() {
  if (const auto pages = pages_.lock()) return pages->loading();
  return std::nullopt;
}
bool LevelRun::showWatching(bool watching) {
  return ask([&](RunPages& p) { p.showWatching(watching); });
}
bool LevelRun::coverWatching(bool covered) {
  return ask([&](RunPages& p) { p.coverWatching(covered); });
}
bool LevelRun::showWinPageAgain() {
  return ask([](RunPages& p) { p.showWinPageAgain(); });
}
bool LevelRun::leaveToMenu() {
  return ask([](RunPages& p) { p.leaveToMenu(); });
}

std::optional<int> levelSceneNumber(const std::string& name) {
  // "Level" alone has no digits and gives none.
  if (name.size() <= 5 || name.compare(0, 5, "Level") != 0) return std::nullopt;
  int n = 0;
  for (std::size_t i = 5; i < name.size(); ++i) {
    // The bound is tested before the next digit is added, so n peaks at 1000009 and cannot
    // overflow. "Level12" goes 0, 1, 12; leading zeros are accepted.
    if (name[i] < '0' || name[i] > '9' || n > 100000) return std::nullopt;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

}  // namespace stuntline
