// The level grid and the build list agree: the grid shows a button only for a level whose
// scene is in the build list, and the build list keeps the order the level progress
// counts on: "StartScene" at 0, one further scene at 1, the scene of level n at n + 1,
// and scenes that are not levels (test scenes) after the last level. The grid scrolls a
// page at a time: a page is as wide as the grid's viewport.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Engine.hpp"

namespace stuntline {

// The level number of a scene or button name: "Level12" is 12. None for a name that is
// not "Level" followed by a decimal number from 1 up, without leading zeros.
std::optional<int> levelNumberOf(std::string_view name);

// What is out of order in a build list, one message per scene; empty when all is well.
std::vector<std::string> buildListProblems(const std::vector<std::string>& buildList);

// Hides each level button whose scene the build list lacks, shortens the grid's scroll
// view to the pages of the buttons left (so it does not scroll past them; a grid that then
// fits has its scrollbar hidden) and logs every build-list problem.
void showBuiltLevels(Log& log, const std::vector<Handle<SceneObject>>& levels,
                     const std::vector<std::string>& buildList);

// The scroll position (0 to 1) of the page boundary next to `position`, towards the end
// for `direction` +1 or the start for -1, on a grid whose pages are `pageStep` of the
// scroll range apart. A position between boundaries (the grid dragged by hand) goes to
// the nearest boundary that way; the result may lie past 0 or 1 by less than a page.
float pageBeside(float position, float pageStep, int direction);

// The scroll position one page beside the current one for the grid that `grid` is the
// content of (see pageBeside); the scrollbar's own value when no scroll view moves it.
float gridPageBeside(const SceneObject& grid, float position, int direction);

// Whether the grid's arrow towards the end (`direction` +1) or the start (-1) shows at
// scroll position `position` on pages `pageStep` of the scroll range apart (0: unknown).
// Towards the start it goes below 0.1, towards the end above 0.7, as long as less than
// three quarters of a page is left to turn that way: a grid of many pages keeps its arrow
// while a whole page lies beyond.
bool gridArrowShown(float position, float pageStep, int direction);

// The page step of the grid that `grid` is the content of (see pageBeside); 0 when no
// scroll view moves it or nothing scrolls.
float gridPageStep(const SceneObject& grid);

}  // namespace stuntline
