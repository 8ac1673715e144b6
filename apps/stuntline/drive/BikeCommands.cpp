// Expectations on the current bike (BikeController::instance):
//   expect bike-speed MIN [MAX]   the body's speed in m/s
//   expect bike-x MIN [MAX]       the body's x position (the track runs along +x)
//   expect bike-flag NAME true|false
//     NAME: accelerate, brake, left, right, leftORright, onGround, inAir, isControllable
#include "drive/BikeCommands.hpp"

#include <sstream>

#include "bike/BikeController.hpp"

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

}  // namespace

void addBikeCommands(DriveRunner& runner) {
  runner.addCommand("expect bike-speed",
                    {2, 3, "expect bike-speed MIN [MAX]", [](DriveRunner& r, const DriveCommand& c) {
                       // The length of the velocity has no sign, so riding backwards or falling
                       // counts as speed too.
                       within(r, c, "speed", glm::length(currentBike(r, c).body->velocity()));
                     }});
  runner.addCommand("expect bike-x",
                    {2, 3, "expect bike-x MIN [MAX]", [](DriveRunner& r, const DriveCommand& c) {
                       // The world position of the body, the same object whose velocity gives the
                       // speed.
                       within(r, c, "x position", currentBike(r, c).body->transform().position().x);
                     }});
  runner.addCommand("expect bike-flag",
                    {3, 3, "expect bike-flag NAME true|false", [](DriveRunner& r, const DriveCommand& c) {
                       // The wanted value is checked before the bike is looked up, so a misspelt
                       // true or false is a script error even in a scene without a bike. An
                       // unknown flag name is noticed only once a bike is there.
                       const std::string& name = c.args[1];
                       const std::string& want = c.args[2];
                       if (want != "true" && want != "false")
                         r.scriptError(c, "expected true or false, found " + quotedWord(want));
                       const BikeController& b = currentBike(r, c);
                       // Control flags come from the bike's input and the ground flags from its
                       // ride state. onGround and inAir are read separately, so neither is worked
                       // out from the other. The last else throws, so found is always a real
                       // reading afterwards.
                       bool found = false;
                       if (name == "accelerate")
                         found = b.input.accelerate;
                       else if (name == "brake")
                         found = b.input.brake;
                       else if (name == "left")
                         found = b.input.left;
                       else if (name == "right")
                         found = b.input.right;
                       else if (name == "leftORright")
                         found = b.input.leftORright;
                       else if (name == "onGround")
                         found = b.ride.onGround;
                       else if (name == "inAir")
                         found = b.ride.inAir;
                       else if (name == "isControllable")
                         found = b.isControllable;
                       else
                         r.scriptError(c, "no bike flag named " + quotedWord(name));
                       // Compares two booleans: a flag that is true when "false" was wanted gives
                       // true != false and fails.
                       if (found != (want == "true"))
                         r.expectationFailed(c, "expected the bike's " + name + " to be " + want +
                                                    ", found " + (found ? "true" : "false"));
                     }});
}

}  // namespace stuntline
