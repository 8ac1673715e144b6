// The chapters' start and finish set pieces (see SetPieces.hpp).
#include "SetPieces.hpp"

#include <string>

#include "LookParts.hpp"

namespace trackgen::look {
namespace {

using namespace parts;

// A chapter's colours and materials for its banners and pennants.
struct Style {
  Tint banner, pennantA, pennantB;
  // Points at a string literal in styleOf, so copying a Style is cheap and nothing has to free it.
  // It stays null in the empty style returned for a kit with no case.
  const char* post;  // the posts' texture
  Tint postTint;
};

// Pass uses the same red for its banner and one of its pennants, and Quarry the same yellow. In
// Harbour and Pass the post's texture is tinted; elsewhere white leaves the texture's own colours
// as they are.
Style styleOf(Kit kit) {
  switch (kit) {
    case Kit::Meadow:
      return {{0.2f, 0.55f, 0.25f}, {0.95f, 0.8f, 0.2f}, {0.2f, 0.5f, 0.85f}, "wood", {1, 1, 1}};
    case Kit::Quarry:
      return {{0.95f, 0.7f, 0.12f}, {0.95f, 0.7f, 0.12f}, {0.2f, 0.2f, 0.22f}, "hazard", {1, 1, 1}};
    case Kit::Canyon:
      return {{0.7f, 0.2f, 0.12f}, {0.95f, 0.85f, 0.5f}, {0.2f, 0.55f, 0.6f}, "redrock", {1, 1, 1}};
    case Kit::Harbour:
      return {{0.12f, 0.3f, 0.62f}, {0.9f, 0.9f, 0.9f}, {0.85f, 0.2f, 0.15f}, "metal", {0.9f, 0.4f, 0.15f}};
    case Kit::Pass:
      return {
          {0.75f, 0.12f, 0.15f}, {0.95f, 0.95f, 0.98f}, {0.75f, 0.12f, 0.15f}, "wood", {0.8f, 0.7f, 0.6f}};
    case Kit::Yard:
      return {{0.35f, 0.1f, 0.5f}, {0.95f, 0.6f, 0.1f}, {0.3f, 0.8f, 0.9f}, "hazard", {1, 1, 1}};
  }
  return {};
}

// startSet puts the set's origin at the start point, so the posts stand at x -5 and 5 from the
// bike.
constexpr float kPostGap = 10;  // between the banner's posts, along the track
constexpr float kBannerUp = 5;  // the banner's middle over the ground: over the rider's head
constexpr float kLampLit = 9;   // how far past 1 a lamp's colour goes at night

// Two posts `kPostGap` apart and a banner over the rider's head between them: the world's
// colour over a chequered band.
json banner(const Style& st, float z) {
  // Heights count from the track's ground at the set's origin. The posts are 5.8 tall and centred
  // at 2.9, so they stand on 0. The coloured board spans 4.95 to 5.75 and the chequered one 4.35
  // to 4.95, so the two meet without a gap; changing one height means changing the other. Both are
  // 9.6 wide, which just fits between the posts' inner faces at 4.825 either side.
  json parts = json::array();
  for (const float side : {-1.0f, 1.0f})
    parts.push_back(slab(side < 0 ? "PostA" : "PostB", vec(side * kPostGap / 2, (kBannerUp + 0.8f) / 2, z),
                         vec(0.35f, kBannerUp + 0.8f, 0.35f), st.post, 1, st.postTint));
  parts.push_back(
      block("Banner", vec(0, kBannerUp + 0.35f, z), vec(kPostGap - 0.4f, 0.8f, 0.08f), st.banner));
  parts.push_back(slab("Chequer", vec(0, kBannerUp - 0.35f, z), vec(kPostGap - 0.4f, 0.6f, 0.08f), "chequer",
                       0.6f, {1, 1, 1}));
  return parts;
}

// A row of pennants on thin poles along the track.
void pennants(json& parts, const Style& st, float from, float to, float z, float tall) {
  // Both ends count: from -9 to 9 in steps of 2.5 gives eight poles, the last at 8.5. The first
  // pennant takes pennantB, as k starts even. Each cloth is 0.9 wide and centred 0.45 past its
  // pole, so its edge hangs on the pole.
  int k = 0;
  for (float x = from; x <= to; x += 2.5f, ++k) {
    parts.push_back(block("Pole", vec(x, tall / 2, z), vec(0.08f, tall, 0.08f), {0.8f, 0.8f, 0.82f}));
    parts.push_back(block("Pennant", vec(x + 0.45f, tall - 0.35f, z), vec(0.9f, 0.6f, 0.03f),
                          k % 2 ? st.pennantA : st.pennantB));
  }
}

}  // namespace

json startSet(const World& world, const Point& start, float width, float floor) {
  const Style st = styleOf(world.kit);
  // The far edge of a track centred on z = 0. Every z below adds to it, which keeps the pieces
  // behind the track whatever its width.
  const float behind = width / 2;
  json parts = banner(st, behind + 1.5f);
  // Negative when the scenery's ground lies below the start. The harbour's box uses it; the other
  // pieces take their height from the track.
  const float down = floor - start.y;  // the scenery's ground, from the track's height
  switch (world.kit) {
    case Kit::Meadow:
      for (const float bx : {-7.0f, -5.6f, 7.2f})
        parts.push_back(shape("Bale", "cylinder", vec(bx, 0.6f, behind + 3), vec(1.2f, 0.7f, 1.2f),
                              {0.86f, 0.72f, 0.36f}, vec(90, 0, 0)));
      break;
    case Kit::Quarry:
      parts.push_back(
          slab("Barrier", vec(-8, 0.6f, behind + 2.5f), vec(3, 0.5f, 0.1f), "hazard", 1, {1, 1, 1}));
      // The cabin's near wall is at behind + 3.8. The window's middle, at 3.78, brings its face
      // 0.01 in front of that wall, so the two don't share a plane and flicker.
      parts.push_back(block("Cabin", vec(9, 1.3f, behind + 5), vec(5, 2.6f, 2.4f), {0.9f, 0.9f, 0.86f}));
      parts.push_back(
          block("CabinWindow", vec(9, 1.5f, behind + 3.78f), vec(2.6f, 1, 0.02f), {0.2f, 0.28f, 0.35f}));
      break;
    case Kit::Canyon:
      parts.push_back(slab("Stone", vec(-8, 1, behind + 3), vec(2.4f, 2, 2), "redrock", 2, {1, 1, 1}));
      parts.push_back(
          block("SkullSign", vec(8, 2.2f, behind + 2), vec(1.8f, 1.1f, 0.08f), {0.85f, 0.7f, 0.45f}));
      parts.push_back(
          block("SkullPost", vec(8, 0.9f, behind + 2), vec(0.15f, 1.8f, 0.15f), {0.45f, 0.3f, 0.2f}));
      break;
    case Kit::Harbour:
      // Its height is measured from the scenery's floor: the underside is 7 above it, and 1.3 is
      // half the box's 2.6.
      parts.push_back(slab("StartBox", vec(0, down + 7 + 1.3f, behind + 6), vec(12.2f, 2.6f, 2.44f), "metal",
                           2.5f, st.banner));
      parts.push_back(shape("Buoy", "cylinder", vec(7.5f, 2, behind + 1.6f), vec(1, 0.08f, 1),
                            {0.95f, 0.4f, 0.1f}, vec(90, 0, 0)));
      break;
    case Kit::Pass:
      pennants(parts, st, -9, 9, behind + 4, 3.2f);
      break;
    case Kit::Yard:
      // Chosen by the kit and not by world.night, unlike the finish's floodlights. The lamp sits
      // flush against the mast's near side, towards the track.
      for (const float lx : {-8.0f, 8.0f}) {
        parts.push_back(block("Mast", vec(lx, 4, behind + 3), vec(0.3f, 8, 0.3f), {0.45f, 0.45f, 0.48f}));
        parts.push_back(
            block("Lamp", vec(lx, 8, behind + 2.8f), vec(1.6f, 0.8f, 0.1f), {kLampLit, kLampLit, 7}));
      }
      parts.push_back(slab("Barrier", vec(-5, 0.6f, behind + 2), vec(3, 0.5f, 0.1f), "hazard", 1, {1, 1, 1}));
      break;
  }
  // The group stands at z = 0, the middle of the track, since the parts' own z already holds the
  // half width.
  return group("StartSet", vec(start.x, start.y, 0), parts);
}

json finishSet(const World& world, const Point& finish, float width, float floor) {
  const Style st = styleOf(world.kit);
  const float behind = width / 2;
  json parts = json::array();
  // A grandstand of three steps beside the finish, its crowd in bright shirts.
  constexpr float kStand = 14, kStep = 1.2f, kRowDeep = 1.6f;
  // Positive when the floor is below the finish, the opposite sign to startSet's value.
  const float down = finish.y - floor;  // the grandstand stands on the scenery's ground
  for (int row = 0; row < 3; ++row) {
    // A step's full height, from the scenery's floor. With the finish 10 above the floor, row 0 is
    // 11.2 tall and centred at -4.4, so it runs from -10 up to 1.2 over the finish. Taking down
    // off again turns a height over the floor into one over the finish.
    const float top = down + kStep * static_cast<float>(row + 1);
    const float z = behind + 6 + kRowDeep * static_cast<float>(row);
    parts.push_back(
        block("Step", vec(-4, top / 2 - down, z), vec(kStand, top, kRowDeep), {0.55f, 0.55f, 0.58f}));
    // Each row has its own dice, so a change to one row's draws leaves the other rows and the
    // scenery's dice alone.
    Dice dice("crowd" + std::to_string(row));
    for (float x = -4 - kStand / 2 + 0.6f; x < -4 + kStand / 2 - 0.4f; x += dice.between(0.7f, 1.3f)) {
      // The braces matter: a braced list is evaluated left to right, so the three draws go to red,
      // green and blue in a fixed order. As function arguments their order would be up to the
      // compiler.
      const Tint shirt = Tint{dice.between(0.2f, 1), dice.between(0.2f, 1), dice.between(0.2f, 1)};
      parts.push_back(block("Fan", vec(x, top - down + 0.45f, z), vec(0.45f, 0.9f, 0.35f), shirt));
      parts.push_back(
          block("Head", vec(x, top - down + 1.05f, z), vec(0.28f, 0.28f, 0.28f), {0.9f, 0.72f, 0.58f}));
    }
  }
  parts.push_back(
      block("Roof", vec(-4, kStep * 3 + 3.2f, behind + 7.6f), vec(kStand + 1, 0.3f, 5.4f), st.banner));
  // The posts run from the scenery's floor up to the roof's middle, 6.8 over the finish, at both
  // ends of the stand.
  for (const float rx : {-4 - kStand / 2, -4 + kStand / 2})
    parts.push_back(block("RoofPost", vec(rx, (kStep * 3 + 3.2f - down) / 2, behind + 9.9f),
                          vec(0.25f, kStep * 3 + 3.2f + down, 0.25f), {0.4f, 0.4f, 0.42f}));
  // Starts at 5, clear of the stand and its roof, which ends at x = 3.5.
  pennants(parts, st, 5, 16, behind + 1.5f, 3.5f);
  // The masts stand outside both the roof, which begins at -11.5, and the last pennant, which ends
  // at 15.9.
  if (world.night)
    for (const float lx : {-12.0f, 18.0f}) {
      parts.push_back(block("Mast", vec(lx, 5, behind + 4), vec(0.3f, 10, 0.3f), {0.45f, 0.45f, 0.48f}));
      parts.push_back(
          block("Lamp", vec(lx, 10, behind + 3.8f), vec(1.8f, 0.9f, 0.1f), {kLampLit, kLampLit, 7}));
    }
  return group("FinishSet", vec(finish.x, finish.y, 0), parts);
}

}  // namespace trackgen::look
