// Expectations on the current bike (BikeController::instance):
//   expect bike-speed MIN [MAX]   the body's speed in m/s
//   expect bike-x MIN [MAX]       the body's x position (the track runs along +x)
//   expect bike-flag NAME true|false
//     NAME: accelerate, brake, left, right, leftORright, onGround, inAir, isControllable
// and waits on it (a picture taken in the air or at the finish, say):
//   until-bike-flag NAME true|false [S]   frames until the flag is so; fail after S s
//   until-bike-x MIN [S]                  frames until the body's x is MIN or more
// and where it is on the screen:
//   expect clear-of-bike OBJECT   the widget's rectangle does not overlap the bike and rider
//                                 as the level's camera shows them
// and where the parts of a crash went:
//   expect bodies-below-level N   N moving bodies in the world lie below the level's lowest
//                                 solid static collider (broken-off parts and the ragdoll
//                                 falling off the track, say)
#include "drive/BikeCommands.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <string_view>

#include "bike/BikeController.hpp"
#include "multiplayer/RiderNameTag.hpp"
#include "platform/input/InputService.hpp"
#include "platform/physics/Colliders.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Widget.hpp"

namespace stuntline {
namespace {

// The bike the expectations look at. expectationFailed throws, so the dereference below is reached
// only with a bike; a scene without one counts as a failed expectation, not as a script error.
BikeController& currentBike(DriveRunner& r, const DriveCommand& c) {
  BikeController* bike = BikeController::instance(r.engine());
  if (!bike) r.expectationFailed(c, "expected a bike in the scene, found none");
  return *bike;
}

// Four significant digits keep the failure messages short: 12.3456 reads 12.35.
std::string text(double v) {
  std::ostringstream out;
  out.precision(4);
  out << v;
  return out.str();
}

// Checks found against MIN and an optional MAX, both inclusive: with 5 and 10, a value of 10
// passes. Argument 0 is the word after "expect", so MIN is argument 1 and MAX argument 2. Without
// MAX, 1e30 stands in for no upper limit and the message leaves that half out.
void within(DriveRunner& r, const DriveCommand& c, const std::string& what, double found) {
  const double lo = r.number(c, 1);
  const double hi = c.args.size() > 2 ? r.number(c, 2) : 1e30;
  if (found < lo || found > hi)
    r.expectationFailed(c, "expected the bike's " + what + " to be at least " + c.args[1] +
                               (c.args.size() > 2 ? " and at most " + c.args[2] : std::string()) +
                               ", found " + text(found));
}

// The value a flag command asks for (its last argument).
bool wantedFlag(DriveRunner& r, const DriveCommand& c) {
  const std::string& want = c.args[2];
  if (want != "true" && want != "false")
    r.scriptError(c, "expected true or false, found " + quotedWord(want));
  return want == "true";
}

constexpr std::array<std::string_view, 8> kFlags = {"accelerate",  "brake",    "left",  "right",
                                                    "leftORright", "onGround", "inAir", "isControllable"};

void checkFlagName(DriveRunner& r, const DriveCommand& c) {
  if (std::find(kFlags.begin(), kFlags.end(), c.args[1]) == kFlags.end())
    r.scriptError(c, "no bike flag named " + quotedWord(c.args[1]));
}

// The bike's flag named by the command's second argument.
bool flag(DriveRunner& r, const DriveCommand& c, const BikeController& b) {
  const std::string& name = c.args[1];
  if (name == "accelerate") return b.input.accelerate;
  if (name == "brake") return b.input.brake;
  if (name == "left") return b.input.left;
  if (name == "right") return b.input.right;
  if (name == "leftORright") return b.input.leftORright;
  if (name == "onGround") return b.ride.onGround;
  if (name == "inAir") return b.ride.inAir;
  if (name == "isControllable") return b.isControllable;
  r.scriptError(c, "no bike flag named " + quotedWord(name));
}

std::string text(const ScreenRect& r) {
  return "(" + text(r.min.x) + ", " + text(r.min.y) + ") to (" + text(r.max.x) + ", " + text(r.max.y) + ")";
}

// The screen rectangle around the bike and its rider as the level's camera shows them: the
// corners of the world box of every collider of the bike in the world (the frame, forks,
// wheels and the rider's body), in pixels from the bottom-left.
ScreenRect bikeOnScreen(DriveRunner& r, const DriveCommand& c, const BikeController& bike) {
  const auto cameraObject = r.engine().findByTag("MainCamera");
  const auto camera = cameraObject ? cameraObject->getComponent<Camera>() : Handle<Camera>{};
  if (!camera) r.scriptError(c, "the scene has no camera tagged MainCamera");
  const auto* input = r.engine().service<InputService>();
  if (!input) r.scriptError(c, "this game has no input service");
  const Vec2 screen(static_cast<float>(input->screenWidth()), static_cast<float>(input->screenHeight()));
  std::optional<ScreenRect> around;
  for (const auto& collider : bike.object().getComponentsInChildren<Collider>()) {
    if (!collider->inWorld()) continue;
    const Bounds b = collider->bounds();
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 p{corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                   corner & 4 ? b.max.z : b.min.z};
      const auto at = screenPointOf(camera->view(), screen, p);
      if (!at) continue;
      if (!around) around = ScreenRect{*at, *at};
      around->min = glm::min(around->min, *at);
      around->max = glm::max(around->max, *at);
    }
  }
  if (!around) r.expectationFailed(c, "expected the bike in front of the camera, found none of it");
  return *around;
}

// The moving bodies in the world (not kinematic) whose object lies below `floor`, by path.
std::vector<std::string> bodiesBelow(Engine& engine, float floor) {
  std::vector<std::string> found;
  for (const auto& root : engine.roots())
    for (const auto& body : root->getComponentsInChildren<RigidBody>())
      if (body->inWorld() && !body->isKinematic() && body->transform().position().y < floor)
        found.push_back(body->object().path() + " at y " + text(body->transform().position().y));
  return found;
}

}  // namespace

void addBikeCommands(DriveRunner& runner) {
  runner.addCommand("expect bike-speed",
                    {2, 3, "expect bike-speed MIN [MAX]", [](DriveRunner& r, const DriveCommand& c) {
                       within(r, c, "speed", glm::length(currentBike(r, c).body->velocity()));
                     }});
  runner.addCommand("expect bike-x",
                    {2, 3, "expect bike-x MIN [MAX]", [](DriveRunner& r, const DriveCommand& c) {
                       within(r, c, "x position", currentBike(r, c).body->transform().position().x);
                     }});
  runner.addCommand("expect bike-flag",
                    {3, 3, "expect bike-flag NAME true|false", [](DriveRunner& r, const DriveCommand& c) {
                       const bool want = wantedFlag(r, c);
                       const bool found = flag(r, c, currentBike(r, c));
                       if (found != want)
                         r.expectationFailed(c, "expected the bike's " + c.args[1] + " to be " + c.args[2] +
                                                    ", found " + (found ? "true" : "false"));
                     }});
  runner.addCommand("expect clear-of-bike",
                    {2, 2, "expect clear-of-bike OBJECT", [](DriveRunner& r, const DriveCommand& c) {
                       SceneObject& o = r.object(c, c.args[1]);
                       const auto widget = o.getComponent<Widget>();
                       if (!widget) r.scriptError(c, "'" + o.path() + "' is not an interface widget");
                       const ScreenRect bike = bikeOnScreen(r, c, currentBike(r, c));
                       const ScreenRect w = widget->screenRect();
                       const bool overlaps = w.min.x < bike.max.x && bike.min.x < w.max.x &&
                                             w.min.y < bike.max.y && bike.min.y < w.max.y;
                       if (overlaps)
                         r.expectationFailed(c, "expected '" + o.path() +
                                                    "' clear of the bike, but it covers " + text(w) +
                                                    " and the bike " + text(bike));
                     }});
  runner.addCommand("expect bodies-below-level",
                    {2, 2, "expect bodies-below-level N", [](DriveRunner& r, const DriveCommand& c) {
                       const long want = r.integer(c, 1);
                       const auto* world = r.engine().service<PhysicsWorld>();
                       const auto level = world ? world->staticBounds() : std::nullopt;
                       if (!level)
                         r.scriptError(c, "the scene has no solid static colliders to measure the level by");
                       const auto below = bodiesBelow(r.engine(), level->min.y);
                       if (static_cast<long>(below.size()) == want) return;
                       std::string list;
                       for (const auto& b : below) list += (list.empty() ? "" : ", ") + b;
                       r.expectationFailed(
                           c, "expected " + c.args[1] + " bodies below the level's lowest point (y " +
                                  text(level->min.y) + "), found " + std::to_string(below.size()) +
                                  (list.empty() ? "" : ": " + list));
                     }});
  runner.addCommand(
      "until-bike-flag",
      {2, 3, "until-bike-flag NAME true|false [S]", [](DriveRunner& r, const DriveCommand& c) {
         // The flag's name and value as "expect bike-flag" reads them.
         const DriveCommand asExpect{c.line, "expect bike-flag", {"bike-flag", c.args[0], c.args[1]}};
         const bool want = wantedFlag(r, asExpect);
         checkFlagName(r, asExpect);
         r.runUntil(
             c,
             [&] {
               BikeController* bike = BikeController::instance(r.engine());
               return bike && flag(r, asExpect, *bike) == want;
             },
             c.args.size() > 2 ? r.number(c, 2) : 10, "the bike's " + c.args[0] + " to be " + c.args[1]);
       }});
  runner.addCommand("until-bike-x", {1, 2, "until-bike-x MIN [S]", [](DriveRunner& r, const DriveCommand& c) {
                                       const double least = r.number(c, 0);
                                       r.runUntil(
                                           c,
                                           [&] {
                                             BikeController* bike = BikeController::instance(r.engine());
                                             return bike && bike->body->transform().position().x >= least;
                                           },
                                           c.args.size() > 1 ? r.number(c, 1) : 10,
                                           "the bike's x position to reach " + c.args[0]);
                                     }});
}

}  // namespace stuntline
