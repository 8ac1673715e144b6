// Whether another rider's reported finish can have been ridden. A finish time comes from
// the rider's own game, so a game could report any time it likes; before it is ranked it
// must lie no earlier than the race's start plus the shortest time the track can be ridden
// in, and must reach this game no earlier than that either (a report cannot come before
// the finish it reports). The rider's bike, as its state stream shows it here, must also
// come near the finish gate.
#pragma once

#include <optional>
#include <string>

namespace stuntline::race {

// The fastest a race bike can go, in m/s. The rear wheel's spin is capped at 60 rad/s on a
// 0.33 m wheel, so the engine drives the bike at no more than 19.8 m/s; the race tracks'
// ramps and slopes are at most a few metres high, and falling 10 m adds no more than 14
// m/s to that. Twice the driven speed stays above anything a ride reaches.
constexpr float kTopSpeed = 40;
// How far two games' room clocks may differ, in seconds: each follows the server's clock
// to within a round trip.
constexpr double kClockSkew = 1;
// How near the finish gate's centre (6 m high, the track's width across) a rider's bike
// must come on this game's screen for his finish to count, in metres: the gate's half
// diagonal with room for a copy that trails its owner by a few frames.
constexpr float kNearFinish = 12;
// How long, in seconds of room time, a finish waits here for the rider's bike to reach
// the gate: its state stream may come in later than the report of the finish.
constexpr double kNearWait = 5;

// The shortest time in which a track whose finish lies `straightDistance` metres from
// the nearest start can be ridden: no ride is shorter than the straight line.
double shortestRide(float straightDistance);

struct FinishReport {
  bool started = false;     // this game knows the race's start (the countdown has come)
  double start = 0;         // room time of the start
  double shortestRide = 0;  // seconds, from shortestRide()
  double claimed = 0;       // the room time the rider's game reports for his finish
  double arrived = 0;       // this game's room clock when the report came
};

// Why the reported finish cannot have been ridden; none when it can.
std::optional<std::string> tooEarly(const FinishReport& report);

}  // namespace stuntline::race
