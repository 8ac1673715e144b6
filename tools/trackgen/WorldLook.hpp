// How a level's world is drawn around its solid parts: the textured riding surface with
// its bank down off the screen, wood, metal and rock on the pieces, the finish gate and
// checkpoint models, the pits' water and warning stripes, and the scenery behind the track
// in the plan's world (Worlds.hpp): its ground, two ranges of hills, the world's own
// props (WorldProps.hpp) and the set pieces at the start and the finish (SetPieces.hpp);
// the sky, sun and haze are WorldSky.hpp's. Everything here is decoration: it adds no
// collider, and what stands free of the track stays behind it (z beyond the track's far
// edge), so nothing drawn looks ridable that is not.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "TrackPlan.hpp"
#include "Worlds.hpp"

namespace trackgen::look {

// The world a plan is drawn in (the meadow's for a name no world has: readPlan refuses those).
const World& worldOf(const Plan& plan);

// The renderer of a ground section's riding surface along `points` (a JSON list of
// points), `width` across, in the world's texture darkened by `shade` (1: as it is), and
// the children that draw its bank `depth` down.
nlohmann::json surface(const nlohmann::json& points, float width, const World& world, float shade = 1);
nlohmann::json bank(const nlohmann::json& points, float width, float depth, const World& world);

// Paints the box renderer of `object` (its own, or its child `child`'s) with a world
// texture ("wood", "metal", "rock", "water", "hazard") repeating every `tiling` metres
// (0: once over each face); `colour` tints it when given.
void paint(nlohmann::json& object, const char* texture, float tiling, const char* colour = nullptr);
void paintChild(nlohmann::json& object, const std::string& child, const char* texture, float tiling,
                const char* colour = nullptr);

// A model under content/models drawn by a child named "Model" at `position` (the local
// point its ground origin stands on), casting shadows or not, turned `turn` degrees about
// y (the checkpoint's pump and flag are turned to stand on the track's far edge).
nlohmann::json model(const std::string& file, nlohmann::json position, bool castShadows = true,
                     float turn = 0);

// The warning marks at a pit from edge `a` to edge `b` over a floor at `floor`: striped
// cliff edges on the near face and signs behind the track before the drop.
nlohmann::json pitWarnings(int n, const Point& a, const Point& b, float floor, float width);

// A hint sign at `at`: a board on two posts behind the track's far edge, high over the
// rider's head, whose line of help the game writes over the board ("TrackHint").
nlohmann::json hintSign(int n, const Point& at, float width, const std::string& text);

// Everything behind the track for the whole plan, made the same for the same plan.
nlohmann::json scenery(const Plan& plan, float width);

}  // namespace trackgen::look
