// The ride keeper of the game and the command-line replays (see Rides.hpp). A ghost is a
// second game, headless and with preferences in memory only, playing the best run.
#include "Rides.hpp"

#include <chrono>
#include <cstdio>

#include "bike/BikeController.hpp"
#include "platform/prefs/SqlitePreferenceStore.hpp"
#include "platform/scene/SceneManager.hpp"
#include "replay/RideDirector.hpp"
#include "replay/RideHash.hpp"
#include "run/LevelRun.hpp"

namespace stuntline {
namespace {

// Frames a ghost may run in one step of the player's game (its level loading included).
constexpr int kGhostFramesPerStep = 400;

// Runs the start scene's first frames, in which the menu is built: a ride is played
// through the pages that show the run (the menu controller's, its end pages).
void waitForMenu(Game& game) {
  for (int i = 0; i < 10 && !LevelRun::of(game.engine()).shown() && !game.engine().quitRequested(); ++i)
    game.runFrame();
}

class GhostGame : public GhostRide {
 public:
  GhostGame(const GameOptions& player, const Ride& ride) {
    game_ = std::make_unique<Game>(playbackGameOptions(player));
    game_->boot();
    director_ = rideDirector(game_->engine());
    if (!director_) throw std::runtime_error("the ghost's game has no ride keeper");
    waitForMenu(*game_);
    director_->play(ride);
  }
  void advanceTo(double seconds) override {
    for (int i = 0; i < kGhostFramesPerStep && !director_->replayResult(); ++i) {
      // watching(): the ride's level has loaded and its frames are playing.
      if (director_->watching() && director_->playedSeconds() >= seconds) return;
      game_->runFrame();
    }
  }
  std::optional<BikePose> pose() override {
    return director_->watching() ? bikePoseOf(game_->engine()) : std::nullopt;
  }

 private:
  std::unique_ptr<Game> game_;
  RideDirector* director_ = nullptr;
};

}  // namespace

GameOptions playbackGameOptions(const GameOptions& base) {
  GameOptions options;
  options.headless = true;
  options.content = base.content;
  options.generated = base.generated;
  options.prefs = std::filesystem::path();  // in memory
  options.logToStderr = false;
  options.ghosts = false;
  return options;
}

void installRides(Game& game) {
  const GameOptions& options = game.options();
  RideSettings settings;
  settings.recordTo = options.record;
  if (!options.prefs || !options.prefs->empty())
    settings.bestRides =
        BestRides::besidePreferences(options.prefs ? *options.prefs : SqlitePreferenceStore::defaultPath());
  if (options.ghosts)
    settings.ghost = [&options](const Ride& ride) -> std::unique_ptr<GhostRide> {
      return std::make_unique<GhostGame>(options, ride);
    };
  installRideDirector(game.engine(), std::move(settings));
}

void checkRideLevel(Game& game, const Ride& ride, const std::filesystem::path& file) {
  if (game.scenes().buildIndexOf(ride.level) < 0)
    throw RideFileError(file.string() + ": a ride of '" + ride.level +
                        "', which is not one of this game's levels");
}

void startReplay(Game& game, Ride ride) {
  waitForMenu(game);
  if (RideDirector* director = rideDirector(game.engine())) director->play(std::move(ride));
}

int replayHeadless(Game& game, Ride ride, bool benchmark, std::ostream& out) {
  RideDirector* director = rideDirector(game.engine());
  if (!director) throw std::runtime_error("this game has no ride keeper");
  const std::string level = ride.level;
  const std::size_t frames = ride.frames.size();
  const double rideSeconds = ride.seconds();
  waitForMenu(game);
  director->play(std::move(ride));
  // The level loads at the end of this frame; the ride's first frame runs in the next.
  while (!director->watching() && !director->replayResult() && !game.engine().quitRequested())
    game.runFrame();
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::size_t timed = 0;
  for (; !director->replayResult() && !game.engine().quitRequested(); ++timed) game.runFrame();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  // The timed frames: all but the first, which ran with the load.
  const double timedSeconds =
      frames ? rideSeconds * static_cast<double>(timed) / static_cast<double>(frames) : 0;
  const auto& result = director->replayResult();
  if (!result) {
    out << "stuntline: the replay of " << level << " stopped before its end\n";
    return 1;
  }
  if (benchmark) {
    char line[512];
    std::snprintf(
        line, sizeof line,
        "{\"level\":\"%s\",\"end\":\"%s\",\"score\":%d,\"hash\":\"%s\",\"asRecorded\":%s,\"frames\":%zu,"
        "\"rideSeconds\":%.3f,\"wallSeconds\":%.4f,\"speedUp\":%.1f,\"msPerFrame\":%.4f}",
        level.c_str(), rideEndName(result->end), result->score, hashText(result->hash).c_str(),
        result->asRecorded ? "true" : "false", frames, rideSeconds, wall,
        wall > 0 ? timedSeconds / wall : 0.0, timed ? 1000.0 * wall / static_cast<double>(timed) : 0.0);
    out << line << '\n';
  } else {
    out << "replay: " << level << (result->asRecorded ? " ended as recorded: " : " did not end as recorded: ")
        << rideEndName(result->end) << ", score " << result->score << '\n';
  }
  return result->asRecorded ? 0 : 1;
}

}  // namespace stuntline
