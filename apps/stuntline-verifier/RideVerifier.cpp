// Judging a submitted ride by playing it again (see RideVerifier.hpp).
#include "RideVerifier.hpp"

#include "LevelVersion.hpp"
#include "Rides.hpp"
#include "replay/RideDirector.hpp"
#include "replay/RideHash.hpp"
#include "storage/LevelBests.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

// Frames a replay may take beyond its own before it counts as stuck: its level's loading.
constexpr std::size_t kLoadingFrames = 2000;

// Pairs with the accepting verdict at the end of verify: false with the reason here, true with a
// summary there.
Verdict refused(std::string why) { return {false, std::move(why)}; }

}  // namespace

// The options are kept because startGame needs them again whenever a stuck game is replaced.
RideVerifier::RideVerifier(const GameOptions& base) : options_(playbackGameOptions(base)) { startGame(); }

RideVerifier::~RideVerifier() = default;

void RideVerifier::startGame() {
  // The old game is destroyed first; assigning the new one directly would have both alive while it
  // is built.
  game_.reset();
  game_ = std::make_unique<Game>(options_);
  game_->boot();
  // Runs frames until the menu exists, ten at most; play copes if it still does not.
  for (int i = 0; i < 10 && !UIManager1::statics(game_->engine()).instance; ++i) game_->runFrame();
}

// Plays a ride in the game that is already running, which serves one ride after another. An empty
// result means the ride never finished, and the game has then been replaced.
std::optional<RideVerifier::Played> RideVerifier::play(Ride ride) {
  RideDirector* director = rideDirector(game_->engine());
  if (!director) throw std::runtime_error("the verifier's game has no ride keeper");
  // Counted now because the ride is moved away on the next line.
  const std::size_t frames = ride.frames.size();
  director->play(std::move(ride));
  // A ride of 3000 frames gets at most 5000 before it is given up as stuck, and the loop ends
  // early once there is a result.
  for (std::size_t i = 0; i < frames + kLoadingFrames && !director->replayResult(); ++i) game_->runFrame();
  const auto result = director->replayResult();
  if (!result) {
    startGame();  // whatever held it up goes with this game
    return std::nullopt;
  }
  // Without a menu there is no clock to read, and -1 stands for that.
  UIManager1* menu = UIManager1::statics(game_->engine()).instance.tryGet();
  return Played{*result, menu ? menu->runClock().milliseconds() : -1};
}

// Builds a claim from what the replay produced, not from the score and hash stored in the file. It
// does not ask for a win; the ending is recorded as it came.
std::optional<net::RecordClaim> RideVerifier::measure(const std::string& rideBytes, std::string* why) {
  Ride ride;
  try {
    ride = decodeRide(rideBytes, "the ride file");
  } catch (const RideFileError& e) {
    if (why) *why = e.what();
    return std::nullopt;
  }
  net::RecordClaim claim;
  claim.level = ride.level;
  claim.version = levelVersion(game_->content(), ride.level).value_or("");
  claim.ride = rideBytes;
  const auto played = play(std::move(ride));
  if (!played) {
    if (why) *why = "the ride did not play to its end";
    return std::nullopt;
  }
  claim.end = static_cast<std::uint8_t>(played->result.end);
  claim.score = played->result.score;
  claim.timeMs = played->timeMs;
  claim.hash = hashText(played->result.hash);
  return claim;
}

// The checks that need only the file and the claim come first, so a mismatch there costs no
// replay. The replay's own ending, score, time and final state are then compared in turn, and the
// first difference gives the reason.
Verdict RideVerifier::verify(const net::RecordClaim& claim) {
  Ride ride;
  try {
    ride = decodeRide(claim.ride, "the ride file");
  } catch (const RideFileError& e) {
    return refused(std::string("the ride file is damaged: ") + e.what());
  }
  if (ride.level != claim.level)
    return refused("the ride is of " + ride.level + ", not of " + claim.level + " as claimed");
  if (game_->scenes().buildIndexOf(ride.level) < 0)
    return refused(ride.level + " is not one of the game's levels");
  const auto version = levelVersion(game_->content(), ride.level);
  if (!version || *version != claim.version)
    return refused("the ride is of another version of " + ride.level + " than the one records are kept for");
  if (ride.end != RideEnd::Win) return refused("the ride does not end in a win");
  if (ride.score != claim.score)
    return refused("the ride file says it scores " + std::to_string(ride.score) + ", not the claimed " +
                   std::to_string(claim.score));
  if (hashText(ride.finalHash) != claim.hash)
    return refused("the ride file ends in another state than claimed");

  // Saved because play takes the ride over, and the last comparison needs the hash from the file.
  const std::uint64_t finalHash = ride.finalHash;
  const auto played = play(std::move(ride));
  if (!played) return refused("the ride did not play to its end");
  const ReplayResult* result = &played->result;
  const int timeMs = played->timeMs;
  if (result->end != RideEnd::Win)
    return refused(std::string("the ride does not end as claimed: played again, it ") +
                   (result->end == RideEnd::Loss ? "ends in a crash" : "stops short of the finish"));
  if (result->score != claim.score)
    return refused("played again, the ride scores " + std::to_string(result->score) + ", not the claimed " +
                   std::to_string(claim.score));
  if (timeMs != claim.timeMs)
    return refused("played again, the ride takes " + runTimeText(timeMs) + ", not the claimed " +
                   runTimeText(claim.timeMs));
  // Catches a ride whose ending, score and time all agree but whose final state does not.
  if (result->hash != finalHash)
    return refused(
        "played again, the ride ends in another state than its file says: its frames were changed");
  return {true, "verified: score " + std::to_string(claim.score) + " in " + runTimeText(claim.timeMs)};
}

}  // namespace stuntline
