// The worlds' props behind the track (see WorldProps.hpp).
#include "WorldProps.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace trackgen::look {
namespace {

using namespace parts;

// What every kit needs: where the track runs, where its far edge is, the ground under the
// props, and the dice.
struct Site {
  // The references borrow what worldProps was given or owns, so a Site is good only for the length
  // of that call. It is filled by braces in field order, so moving a field means changing the
  // initialiser there too.
  const World& world;
  const Plan& plan;
  float first, last;  // the track's first and last x
  float behind;       // the track's far edge (z)
  float floor;        // the ground the props stand on
  Dice& dice;
  json& out;
  // One counter serves the different kinds of prop, so numbers run on across them: a Step1 may be
  // followed by Digger2 and Pine3. That keeps names apart even where two loops in a kit use the
  // same word.
  int count = 0;
  std::string name(const char* what) { return what + std::to_string(++count); }
  // How far the track's top stands over the ground at x.
  float rise(float x) const { return plan.groundAt(x) - floor; }
};

constexpr Tint kDark{0.16f, 0.16f, 0.17f}, kGlass{0.2f, 0.28f, 0.35f}, kYellow{0.95f, 0.7f, 0.12f};
constexpr Tint kLamp{8, 7, 4.5f};  // a lamp lit at night: far past 1, so it shows lit in any light
constexpr float kCactusTall = 5;   // the cactus model's height
constexpr float kCraneTall = 46;   // the crane model's tower top over its feet

// ---- meadow --------------------------------------------------------------------------

// Pines and rocks on the meadow, the pines tall enough to rise above the track's edge (a
// pine of the model is 5.1 m).
void meadow(Site& s) {
  // The meadow counts its trees and rocks apart and does not use Site::name, so both series start
  // at 1 and run without gaps.
  int trees = 0, rocks = 0;
  // The step is thrown after the body, so the spacing comes from the same run of dice as the
  // trees. Adding or removing a throw in the body shifts whatever is thrown after it, here and in
  // the caller, and so changes the scenery of existing plans.
  for (float x = s.first - 40; x < s.last + 40; x += s.dice.between(6, 13)) {
    const float z = s.behind + s.dice.between(12, 50);
    // The height wanted, in metres over the ground: the track's own rise, a thrown 1 to 5, and
    // 0.08 for each metre further back. With the track 6 up, a throw of 3 and a tree 30 behind the
    // edge it is 6 + 3 + 2.4 = 11.4, which makes k 11.4 / 5.1, about 2.24. The clamp keeps k
    // between 1.2 and 4.5, or about 6 to 23 m.
    const float rise = s.rise(x) + s.dice.between(1, 5) + (z - s.behind) * 0.08f;
    // One throw a statement: the order of a call's arguments is not fixed, the plan's
    // scenery is.
    const float k = std::clamp(rise / 5.1f, 1.2f, 4.5f);
    const float turn = s.dice.between(0, 360);
    // This stretch comes after the clamp and touches the height alone, so a tree at the upper
    // limit can still reach 4.5 * 1.15 * 5.1, about 26 m.
    const float tall = k * s.dice.between(0.9f, 1.15f);
    s.out.push_back(
        prop("Tree" + std::to_string(++trees), "tree.glb", vec(x, s.floor, z), turn, vec(k, tall, k)));
    // The four throws for the rocks happen only when this one comes out under 0.4, so the number
    // of throws per tree varies. The result still repeats, because the test itself comes from the
    // same dice.
    if (s.dice.between(0, 1) < 0.4f) {
      const float rs = s.dice.between(2, 3.5f);
      const float rx = x + s.dice.between(2, 5);
      const float rz = s.behind + s.dice.between(9, 20);
      const float rturn = s.dice.between(0, 360);
      s.out.push_back(
          prop("Rocks" + std::to_string(++rocks), "rocks.glb", vec(rx, s.floor, rz), rturn, vec(rs, rs, rs)));
    }
  }
}

// ---- quarry --------------------------------------------------------------------------

json excavator(const std::string& name, json at, float turn) {
  // The pieces are set in the digger's own space, with the underside of the tracks at y = 0 so
  // that `at` is the ground point. The boom reaches towards -x. The window's centre lies 0.01 in
  // front of the cab's near face (z = -0.7 - 0.65 = -1.35), so the thin pane rests on the face and
  // is not buried in it.
  json o = group(
      name, std::move(at),
      json::array({block("Tracks", vec(0, 0.6f, 0), vec(4.6f, 1.2f, 3), kDark),
                   block("Body", vec(0.3f, 1.9f, 0), vec(3.4f, 1.4f, 2.8f), kYellow),
                   block("Weight", vec(1.9f, 2, 0), vec(0.8f, 1.2f, 2.6f), times(kYellow, 0.8f)),
                   block("Cab", vec(-0.9f, 3.1f, -0.7f), vec(1.4f, 1.6f, 1.3f), kYellow),
                   block("Window", vec(-0.9f, 3.3f, -1.36f), vec(1.2f, 0.9f, 0.02f), kGlass),
                   block("Boom", vec(-2.6f, 3.8f, 0.5f), vec(4.2f, 0.55f, 0.55f), kYellow, vec(0, 0, -35)),
                   block("Stick", vec(-4.8f, 3.5f, 0.5f), vec(3.2f, 0.45f, 0.45f), kYellow, vec(0, 0, 72)),
                   block("Bucket", vec(-5.4f, 1.6f, 0.5f), vec(1.1f, 0.9f, 1.4f), {0.3f, 0.3f, 0.3f})}));
  // The turn is written onto the finished group, so the pieces swing together about the ground
  // point and keep their places relative to one another.
  o["rotation"] = vec(0, turn, 0);
  return o;
}

json dumpTruck(const std::string& name, json at, float turn) {
  json parts = json::array({block("Chassis", vec(0.3f, 1.1f, 0), vec(7, 0.5f, 2.6f), kDark),
                            block("Bed", vec(-0.6f, 2.3f, 0), vec(5.2f, 1.8f, 3), kYellow, vec(0, 0, 4)),
                            block("Cab", vec(3.1f, 2.2f, 0), vec(1.6f, 1.9f, 2.6f), kYellow),
                            block("Window", vec(3.3f, 2.6f, -1.31f), vec(1.2f, 0.7f, 0.02f), kGlass)});
  // The wheels are 1.6 across and centred 0.8 up, so they just touch the ground. The 90 degree
  // tilt about x lays the upright cylinder's axis across the truck.
  for (const float wx : {-1.8f, 2.6f})
    for (const float wz : {-1.2f, 1.2f})
      parts.push_back(
          shape("Wheel", "cylinder", vec(wx, 0.8f, wz), vec(1.6f, 0.3f, 1.6f), kDark, vec(90, 0, 0)));
  json o = group(name, std::move(at), parts);
  o["rotation"] = vec(0, turn, 0);
  return o;
}

json conveyor(const std::string& name, json at) {
  // This has to agree with the 22 degrees the belt is tilted by below. Change one without the
  // other and the posts stop short of the belt or poke through it.
  constexpr float kSlope = 0.404f;  // tan 22 degrees
  json parts =
      json::array({block("Belt", vec(0, 3.5f, 0), vec(14, 0.5f, 1.2f), {0.3f, 0.3f, 0.32f}, vec(0, 0, 22))});
  for (const float px : {-5.0f, 0.0f, 5.0f}) {
    // The height of the belt's centre line over this post: 3.5 - 2.02 = 1.48 at px = -5, 3.5 in
    // the middle and 5.52 at px = 5. The post is centred at half of that, so its foot stays at y =
    // 0.
    const float h = 3.5f + kSlope * px;
    parts.push_back(block("Post", vec(px, h / 2, 0), vec(0.3f, h, 0.3f), {0.5f, 0.45f, 0.2f}));
  }
  return group(name, std::move(at), parts);
}

// Cut benches of stone rising away from the track, with diggers, trucks, belts and heaps
// of gravel on the floor before them.
void quarry(Site& s) {
  // The header has no step because the bench's own length, thrown in the body, is what x moves on
  // by at the end. Each slab is 2 longer than that length, so neighbours overlap and leave no slit
  // between them.
  for (float x = s.first - 160; x < s.last + 160;) {
    const float len = s.dice.between(50, 90);
    const float base = s.dice.between(6, 12);
    for (int k = 0; k < 3; ++k) {
      // The three rows share one base and rise towards the back: with base 10 and throws of 9 and
      // 11 the heights are 10, 19 and 32. The front row multiplies its throw by zero but still
      // uses it up. The next row is at least 4 higher whatever is thrown (2 * 8 against 12).
      const float h = base + static_cast<float>(k) * s.dice.between(8, 12);
      const float z = 95 + static_cast<float>(k) * 24;
      // One throw drives the three channels together, so a bench lies somewhere between a pale
      // grey (0.95, 0.92, 0.9) and a warm ochre (1.07, 0.96, 0.8) and never takes on a stray hue.
      const float ochre = s.dice.between(0, 1);
      const Tint tint{0.95f + 0.12f * ochre, 0.92f + 0.04f * ochre, 0.9f - 0.1f * ochre};
      s.out.push_back(
          slab(s.name("Bench"), vec(x + len / 2, s.floor + h / 2, z), vec(len + 2, h, 20), "stone", 8, tint));
    }
    x += len;
  }
  for (float x = s.first - 30; x < s.last + 30; x += s.dice.between(16, 30)) {
    const float z = s.behind + s.dice.between(18, 36);
    const int what = s.dice.pick(4);
    // This throw is used again further down, times 7 for a gravel heap and times 5 for a pine,
    // which spreads those over wider angles (up to 175 and 125 degrees either way) without another
    // throw.
    const float turn = s.dice.between(-25, 25);
    // Each stands on a step of the quarry's floor cut up to just under the track's height,
    // so it shows over the track's far edge.
    const float step = std::max(0.5f, s.rise(x) - 2.5f);
    // With the track 9 over the floor the step is 6.5 high; with the track only 2 up it falls back
    // to the least height, 0.5. The slab is centred at half its height so that its top is exactly
    // where `at` puts the machine, and it is 16 long, the smallest spacing of the loop, so steps
    // do not overlap along x.
    s.out.push_back(slab(s.name("Step"), vec(x, s.floor + step / 2, z + 2), vec(16, step, 14), "gravel", 6,
                         {0.92f, 0.9f, 0.86f}));
    const json at = vec(x, s.floor + step, z);
    if (what == 0) {
      s.out.push_back(excavator(s.name("Digger"), at, turn));
    } else if (what == 1) {
      s.out.push_back(dumpTruck(s.name("Truck"), at, turn));
    } else if (what == 2) {
      s.out.push_back(conveyor(s.name("Conveyor"), at));
    } else {
      const float w = s.dice.between(3, 5), h = s.dice.between(1.6f, 2.8f);
      s.out.push_back(prop(s.name("Heap"), "rocks.glb", at, turn * 7, vec(w, h, w), {1.33f, 1.23f, 1.05f}));
    }
    // Dusty pines here and there, tall enough to show over the track's edge.
    if (s.dice.between(0, 1) < 0.3f) {
      const float tz = s.behind + s.dice.between(22, 45);
      // A pine aims at 4 m over the track's top: with the track 8 up, k is 12 / 5.1, about 2.35.
      // The upper limit of 4 holds it to about 20 m where the track climbs high.
      const float k = std::clamp((s.rise(x) + 4) / 5.1f, 1.2f, 4.0f);
      s.out.push_back(prop(s.name("Pine"), "tree.glb", vec(x + 6, s.floor, tz), turn * 5, vec(k, k, k),
                           {1.25f, 1.1f, 1.05f}));
    }
  }
}

// ---- canyon --------------------------------------------------------------------------

// Red buttes and arches far back, cacti and boulders near.
void canyon(Site& s) {
  for (float x = s.first - 200; x < s.last + 200; x += s.dice.between(40, 80)) {
    // This depth is measured from z = 0 and not from the track's far edge, unlike that of the
    // cacti below, so a wider track does not push the big rocks back.
    const float z = s.dice.between(70, 150);
    if (s.dice.between(0, 1) < 0.4f) {
      const float w = s.dice.between(18, 30), h = s.dice.between(14, 24);
      // Each leg takes 22 percent of the width: an arch 20 wide has legs of 4.4 and an opening of
      // 11.2. The span is centred 0.14 h above the legs' tops and is 0.28 h thick, so its
      // underside rests on them.
      const float leg = w * 0.22f;
      s.out.push_back(group(
          s.name("Arch"), vec(x, s.floor, z),
          json::array(
              {slab("LegA", vec(-w / 2 + leg / 2, h / 2, 0), vec(leg, h, 7), "redrock", 6, {1, 1, 1}),
               slab("LegB", vec(w / 2 - leg / 2, h / 2, 0), vec(leg, h, 7), "redrock", 6, {1, 1, 1}),
               slab("Span", vec(0, h + h * 0.14f, 0), vec(w, h * 0.28f, 7), "redrock", 6, {1, 1, 1})})));
    } else {
      const float w = s.dice.between(16, 36), h = s.dice.between(20, 46), d = s.dice.between(14, 24);
      s.out.push_back(
          group(s.name("Butte"), vec(x, s.floor, z),
                json::array({slab("Rock", vec(0, h / 2, 0), vec(w, h, d), "redrock", 8, {1, 1, 1}),
                             slab("Cap", vec(0, h + 1, 0), vec(w * 1.08f, 2, d * 1.08f), "redrock", 8,
                                  {0.9f, 0.85f, 0.8f})})));
    }
  }
  for (float x = s.first - 40; x < s.last + 40; x += s.dice.between(7, 16)) {
    const float z = s.behind + s.dice.between(14, 42);
    // The height wanted is the track's rise plus 1 to 3, plus 0.05 a metre further back, held
    // between 4 and 12. With the track 5 up, a throw of 2 and a cactus 20 behind the edge it is 8,
    // and dividing by the model's height of 5 gives a scale of 1.6.
    const float h = std::clamp(s.rise(x) + s.dice.between(1, 3) + (z - s.behind) * 0.05f, 4.0f, 12.0f);
    const float turn = s.dice.between(-40, 40);
    const float k = h / kCactusTall, thick = k * s.dice.between(0.85f, 1.2f);
    s.out.push_back(prop(s.name("Cactus"), "cactus.glb", vec(x, s.floor, z), turn, vec(thick, k, thick)));
    if (s.dice.between(0, 1) < 0.5f) {
      const float rs = s.dice.between(2, 4);
      const float rx = x + s.dice.between(2, 5), rz = s.behind + s.dice.between(10, 24);
      s.out.push_back(prop(s.name("Boulder"), "rocks.glb", vec(rx, s.floor, rz), turn * 9,
                           vec(rs, rs * 0.8f, rs), {1.55f, 0.78f, 0.62f}));
    }
  }
}

// ---- harbour -------------------------------------------------------------------------

constexpr std::array<Tint, 6> kBoxColours{{{0.78f, 0.22f, 0.16f},
                                           {0.16f, 0.36f, 0.7f},
                                           {0.2f, 0.52f, 0.3f},
                                           {0.9f, 0.52f, 0.12f},
                                           {0.82f, 0.82f, 0.8f},
                                           {0.45f, 0.2f, 0.5f}}};

// A stack of shipping containers, `high` tall, their long side along the track.
void containerStack(Site& s, float x, float base, float z, int high, float shade) {
  constexpr float kLong = 12.2f, kTall = 2.6f, kWide = 2.44f;
  for (int k = 0; k < high; ++k) {
    // The pick is used straight as an index, so the 6 must stay equal to the size of kBoxColours.
    // The same holds for the cargo colours in ship.
    const Tint c = times(kBoxColours[static_cast<std::size_t>(s.dice.pick(6))], shade);
    // A small slide along x so that the ends of stacked boxes do not line up. The height is not
    // touched: the box centres stand 1.3, 3.9 and 6.5 over the base, each box resting on the one
    // below.
    const float shift = s.dice.between(-0.6f, 0.6f);
    s.out.push_back(slab(s.name("Box"), vec(x + shift, base + kTall * (static_cast<float>(k) + 0.5f), z),
                         vec(kLong, kTall, kWide), "metal", 2.5f, c));
  }
}

// A quay crane (the model's boom runs along x), with a red beacon on its tower at night.
json crane(const std::string& name, json at, bool night) {
  json parts = json::array({prop("Frame", "crane.glb", vec(0, 0, 0), 0, vec(1, 1, 1))});
  // The beacon is 0.8 tall and centred 0.4 over the tower's top, so it sits on it. Its red is far
  // past 1 for the same reason as kLamp.
  if (night)
    parts.push_back(block("Beacon", vec(0, kCraneTall + 0.4f, 0), vec(0.8f, 0.8f, 0.8f), {6, 0.5f, 0.3f}));
  return group(name, std::move(at), parts);
}

json ship(Site& s, float x, float z, bool night) {
  const float len = s.dice.between(50, 90);
  const Tint hull = std::array<Tint, 3>{{{0.14f, 0.16f, 0.24f},
                                         {0.5f, 0.12f, 0.1f},
                                         {0.1f, 0.1f, 0.1f}}}[static_cast<std::size_t>(s.dice.pick(3))];
  // The hull is 9 tall and centred at 2.5, so it runs from 2 below the group's origin to a deck at
  // 7. The bridge, centred at 11 and 8 tall, stands on that deck, and the funnel starts at the
  // bridge's top, 15.
  json parts =
      json::array({block("Hull", vec(0, 2.5f, 0), vec(len, 9, 13), hull),
                   block("Waterline", vec(0, -1.6f, -6.52f), vec(len, 0.8f, 0.02f), {0.6f, 0.16f, 0.12f})});
  const float stern = len * 0.36f;
  if (night)
    parts.push_back(
        slab("Bridge", vec(stern, 11, 0), vec(len * 0.16f, 8, 10), "windows", 10, {1.6f, 1.6f, 1.6f}));
  else
    parts.push_back(block("Bridge", vec(stern, 11, 0), vec(len * 0.16f, 8, 10), {0.92f, 0.92f, 0.9f}));
  parts.push_back(pillar("Funnel", stern + 2, 15, 1, 1.6f, 6, {0.8f, 0.2f, 0.16f}));
  for (float cx = -len * 0.4f; cx < stern - len * 0.12f; cx += 12.6f) {
    // One to three layers of cargo. The first is centred at 8.3, half a box (1.3) over the deck at
    // 7; a change to the hull's height has to be carried into that number as well.
    const int high = 1 + s.dice.pick(3);
    for (int k = 0; k < high; ++k)
      parts.push_back(block("Cargo", vec(cx + 6, 8.3f + 2.6f * static_cast<float>(k), 0),
                            vec(12.2f, 2.6f, 10),
                            times(kBoxColours[static_cast<std::size_t>(s.dice.pick(6))], night ? 0.7f : 1)));
  }
  return group(s.name("Ship"), vec(x, s.floor, z), parts);
}

// A quay behind the track over the sea: container stacks, cranes and lamps on it, ships
// beyond.
void harbour(Site& s) {
  const bool night = s.world.night;
  const float quayTop = s.floor + 7;
  // The quay's edges are fixed z values, while the stacks, offices and lamps are placed from
  // s.behind, half the track's width. A change to the width moves those but not the quay, so the
  // two have to be kept in step.
  constexpr float kQuayNear = 3.3f, kQuayFar = 34;
  const float from = s.first - 320, to = s.last + 320;
  // The slab is 3 thick and centred 1.5 under quayTop, so its upper face is the height the stacks
  // and cranes are stood on.
  s.out.push_back(slab("Quay", vec((from + to) / 2, quayTop - 1.5f, (kQuayNear + kQuayFar) / 2),
                       vec(to - from, 3, kQuayFar - kQuayNear), "concrete", 8, {1, 1, 1}));
  for (float x = s.first - 60; x < s.last + 60; x += s.dice.between(16, 30)) {
    const float z = s.behind + s.dice.between(16, 24);
    const int high = 1 + s.dice.pick(3);
    containerStack(s, x, quayTop, z, high, night ? 0.8f : 1);
    if (s.dice.between(0, 1) < 0.5f)
      containerStack(s, x + s.dice.between(-3, 3), quayTop, z + 2.6f, 1 + s.dice.pick(3),
                     night ? 0.7f : 0.9f);
  }
  for (float x = s.first - 40; x < s.last + 80; x += s.dice.between(60, 100))
    s.out.push_back(crane(s.name("Crane"), vec(x, quayTop, 29), night));
  // At night the harbour's offices and sheds on the quay show their lit windows.
  for (float x = s.first - 30; night && x < s.last + 60; x += s.dice.between(50, 80)) {
    // The loop's condition includes `night`, so by day it ends at once and throws nothing. The
    // ships, thrown later, therefore fall differently by day and by night even from the same dice.
    const float w = s.dice.between(14, 24), h = s.dice.between(7, 14);
    s.out.push_back(slab(s.name("Office"), vec(x, quayTop + h / 2, s.behind + 27), vec(w, h, 6), "windows",
                         12, {1.5f, 1.5f, 1.5f}));
  }
  for (float x = s.first - 20; night && x < s.last + 20; x += 34) {
    constexpr float kPost = 12;
    const Tint head = night ? kLamp : Tint{0.5f, 0.5f, 0.52f};
    s.out.push_back(
        group(s.name("Lamp"), vec(x, quayTop, s.behind + 13),
              json::array({block("Post", vec(0, kPost / 2, 0), vec(0.25f, kPost, 0.25f), {0.4f, 0.4f, 0.42f}),
                           block("Head", vec(-0.5f, kPost, 0), vec(1.4f, 0.35f, 0.6f), head)})));
  }
  // The spacing of at least 110 is more than the longest hull, 90, so ships never overlap. The
  // depth is thrown before ship's body runs, so it comes ahead of that ship's length and colours
  // in the run of dice.
  for (float x = s.first - 150; x < s.last + 150; x += s.dice.between(110, 180))
    s.out.push_back(ship(s, x, s.dice.between(110, 220), night));
}

// ---- pass ----------------------------------------------------------------------------

json hut(const std::string& name, json at, bool lit) {
  // The two roof slabs below are tilted 32 degrees opposite ways, so they meet in a ridge about
  // 5.2 up over the middle of the hut and their outer edges hang a little past the walls.
  constexpr Tint kSnow{1.1f, 1.12f, 1.2f};
  return group(
      name, std::move(at),
      json::array({slab("Walls", vec(0, 1.75f, 0), vec(6, 3.5f, 5), "wood", 2, {1, 1, 1}),
                   block("RoofNear", vec(0, 4.3f, -1.3f), vec(7, 0.35f, 3.4f), kSnow, vec(-32, 0, 0)),
                   block("RoofFar", vec(0, 4.3f, 1.3f), vec(7, 0.35f, 3.4f), kSnow, vec(32, 0, 0)),
                   block("Chimney", vec(2, 5, 1), vec(0.6f, 1.8f, 0.6f), {0.4f, 0.36f, 0.34f}),
                   block("Window", vec(-1.2f, 1.9f, -2.52f), vec(1.2f, 1, 0.02f),
                         lit ? Tint{3, 2.4f, 1.2f} : kGlass)}));
}

// Dark pines on the snow, grey outcrops further back and a hut now and then.
void pass(Site& s) {
  for (float x = s.first - 120; x < s.last + 120; x += s.dice.between(50, 90)) {
    const float k = s.dice.between(6, 12);
    const float z = s.dice.between(55, 110), turn = s.dice.between(0, 360);
    s.out.push_back(prop(s.name("Outcrop"), "rocks.glb", vec(x, s.floor, z), turn, vec(k, k * 0.9f, k),
                         {1.0f, 1.02f, 1.2f}));
  }
  for (float x = s.first - 40; x < s.last + 40; x += s.dice.between(6, 13)) {
    const float z = s.behind + s.dice.between(12, 46);
    // The same reckoning as the meadow's trees with a wider throw: the track 4 up, a throw of 4
    // and a pine 20 back give 4 + 4 + 1.6 = 9.6, so k is about 1.88.
    const float rise = s.rise(x) + s.dice.between(1, 6) + (z - s.behind) * 0.08f;
    const float k = std::clamp(rise / 5.1f, 1.2f, 4.5f);
    const float turn = s.dice.between(0, 360);
    const float tall = k * s.dice.between(0.9f, 1.25f);
    s.out.push_back(
        prop(s.name("Pine"), "tree.glb", vec(x, s.floor, z), turn, vec(k, tall, k), {1.4f, 1.15f, 1.5f}));
  }
  // The first hut comes 20 to 80 past the start and the rest at least 140 apart, so a track
  // shorter than the first throw gets none. s.floor + s.rise(x) is the track's own height at x;
  // from 3 below it the walls, 3.5 high, top out half a metre over the track.
  for (float x = s.first + s.dice.between(20, 80); x < s.last; x += s.dice.between(140, 220))
    s.out.push_back(hut(s.name("Hut"), vec(x, s.floor + s.rise(x) - 3, s.behind + 22), s.world.night));
}

// ---- yard ----------------------------------------------------------------------------

json floodlight(const std::string& name, json at, float tall) {
  // `tall` is measured from the group's foot, so a caller wanting the lamps over the track has to
  // add the track's rise itself, as yard does. The lamp panel lies on the frame's near face (z =
  // -0.15) and its colour is far past 1, so it shows lit.
  return group(
      name, std::move(at),
      json::array({block("Mast", vec(0, tall / 2, 0), vec(0.35f, tall, 0.35f), {0.45f, 0.45f, 0.48f}),
                   block("Frame", vec(0, tall, 0), vec(2.4f, 1.2f, 0.3f), {0.3f, 0.3f, 0.32f}),
                   block("Lamps", vec(0, tall, -0.18f), vec(2.1f, 0.9f, 0.06f), {9, 8.5f, 7})}));
}

json pipeRack(const std::string& name, json at, float length) {
  constexpr Tint kSteel{0.42f, 0.44f, 0.48f};
  json parts = json::array();
  // The outer posts stand 1 in from the ends: a rack 14 long has them at -6, 0 and 6.
  for (const float px : {-length / 2 + 1, 0.0f, length / 2 - 1})
    parts.push_back(block("Post", vec(px, 2.5f, 0), vec(0.4f, 5, 0.4f), kSteel));
  parts.push_back(block("Beam", vec(0, 5, 0), vec(length, 0.4f, 1.6f), kSteel));
  const Tint pipes[] = {{0.62f, 0.6f, 0.56f}, {0.72f, 0.5f, 0.16f}};
  // The pipes lie at z = -0.4 and 0.4, turned 90 degrees about z to run along x. Their length goes
  // in as length / 2 because the cylinder is 2 tall at scale 1. With a radius of 0.35 at height
  // 5.6 they rest just over the beam's top, 5.2.
  for (int k = 0; k < 2; ++k)
    parts.push_back(shape("Pipe", "cylinder", vec(0, 5.6f, -0.4f + 0.8f * static_cast<float>(k)),
                          vec(0.7f, length / 2, 0.7f), pipes[k], vec(0, 0, 90)));
  return group(name, std::move(at), parts);
}

// Halls with lit windows, tanks and chimneys with beacons, floodlights and pipe racks, and
// a city's towers far off.
void yard(Site& s) {
  // The yard is laid in three rows, and the further back a row stands the further it runs past the
  // track's ends: 320 for these towers, 120 for the halls and chimneys, 40 for the things close
  // behind the track.
  for (float x = s.first - 320; x < s.last + 320; x += s.dice.between(18, 34)) {
    const float w = s.dice.between(14, 30), h = s.dice.between(30, 110), z = s.dice.between(260, 420);
    s.out.push_back(
        slab(s.name("Tower"), vec(x, s.floor + h / 2, z), vec(w, h, 20), "windows", 16, {1.5f, 1.5f, 1.5f}));
  }
  for (float x = s.first - 120; x < s.last + 120; x += s.dice.between(35, 60)) {
    const float z = s.dice.between(60, 100);
    const int what = s.dice.pick(3);
    if (what == 0) {
      const float w = s.dice.between(25, 45), h = s.dice.between(10, 18);
      s.out.push_back(group(
          s.name("Hall"), vec(x, s.floor, z),
          json::array({slab("Walls", vec(0, h / 2, 0), vec(w, h, 18), "windows", 10, {1.4f, 1.4f, 1.4f}),
                       block("Roof", vec(0, h + 0.4f, 0), vec(w + 1, 0.8f, 19), {0.18f, 0.18f, 0.2f})})));
    } else if (what == 1) {
      // The height is thrown once and kept, because both the stack and the beacon on its top need
      // it. Unlike the harbour's crane, the beacon is added without asking whether the world is a
      // night one.
      const float h = s.dice.between(30, 50);
      s.out.push_back(
          group(s.name("Chimney"), vec(x, s.floor, z),
                json::array({pillar("Stack", 0, 0, 0, 1.4f, h, {0.46f, 0.3f, 0.26f}),
                             block("Beacon", vec(0, h + 0.5f, 0), vec(0.9f, 0.9f, 0.9f), {6, 0.5f, 0.3f})})));
    } else {
      const float r = s.dice.between(4, 6), h = s.dice.between(6, 10);
      s.out.push_back(group(s.name("Tank"), vec(x, s.floor, z),
                            json::array({pillar("Drum", 0, 0, 0, r, h, {0.6f, 0.62f, 0.66f}),
                                         pillar("Rim", 0, h, 0, r * 0.8f, 0.6f, {0.4f, 0.42f, 0.46f})})));
    }
  }
  for (float x = s.first - 40; x < s.last + 40; x += s.dice.between(18, 32)) {
    const float z = s.behind + s.dice.between(14, 34);
    // The three kinds meet the track's height in different ways. A floodlight stands on the ground
    // and is made 8 to 12 taller than the track's rise; a pipe rack is lifted to 4 below the
    // track's top, so its beam, 5 up, shows 1 above it; a container stack stays on the ground, two
    // to four boxes or 5.2 to 10.4 m high, whatever the track does.
    const int what = s.dice.pick(3);
    if (what == 0)
      s.out.push_back(
          floodlight(s.name("Floodlight"), vec(x, s.floor, z), s.rise(x) + s.dice.between(8, 12)));
    else if (what == 1)
      s.out.push_back(
          pipeRack(s.name("PipeRack"), vec(x, s.floor + s.rise(x) - 4, z), s.dice.between(14, 22)));
    else
      containerStack(s, x, s.floor, z, 2 + s.dice.pick(3), 0.55f);
  }
}

}  // namespace

// Finds the track's extent along x, then hands one Site to the kit the world names, which appends
// its props to `out`. The dice belong to the caller and are moved on by however many throws the
// kit makes, so things thrown afterwards depend on what was built here.
json worldProps(const World& world, const Plan& plan, float width, float floor, Dice& dice) {
  // Starting from the largest and the lowest float lets the first profile point set both ends,
  // negative x included.
  float first = std::numeric_limits<float>::max(), last = std::numeric_limits<float>::lowest();
  for (const auto& sec : plan.sections)
    for (const auto& p : sec.profile) {
      first = std::min(first, p.x);
      last = std::max(last, p.x);
    }
  json out = json::array();
  // With no profile point the two still hold their starting values, so first > last. The empty
  // list goes back before a kit can loop over a meaningless range, and no dice are thrown. A
  // single point gives first == last and passes.
  if (first > last) return out;
  // Half the width is the far edge because the track is centred on z = 0. `out` is held by
  // reference, so it has to be declared before the Site, and what the kits append is what gets
  // returned.
  Site s{world, plan, first, last, width / 2, floor, dice, out};
  // There is no default branch: a Kit value without a case here draws no props and returns an
  // empty list, so a new kit needs its case as well as its function.
  switch (world.kit) {
    case Kit::Meadow:
      meadow(s);
      break;
    case Kit::Quarry:
      quarry(s);
      break;
    case Kit::Canyon:
      canyon(s);
      break;
    case Kit::Harbour:
      harbour(s);
      break;
    case Kit::Pass:
      pass(s);
      break;
    case Kit::Yard:
      yard(s);
      break;
  }
  return out;
}

}  // namespace trackgen::look
