#include "ui/LevelGrid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/ScrollView.hpp"
#include "platform/ui/Widget.hpp"

namespace stuntline {

namespace {

constexpr std::string_view kLevelPrefix = "Level";
constexpr std::size_t kMaxDigits = 9;  // any such number fits an int

// The scroll view that moves `content`, among its ancestors.
Handle<ScrollView> scrollViewOver(const SceneObject& content) {
  for (const SceneObject* o = content.parent(); o; o = o->parent())
    if (auto view = o->getComponent<ScrollView>(); view && view->content.refersTo(&content)) return view;
  return {};
}

// Fits a horizontal scroll view's content length to the pages of the shown buttons: from
// the content's start to the right edge of the last one, rounded up to whole pages so the
// last page turns as far as the others. (The left of the first page may hold more than a
// margin, a chapter's card, so it says nothing of how far the last page reaches.)
void fitToShown(const std::vector<Handle<SceneObject>>& levels) {
  const SceneObject* grid = nullptr;
  float right = 0;
  for (const auto& level : levels) {
    if (!level || !level->activeSelf()) continue;
    grid = level->parent();
    const auto widget = level->getComponent<Widget>();
    const float x = level->transform().localPosition().x;
    const float width = widget ? widget->size.x : 0;
    const float pivot = widget ? widget->pivot.x : 0.5f;
    right = std::max(right, x + width * (1 - pivot));
  }
  if (!grid) return;
  const auto view = scrollViewOver(*grid);
  if (!view || view->vertical) return;
  const float page = view->size.x;
  const float pages = page > 0 ? std::ceil(right / page - 1e-4f) * page : right;
  view->contentLength = std::min(view->contentLength, pages);
  // A grid that fits its viewport has nothing to scroll: its scrollbar goes, and with it
  // the arrows (the menu shows them only beside a live scrollbar).
  if (view->range() <= 0 && view->scrollbar) view->scrollbar->object().setActive(false);
}

}  // namespace

std::optional<int> levelNumberOf(std::string_view name) {
  if (!name.starts_with(kLevelPrefix)) return std::nullopt;
  const std::string_view digits = name.substr(kLevelPrefix.size());
  if (digits.empty() || digits.size() > kMaxDigits || digits.front() == '0') return std::nullopt;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::vector<std::string> buildListProblems(const std::vector<std::string>& buildList) {
  std::vector<std::string> problems;
  if (buildList.empty() || buildList.front() != "StartScene")
    problems.push_back("build list: build index 0 must be StartScene");
  int lastLevelIndex = 0;
  for (std::size_t i = 0; i < buildList.size(); ++i)
    if (levelNumberOf(buildList[i])) lastLevelIndex = static_cast<int>(i);
  for (std::size_t i = 1; i < buildList.size(); ++i) {
    const int index = static_cast<int>(i);
    const std::string& name = buildList[i];
    const std::string at = name + " is at build index " + std::to_string(index);
    if (const auto n = levelNumberOf(name)) {
      if (*n + 1 != index)
        problems.push_back("build list: " + at + "; the scene of level n belongs at n + 1");
    } else if (index >= 2 && index < lastLevelIndex) {
      problems.push_back("build list: " + at + ", the slot of Level" + std::to_string(index - 1) +
                         "; scenes that are not levels go after the last level");
    }
  }
  return problems;
}

void showBuiltLevels(Log& log, const std::vector<Handle<SceneObject>>& levels,
                     const std::vector<std::string>& buildList) {
  for (const auto& problem : buildListProblems(buildList)) log.write(problem);
  bool hidden = false;
  for (const auto& level : levels) {
    if (!level) continue;
    if (std::find(buildList.begin(), buildList.end(), level->name()) != buildList.end()) continue;
    level->setActive(false);
    hidden = true;
  }
  if (hidden) fitToShown(levels);
}

float pageBeside(float position, float pageStep, int direction) {
  if (!(pageStep > 0)) return position;
  // Within a thousandth of a page of a boundary counts as on it.
  const float page = position / pageStep;
  const float next = direction > 0 ? std::floor(page + 1e-3f) + 1 : std::ceil(page - 1e-3f) - 1;
  return next * pageStep;
}

float gridPageStep(const SceneObject& grid) {
  const auto view = scrollViewOver(grid);
  if (!view || view->range() <= 0) return 0;
  return std::min(1.0f, view->size.x / view->range());
}

float gridPageBeside(const SceneObject& grid, float position, int direction) {
  const float step = gridPageStep(grid);
  return step > 0 ? pageBeside(position, step, direction) : position;
}

bool gridArrowShown(float position, float pageStep, int direction) {
  constexpr float kStartEdge = 0.1f, kEndEdge = 0.7f, kPageLeft = 0.75f;
  const float left = direction > 0 ? 1 - position : position;
  const bool pastEdge = direction > 0 ? position > kEndEdge : position < kStartEdge;
  return !(pastEdge && (pageStep <= 0 || left < kPageLeft * pageStep));
}

}  // namespace stuntline
