// Track plans: pieces laid end to end, gaps splitting the ground, markers on the ground,
// and faults that name the file and line.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "SceneWriter.hpp"
#include "TrackPlan.hpp"

namespace trackgen {
namespace {

// Pieces advance x and height together: the flat ends at 10, the ramp at (14, 2), the gap at (20,
// 0), the second flat at 25 and the slope at (30, 1). Coins, container, checkpoint and finish add
// no length, and the start sets only startX, so the ground still begins at 0.
TEST(TrackPlan, PiecesAreLaidEndToEndAndGapsSplitTheGround) {
  const Plan p = readPlan(
      "level LevelX  # name\n"
      "start 3\n"
      "flat 10\n"
      "ramp 4 2\n"
      "gap 6 -2\n"
      "flat 5\n"
      "coins 3 1 2\n"
      "container 2 1\n"
      "checkpoint\n"
      "slope 5 1\n"
      "finish\n",
      "x.track");
  EXPECT_EQ(p.level, "LevelX");
  EXPECT_FLOAT_EQ(p.startX, 3);
  // The checks below index both sections, so a wrong count has to end the test here.
  ASSERT_EQ(p.sections.size(), 2u);
  const auto& a = p.sections[0].profile;
  EXPECT_FLOAT_EQ(a.front().x, 0);
  // A flat adds a single point, its far end, so a[1] is where the ramp begins and the points after
  // it are the ramp's curve.
  EXPECT_FLOAT_EQ(a[1].x, 10);
  EXPECT_FLOAT_EQ(a.back().x, 14);
  EXPECT_FLOAT_EQ(a.back().y, 2);
  // The kicker is steepest at its lip.
  EXPECT_LT(a[2].y - a[1].y, a.back().y - a[a.size() - 2].y);
  const auto& b = p.sections[1].profile;
  EXPECT_FLOAT_EQ(b.front().x, 20);
  // Checked with an absolute tolerance, because EXPECT_FLOAT_EQ scales with the values and leaves
  // next to no room around 0.
  EXPECT_NEAR(b.front().y, 0, 1e-5f);
  EXPECT_FLOAT_EQ(b.back().x, 30);
  EXPECT_FLOAT_EQ(b.back().y, 1);
  EXPECT_EQ(p.coinCount(), 3);
  // 17 is halfway from the lip at (14, 2) to the far edge at (20, 0), hence height 1 although no
  // section covers it.
  EXPECT_FLOAT_EQ(p.groundAt(17), 1) << "straight across the gap";
  for (const auto& m : p.markers) {
    // The second number of the coins line is their height above the ground; the other kinds of
    // marker are not held to it.
    if (m.kind == Marker::Kind::Coin) {
      EXPECT_FLOAT_EQ(m.at.y, p.groundAt(m.at.x) + 1);
    }
  }
}

// Each plan stops at its first fault, so later faults in a text go unreported: the gap case has no
// fault before its finish line. A missing finish shows only once the whole text is read, so that
// message names the file without a line. The hint case adds its distance to the ground laid so
// far: 5 + 9 = 14, past the end at 5.
TEST(TrackPlan, FaultsNameTheFileAndLine) {
  struct Case {
    const char* text;
    // Looked for inside the thrown message, so an entry may give just the beginning of it.
    const char* message;
  } cases[] = {
      {"flat 10\n", "t.track:1: a plan starts with 'level NAME'"},
      {"level L\nflat ten\nfinish\n", "t.track:2: expected a number for length, found 'ten'"},
      {"level L\nflat 10\nwiggle 3\n", "t.track:3: unknown piece 'wiggle'"},
      {"level L\nflat -1\n", "t.track:2: length must be above 0"},
      {"level L\nramp 5 -1\n", "t.track:2: a ramp rises"},
      {"level L\nflat 5\ngap 4\nfinish\n", "t.track:4: finish needs ground under it"},
      {"level L\nflat 5 6\n", "t.track:2: unexpected '6'"},
      {"level L\nflat 5\n", "t.track: a plan has one finish, found 0"},
      {"level L\nflat 5\ncoins 2.5 1 1\nfinish\n", "t.track:3: a whole number of coins"},
      {"level L\nflat 5\ncontainer 4 1 wobble\n", "t.track:3: a container may 'sink' or 'tip', not 'wobble'"},
      {"level L\nflat 5\ncontainer 4 1 sink tip\n", "t.track:3: unexpected 'tip'"},
      {"level L\nflat 5\ndropramp 8\n", "t.track:3: missing rise"},
      {"level L\nflat 5\ndropramp 8 -1\n", "t.track:3: rise must be above 0"},
      {"level L\nflat 5\ngap 4\ndropramp 8 1\n", "t.track:4: a drop ramp needs ground under it"},
      {"level L\nflat 5\nliftgate 0\n", "t.track:3: the distance to the gate must be above 0"},
      {"level L\nflat 5\ngap 4\nliftgate 20\n", "t.track:4: a lift gate's pad needs ground under it"},
      {"level L\nflat 5\nhint 2\n", "t.track:3: a hint needs its line of text"},
      {"level L\nflat 5\nhint here Go\n",
       "t.track:3: expected a number for the distance ahead, found 'here'"},
      {"level L\nflat 5\nhint 1 Go {now}\nfinish\n",
       "t.track:3: a hint holds letters, digits, spaces and plain punctuation, not '{'"},
      {"level L\nflat 5\nhint 1 0123456789012345678901234567890123456789012345678\nfinish\n",
       "t.track:3: a hint is at most 48 characters, found 49"},
      {"level L\nflat 5\nhint 9 Too far\nfinish\n",
       "t.track:3: the hint stands at 14, off the track (0 to 5)"},
      {"level L\nworld\nflat 5\nfinish\n", "t.track:2: missing the world's name"},
      {"level L\nworld moon\nflat 5\nfinish\n",
       "t.track:2: no world named 'moon' (the worlds: meadow, quarry, canyon, harbour, harbour-night, pass, "
       "yard)"},
      {"level L\nworld pass\nworld yard\n", "t.track:3: the world is named twice"},
      {"level L\nworld pass snowy\n", "t.track:2: unexpected 'snowy'"},
  };
  for (const auto& c : cases) {
    try {
      readPlan(c.text, "t.track");
      // Reached only when readPlan returns normally. The failure does not end the test, so the
      // remaining cases still run.
      ADD_FAILURE() << "no fault for: " << c.text;
    } catch (const PlanError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// `count` copies of `line`.
std::string times(int count, const std::string& line) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line;
  return out;
}

// Passes when reading the text throws a PlanError whose message contains `message`; an exception
// of another type leaves the function and fails the test. The text is not printed on failure,
// since one caller hands over more than a megabyte.
void expectFault(const std::string& text, const std::string& message) {
  try {
    readPlan(text, "t.track");
    ADD_FAILURE() << "no fault for a plan expected to fail with: " << message;
  } catch (const PlanError& e) {
    EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
  }
}

TEST(TrackPlan, NumbersAreFiniteAndCountsAndSizesBounded) {
  const std::string head = "level L\nflat 5\n";  // lines 1 and 2
  struct Case {
    // Strings rather than the plain pointers of the earlier table, because these plans are put
    // together at run time.
    std::string text, message;
  } cases[] = {
      {head + "flat nan\n", "t.track:3: expected a number for length, found 'nan'"},
      {head + "slope 5 inf\n", "t.track:3: expected a number for rise, found 'inf'"},
      {head + "gap 5 1e400\n", "t.track:3: expected a number for the height change, found '1e400'"},
      {"level L\nstart 1e30\n", "t.track:2: the start x must be within 20000 either way"},
      {head + "flat 3e38\nflat 3e38\n", "t.track:3: length must be at most 1000"},
      {head + "ramp 10 1e9\n", "t.track:3: rise must be within 200 either way"},
      {head + "container 1e6 1\n", "t.track:3: width must be at most 100"},
      {head + "coins 5000000 1 1\n", "t.track:3: count must be at most 2000"},
      {head + "coins 3 1 1e20\n", "t.track:3: spacing must be at most 100"},
      {head + times(3, "coins 1000 1 1\n"), "t.track:5: more than 2000 coins in a plan"},
      {head + times(1000, "flat 1\n"), "t.track:1002: more than 1000 pieces and gaps in a plan"},
      {head + times(101, "checkpoint\n"), "t.track:103: more than 100 checkpoints in a plan"},
      {head + times(501, "container 1 1\n"), "t.track:503: more than 500 containers in a plan"},
      {head + times(20, "flat 1000\n"), "t.track:22: the track runs past 20000 in length"},
      {head + times(30, "slope 10 200\n"), "t.track:28: the ground leaves the height range of 5000"},
      {head + "# " + std::string(1 << 20, 'x') + "\nfinish\n",
       "t.track: the plan is longer than 1048576 bytes"},
      {head + std::string(1000, 'w') + "\n", "t.track:3: unknown piece '" + std::string(40, 'w') + "\u2026'"},
  };
  for (const auto& c : cases) expectFault(c.text, c.message);
  // At the limits themselves a plan is still read.
  const Plan p = readPlan("level L\n" + times(19, "flat 1000\n") + "coins 2000 1 1\nfinish\n", "t.track");
  // 2000 is the full number of coins a plan may hold, and the flats under them come to 19000 of
  // the 20000 allowed.
  EXPECT_EQ(p.coinCount(), 2000);
}

// A chain of kickers written once and laid three times, with a nested row of coins: the
// same ground and coins as the stretch written out in full, and a fault inside a repeat
// still names the line it stands on.
TEST(TrackPlan, ARepeatLaysItsStretchOverAgain) {
  // One round is 6 + 4 + 6 + 2 * 3 = 22 long, so three rounds after the flat end at 76. The
  // indentation and the comment after the count are part of the test: neither may change what is
  // read.
  const Plan chained = readPlan(
      "level L\nflat 10\nrepeat 3  # three kickers\n  ramp 6 1.5\n  gap 4\n  landing 6 -1.5\n"
      "  repeat 2\n    coins 1 1 1\n    flat 3\n  end\nend\nfinish\n",
      "t.track");
  const Plan written = readPlan("level L\nflat 10\n" +
                                    times(3,
                                          "ramp 6 1.5\ngap 4\nlanding 6 -1.5\ncoins 1 1 1\nflat 3\n"
                                          "coins 1 1 1\nflat 3\n") +
                                    "finish\n",
                                "t.track");
  // Equal counts are needed before the loop indexes both plans with the same i.
  ASSERT_EQ(chained.sections.size(), written.sections.size());
  // Three gaps cut the ground into four sections. The number is given outright because two plans
  // that were wrong in the same way would still agree with each other.
  EXPECT_EQ(chained.sections.size(), 4u);
  for (std::size_t i = 0; i < chained.sections.size(); ++i) {
    ASSERT_EQ(chained.sections[i].profile.size(), written.sections[i].profile.size()) << i;
    EXPECT_FLOAT_EQ(chained.sections[i].profile.back().x, written.sections[i].profile.back().x) << i;
  }
  // One coin in each of two inner rounds, in each of three outer rounds: 1 * 2 * 3 = 6.
  EXPECT_EQ(chained.coinCount(), 6);
  EXPECT_EQ(chained.coinCount(), written.coinCount());

  const std::string head = "level L\nflat 5\n";  // lines 1 and 2
  struct Case {
    std::string text, message;
  } cases[] = {
      {head + "repeat 2\nflat 5\nfinish\n", "t.track:3: a 'repeat' without its 'end'"},
      {head + "end\nfinish\n", "t.track:3: 'end' without a 'repeat'"},
      {head + "repeat 0\nend\n", "t.track:3: a repeat's count is a whole number from 1 to 100, found '0'"},
      {head + "repeat 2.5\nend\n", "t.track:3: a repeat's count is a whole number from 1 to 100"},
      {head + "repeat\nend\n", "t.track:3: missing the repeat's count"},
      {head + "repeat 2 x\nend\n", "t.track:3: unexpected 'x'"},
      {head + "repeat 2\nflat -1\nend\n", "t.track:4: length must be above 0"},
      {head + times(9, "repeat 2\n") + times(9, "end\n"), "t.track:11: repeats nest deeper than 8"},
      {head + times(5, "repeat 100\n") + "flat 1\n" + times(5, "end\n"), "unrolls past 100000 lines"},
  };
  for (const auto& c : cases) expectFault(c.text, c.message);
}

TEST(TrackPlan, TheLevelNameIsAPlainFileName) {
  const std::string rest = "\nflat 5\nfinish\n";
  // Covers path separators of both kinds, the dot names, an extension, a tilde, a letter outside
  // ASCII given as its UTF-8 bytes, and a name of 65 characters, one more than is accepted below.
  for (const std::string& name : std::vector<std::string>{"../x", "/abs", "a/b", ".", "..", "a\\b", "a.json",
                                                          "x~", "l\xc3\xa9vel", std::string(65, 'a')}) {
    SCOPED_TRACE(name);
    // The expected text stops at the opening quote, so the check does not depend on how the
    // message shows the refused name.
    expectFault("level " + name + rest, "t.track:1: the level's name '");
  }
  expectFault("level" + rest, "t.track:1: missing the level's name");
  expectFault("level a b" + rest, "t.track:1: unexpected 'b'");
  // Letters, digits, underscore and hyphen are all accepted, and the next check takes a name of
  // the full 64 characters.
  EXPECT_EQ(readPlan("level Level_2-b" + rest, "t.track").level, "Level_2-b");
  EXPECT_EQ(readPlan("level " + std::string(64, 'a') + rest, "t.track").level, std::string(64, 'a'));
}

// The object at a path of names among the scene's objects, or null.
const nlohmann::json* find(const nlohmann::json& scene, const std::string& path) {
  // Walks down one level per name: for "Track/CheckPoint1" the list is first the scene's objects,
  // then Track's children. The result points into the scene, which must outlive it. An empty path
  // yields no names and gives null.
  const nlohmann::json* list = &scene["objects"];
  const nlohmann::json* found = nullptr;
  std::istringstream names(path);
  for (std::string name; std::getline(names, name, '/');) {
    // The object matched before has no children, yet the path goes on.
    if (!list) return nullptr;
    // Cleared at each level, or a name missing here would return the parent matched one level up.
    found = nullptr;
    // The loop runs to the end, so among siblings of one name the last is taken.
    for (const auto& o : *list)
      if (o.value("name", "") == name) found = &o;
    if (!found) return nullptr;
    list = found->contains("children") ? &(*found)["children"] : nullptr;
  }
  return found;
}

// The component of a type on a scene object, or null.
const nlohmann::json* component(const nlohmann::json& object, const std::string& type) {
  // Asked first because reading a missing key of a const json object with [] is not allowed. Where
  // an object holds several components of the type, the first is returned.
  if (!object.contains("components")) return nullptr;
  for (const auto& c : object["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

// Obstacles are numbered from 1 within their kind, which is how the paths below are formed: the
// sinking container is Container1 and the tipping one Container2, while the single drop ramp and
// lift gate are each number 1. Adding a piece to the plan ahead of one of its kind shifts the
// names the tables rely on.
TEST(SceneWriter, MovingObstaclesCheckpointsAndTheFinishAreWiredToWhatTheyMove) {
  const Plan p = readPlan(
      "level L\nflat 40\ncheckpoint\ndropramp 8 2\nflat 20\nliftgate 15\ncontainer 12 1.5 sink\nflat 20\n"
      "container 12 1.5 tip\nflat 20\ngap 5\nflat 10\nfinish\nflat 5\n",
      "t.track");
  const auto scene = writeScene(p);
  // Every reference a component holds names an object of the scene.
  struct Link {
    const char* holder;
    const char* type;
    // The field's value is itself a path from the scene's root, which is why it can be handed to
    // find as it stands.
    const char* field;
  } links[] = {{"Track/CheckPoint1", "CheckPointManager", "fuelStationStand"},
               {"Track/DropRamp1Trigger", "RampDownAnimatorControl", "rampDown"},
               {"Track/LiftGate1Pad", "ContainerRotateUp", "ContainerToRotate"},
               {"GameManager", "GameManager", "oldBike"},
               {"Main Camera", "CMScript", "playableDirector"}};
  for (const auto& l : links) {
    const auto* holder = find(scene, l.holder);
    // Ends the test on a missing object, since the next lines dereference it.
    ASSERT_TRUE(holder) << l.holder;
    const auto* c = component(*holder, l.type);
    ASSERT_TRUE(c) << l.holder << " " << l.type;
    EXPECT_TRUE(find(scene, (*c)[l.field].get<std::string>())) << l.holder << "." << l.field;
  }
  struct Moving {
    const char* object;
    const char* animator;  // the component that plays its clip
    const char* clip;
  } moving[] = {{"Track/FuelStation1/Stand", "LegacyAnimation", "Refuel"},
                {"Track/DropRamp1/Plank", "LegacyAnimation", "Drop"},
                {"Track/LiftGate1/Arm", "Animator", "Up"},
                {"Track/Container1Place/Container1", "Animator", "Down"},
                {"Track/Container2Place/Container2", "Animator", "Rotate"}};
  for (const auto& m : moving) {
    const auto* o = find(scene, m.object);
    ASSERT_TRUE(o) << m.object;
    // The player and the clip are separate components of the same object, so both are looked for:
    // a player without its clip, or the reverse, would leave the obstacle still.
    EXPECT_TRUE(component(*o, m.animator)) << m.object;
    const auto* c = component(*o, "AnimationClip");
    ASSERT_TRUE(c) << m.object;
    EXPECT_EQ((*c)["name"], m.clip);
  }
  // The two containers differ in the component that drives them: the one marked sink gets this,
  // the one marked tip gets the one checked next.
  EXPECT_TRUE(component(*find(scene, "Track/Container1Place/Container1"), "ContainerAnimation"));
  EXPECT_TRUE(component(*find(scene, "Track/Container2Place/Container2"), "ContainerRotateAnimationControl"));
  EXPECT_EQ((*find(scene, "Track/DropRamp1Trigger"))["tag"], "RampTrigger");
  // The plan's only gap makes the first pit. Its water has to be a trigger, so that touching it is
  // reported while it holds nothing up.
  EXPECT_EQ((*find(scene, "Track/PitWater1"))["tag"], "World");
  EXPECT_TRUE((*component(*find(scene, "Track/PitWater1"), "BoxCollider"))["isTrigger"]);
  EXPECT_TRUE(component(*find(scene, "Track/Finish"), "FinishLine"));
  EXPECT_TRUE(component(*find(scene, "Main Camera"), "TimelinePlayer"));
  // A new bike's root goes where the checkpoint stands: on the track, as the bike is placed.
  const auto& at = (*find(scene, "Track/CheckPoint1"))["position"];
  // Only the heights are compared, since the checkpoint stands 40 further on than the start of the
  // ground.
  EXPECT_FLOAT_EQ(at[1].get<float>(), (*find(scene, "Bike"))["position"][1].get<float>());
}

// The lip is at (36, 4), the far edge at (54, 2), and the landing ends at (74, 0), so the ground
// falls away from the gap on both sides.
TEST(SceneWriter, APitsSidesStayUnderTheGroundEitherSideOfTheGap) {
  // A kicker up to the gap and a landing down from it: the ground over each side slopes,
  // so a side as high as the edge would stand proud of the ground just before the lip.
  const Plan p =
      readPlan("level L\nflat 20\nramp 16 4\ngap 18 -2\nlanding 20 -2\nflat 20\nfinish\nflat 5\n", "t.track");
  const auto scene = writeScene(p);
  for (const char* name : {"Track/PitWall1A", "Track/PitWall1B"}) {
    const auto* wall = find(scene, name);
    ASSERT_TRUE(wall) << name;
    // The position is the wall's centre and the scale its full size, so the top lies half the
    // height above y and the sides half the width from x.
    const float x = (*wall)["position"][0], y = (*wall)["position"][1];
    const float halfWidth = (*wall)["scale"][0].get<float>() / 2,
                top = y + (*wall)["scale"][1].get<float>() / 2;
    // Eleven points from the left side (k = 0) through the centre (k = 5) to the right side (k =
    // 10). The centre alone would not do: on a slope the ground is lowest at one of the sides.
    for (int k = 0; k <= 10; ++k) {
      const float at = x - halfWidth + 2 * halfWidth * k / 10;
      EXPECT_LE(top, p.groundAt(at) + 1e-4f) << name << " stands above the ground at x " << at;
    }
  }
}

// The ground runs from 0 to 10 and, after the gap of 3, from 13 to 18, which gives the two
// sections counted below.
TEST(SceneWriter, TheSceneHoldsTaggedGroundMarkersAndTheBike) {
  const Plan p = readPlan("level L\nflat 10\ncoins 2 1 1\ncheckpoint\ngap 3\nflat 5\nfinish\n", "t.track");
  const auto scene = writeScene(p);
  std::map<std::string, int> tags;
  bool bike = false, camera = false;
  for (const auto& o : scene["objects"]) {
    if (o.value("template", "") == "Bike") bike = true;
    if (o.value("tag", "") == "MainCamera") camera = true;
    // Counts the direct children of the top-level objects and nothing deeper; a child without a
    // tag is counted under the empty string.
    for (const auto& c : o.value("children", nlohmann::json::array())) ++tags[c.value("tag", "")];
  }
  EXPECT_TRUE(bike);
  EXPECT_TRUE(camera);
  EXPECT_EQ(tags["Ground"], 3) << "two sections and the pit under the gap";
  // Looking up a tag that never occurred gives 0, so a missing kind shows as a wrong count.
  EXPECT_EQ(tags["Coin"], 2);
  EXPECT_EQ(tags["CheckPoint"], 1);
  EXPECT_EQ(tags["Finish"], 1);
  EXPECT_EQ(tags["World"], 1) << "water in the pit";
  for (const auto& c : (*find(scene, "Track"))["children"])
    if (c.value("tag", "") == "Coin") {
      const auto* capsule = component(c, "CapsuleCollider");
      ASSERT_TRUE(capsule);
      // As a trigger the coin reports the touch without stopping the bike.
      EXPECT_TRUE((*capsule)["isTrigger"]);
    }
}

// A hint stands where the plan says, on the ground there, with its line, and lays no
// piece: the ground is the same as without it. Its sign stands behind the track's far
// edge, over the rider's head, and adds nothing solid.
TEST(SceneWriter, AHintIsASignBehindTheTrackThatLaysNoGround) {
  // Both plans lay the same pieces, so any difference in the ground can come only from the hint
  // lines.
  const std::string ground = "level L\nflat 20\nramp 10 2\nflat 30\nfinish\nflat 5\n";
  const Plan without = readPlan(ground, "t.track");
  const Plan with = readPlan(
      "level L\nhint 4 Hold GO to ride\nflat 20\nhint 5 Lean forward (>) in the air: +200!\nramp 10 2\n"
      "flat 30\nfinish\nflat 5\n",
      "t.track");
  // The sizes are asserted at both levels because the loops index the two plans side by side.
  ASSERT_EQ(with.sections.size(), without.sections.size());
  for (std::size_t k = 0; k < with.sections.size(); ++k) {
    ASSERT_EQ(with.sections[k].profile.size(), without.sections[k].profile.size());
    for (std::size_t i = 0; i < with.sections[k].profile.size(); ++i) {
      // Compared exactly, with no tolerance: a hint must not disturb the arithmetic of the ground
      // at all.
      EXPECT_EQ(with.sections[k].profile[i].x, without.sections[k].profile[i].x);
      EXPECT_EQ(with.sections[k].profile[i].y, without.sections[k].profile[i].y);
    }
  }
  std::vector<Marker> hints;
  for (const auto& m : with.markers)
    if (m.kind == Marker::Kind::Hint) hints.push_back(m);
  ASSERT_EQ(hints.size(), 2u);
  EXPECT_EQ(hints[0].text, "Hold GO to ride");
  // The distance counts from the end of the ground laid so far. This hint comes before any piece,
  // so it stands at 0 + 4 on the flat that only the next line lays: a hint's ground cannot be
  // looked up at the moment its line is read.
  EXPECT_FLOAT_EQ(hints[0].at.x, 4);
  EXPECT_FLOAT_EQ(hints[0].at.y, 0);
  EXPECT_EQ(hints[1].text, "Lean forward (>) in the air: +200!");
  // After the flat of 20 the hint stands at 20 + 5 = 25, halfway along the ramp from 20 to 30.
  EXPECT_FLOAT_EQ(hints[1].at.x, 25);
  EXPECT_FLOAT_EQ(hints[1].at.y, with.groundAt(25));
  EXPECT_GT(hints[1].at.y, 0) << "on the ramp's slope";
  // The finish comes later in the text than both hints, yet the hints are last in the list, so the
  // order of the markers is not simply that of the lines.
  EXPECT_EQ(with.markers.back().kind, Marker::Kind::Hint) << "after the other markers";

  const auto scene = writeScene(with);
  // Hints are numbered from 1 in the plan's order, so this is the one on the ramp.
  const auto* sign = find(scene, "Track/Hint2");
  ASSERT_TRUE(sign);
  const auto* hint = component(*sign, "TrackHint");
  ASSERT_TRUE(hint);
  EXPECT_EQ((*hint)["text"], "Lean forward (>) in the air: +200!");
  EXPECT_GT((*sign)["position"][2].get<float>(), 3) << "behind the track's far edge";
  EXPECT_GT((*hint)["boardCentre"][1].get<float>(), 3.5f) << "over the rider's head";
  // Nothing of the sign is solid.
  std::vector<const nlohmann::json*> todo{sign};
  while (!todo.empty()) {
    const nlohmann::json* o = todo.back();
    todo.pop_back();
    if (o->contains("components")) {
      for (const auto& c : (*o)["components"])
        EXPECT_EQ(c["type"].get<std::string>().find("Collider"), std::string::npos) << (*o)["name"];
    }
    if (o->contains("children"))
      for (const auto& child : (*o)["children"]) todo.push_back(&child);
  }
}

// Every object under `o` (itself too), depth first.
void eachObject(const nlohmann::json& o, const std::function<void(const nlohmann::json&)>& visit) {
  visit(o);
  // value returns a copy of the children, which lives only as long as this loop. The visitor may
  // read the object it is given but must not keep a pointer or reference to it.
  for (const auto& c : o.value("children", nlohmann::json::array())) eachObject(c, visit);
}

// A plan names its world; without the line it is the meadow. The world reaches the sky,
// the light and the textures, and changes nothing solid: the track's colliders, tags and
// triggers are the same in every world, and the scenery, set pieces and the sky add none.
TEST(SceneWriter, AWorldDressesTheSceneAndChangesNothingSolid) {
  // One of each thing that brings solid parts with it: slopes, a gap with its pit, a container and
  // the markers.
  const std::string pieces =
      "flat 30\nramp 10 2\ngap 6\nlanding 10 -2\ncontainer 6 1.5 sink\nflat 30\n"
      "checkpoint\nflat 20\nfinish\nflat 20\n";
  EXPECT_EQ(readPlan("level L\n" + pieces, "t.track").world, "meadow");
  // What is solid in a scene: each object's path, tag, layer, place and colliders.
  auto solids = [](const nlohmann::json& scene) {
    // One line of text per collider, in the scene's order, so comparing two lists also compares
    // how many there are and in what order they come.
    std::vector<std::string> out;
    for (const auto& root : scene["objects"])
      eachObject(root, [&](const nlohmann::json& o) {
        for (const auto& c : o.value("components", nlohmann::json::array())) {
          const std::string type = c.value("type", "");
          if (type.find("Collider") == std::string::npos) continue;
          // Fields an object lacks take a fixed default, so leaving one out in one world but not
          // in another shows as a difference. The collider is written out whole, which brings its
          // size and trigger flag into the comparison.
          out.push_back(o.value("name", "") + " " + o.value("tag", "") + " " + o.value("layer", "") + " " +
                        o.value("position", nlohmann::json()).dump() + " " +
                        o.value("scale", nlohmann::json()).dump() + " " + c.dump());
        }
      });
    return out;
  };
  // The measure for all the worlds, taken from a plan without a world line.
  const auto meadow = solids(writeScene(readPlan("level L\n" + pieces, "t.track")));
  // Two empty lists would be equal, and the comparison below would then prove nothing.
  ASSERT_FALSE(meadow.empty());
  std::set<std::string> tracks, skies;
  // Runs over the names the program itself offers, so a world added there is tested without a
  // change here. The meadow is among them, this time named outright.
  for (const auto name : worldNames()) {
    const std::string w(name);
    const Plan plan = readPlan("level L\nworld " + w + "\n" + pieces, "t.track");
    EXPECT_EQ(plan.world, w);
    const auto scene = writeScene(plan);
    EXPECT_EQ(solids(scene), meadow) << w;
    for (const char* decoration : {"Scenery", "Main Camera/Sky"}) {
      const auto* root = find(scene, decoration);
      ASSERT_TRUE(root) << w << " " << decoration;
      // Counts the root as well, so more than 5 means at least five objects beneath it. Without
      // the count, an empty decoration would pass the collider check unseen.
      int parts = 0;
      eachObject(*root, [&](const nlohmann::json& o) {
        ++parts;
        for (const auto& c : o.value("components", nlohmann::json::array()))
          EXPECT_EQ(c.value("type", "").find("Collider"), std::string::npos)
              << w << ": " << o.value("name", "") << " holds a " << c.value("type", "");
      });
      EXPECT_GT(parts, 5) << w << " " << decoration;
    }
    const auto* camera = component(*find(scene, "Main Camera"), "Camera");
    ASSERT_TRUE(camera && camera->contains("skyTop") && camera->contains("fogEnd")) << w;
    // Written out as text so that the set can tell the colours apart; worlds with the same top
    // colour count once.
    skies.insert((*camera)["skyTop"].dump());
    const auto* light = component(*find(scene, "Light"), "DirectionalLight");
    ASSERT_TRUE(light && light->contains("ambient")) << w;
    // The first ground section stands for the whole track here.
    tracks.insert((*component(*find(scene, "Track/Ground1"), "MeshRenderer"))["texture"].get<std::string>());
    EXPECT_TRUE(find(scene, "Scenery/StartSet") && find(scene, "Scenery/FinishSet")) << w;
  }
  // The plan reader lists seven worlds, so at most one may repeat another's sky colour, and two
  // may repeat a ground texture in the check after it. Adding or dropping a world means looking at
  // both numbers again.
  EXPECT_GE(skies.size(), 6u) << "each world its own sky (the harbour's night shares nothing with its day)";
  EXPECT_GE(tracks.size(), 5u) << "the riding surfaces of the worlds";
}

}  // namespace
}  // namespace trackgen
