// The worlds a level can be drawn in, one a chapter: the sky's colours and haze, the sun
// or moon and the light they give, the textures of the riding surface, its bank, verge and
// the ground behind, the tints of the far hills, and which kit of scenery and which set
// pieces at the start and finish belong there. A plan names its world ("world canyon");
// WorldLook draws it. All of it is decoration: a world changes nothing solid.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trackgen {

// A colour as the renderer takes it: components may pass 1 to tint a model's own colour
// towards another (a green hill made white) or to make a lamp glow.
struct Tint {
  float r = 1, g = 1, b = 1;
};

// Which scenery and set pieces a world draws (WorldProps.cpp, SetPieces.cpp).
enum class Kit { Meadow, Quarry, Canyon, Harbour, Pass, Yard };

struct World {
  std::string_view name;  // as a plan writes it
  Kit kit;
  bool night;
  // The sky: its gradient from the horizon up, and the haze that fades far things into the
  // horizon's colour from fogStart to fogEnd metres away.
  Tint skyTop, skyHorizon;
  float fogStart, fogEnd;
  // The sun (or moon): its light's colour and strength, the sky's fill, and where it
  // shines from (the light's turn about x and y, degrees).
  Tint light;
  float intensity;
  Tint ambient;
  float lightPitch, lightYaw;
  // The disc in the sky and the clouds' colour; how many clouds.
  Tint disc, clouds;
  int cloudCount;
  // Textures under textures/world/: the riding surface and its tint, the bank, its top
  // band, the pits' rock walls and the ground behind the track (with metres per repeat).
  std::string_view track;
  Tint trackTint;
  std::string_view bank, verge, wall, floor;
  float floorTiling;
  Tint floorTint;
  // The two ranges of hills: the hills model's own colours times these tints and the
  // texture laid over them, and how tall they stand (1: as in the meadow).
  Tint farHills, nearHills;
  float hillHeight;
  std::string_view hillTexture;
};

// The world of that name, or null.
const World* findWorld(std::string_view name);
// Every world's name, in chapter order.
std::vector<std::string_view> worldNames();
// The world a plan gets when it names none.
inline constexpr std::string_view kDefaultWorld = "meadow";

}  // namespace trackgen
