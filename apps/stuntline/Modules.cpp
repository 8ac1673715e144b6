// The list of what the game is built with: the platform modules, then the game's own
// modules (one folder each), and the drive commands.
#include "FrameBenchmark.hpp"
#include "Game.hpp"
#include "ads/AdsModule.hpp"
#include "bike/BikeModule.hpp"
#include "drive/BikeCommands.hpp"
#include "drive/DriveRunner.hpp"
#include "drive/InterfaceCommands.hpp"
#include "drive/MediaCommands.hpp"
#include "drive/NetCommands.hpp"
#include "multiplayer/MultiplayerModule.hpp"
#include "platform/audio/AudioModule.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkService.hpp"
#include "platform/physics/PhysicsModule.hpp"
#include "platform/render/RenderModule.hpp"
#include "platform/render/WindowRunner.hpp"
#include "platform/scene/LogMessage.hpp"
#include "platform/ui/UiModule.hpp"
#include "track/TrackModule.hpp"
#include "ui/MenuModule.hpp"

#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserLoop.hpp"
#include "platform/web/BrowserStorage.hpp"
#endif

namespace stuntline {

namespace {

// The room service: connection settings from content/net.json, --server over them.
void installNetwork(Game& game) {
  game.registry().add<net::NetworkIdentity>();
  auto settings = net::ConnectionSettings::read(game.options().content);
  if (game.options().server) {
    std::string error;
    if (!net::ConnectionSettings::applyServerOption(*game.options().server, settings, &error))
      throw std::runtime_error(error);
  }
  game.engine().addService(std::make_shared<net::NetworkService>(
      game.engine(), game.content(), &game.scenes(), std::move(settings), game.options().network));
}

}  // namespace

void installPlatform(Game& game) {
  game.registry().add<LogMessage>();
  addPhysicsComponents(game.registry());
  installPhysicsWorld(game.engine());
  installNetwork(game);
#ifdef __EMSCRIPTEN__
  // The stored preferences' file lasts only once the page has saved it to the browser's
  // storage (none to wait for when they live in memory: --prefs "").
  if (!(game.options().prefs && game.options().prefs->empty()))
    game.engine().addService(std::make_shared<LastingSaves>(std::make_unique<BrowserStorage>()));
#endif
  // Input first: the interface reads the frame's input snapshot in the same phase.
  installInterface(game.engine(), game.registry());
  installAudio(game.engine(), game.registry(), game.content(), game.options().headless);
  if (auto window = installRender(game.engine(), game.registry(), game.content(), game.options().headless)) {
    if (game.options().benchmarkFrames > 0) {
      window->setUnpaced(true);
      game.benchmark = std::make_shared<FrameBenchmark>(game.options().benchmarkFrames);
      game.windowFrame = [window, meter = game.benchmark](Game& g) {
        window->frame(g.engine());
        meter->frameDrawn(g.engine());
      };
    } else {
      game.windowFrame = [window](Game& g) { window->frame(g.engine()); };
    }
#ifdef __EMSCRIPTEN__
    game.windowLoop = [](Game& g) {
      runBrowserFrames([&g] { g.runFrame(); }, [&g] { return g.engine().quitRequested(); }, [] {});
      return 0;
    };
#else
    game.windowLoop = [](Game& g) {
      while (!g.engine().quitRequested()) g.runFrame();
      return 0;
    };
#endif
  }
}

std::vector<GameModule> gameModules() {
  return {adsModule(), menuModule(), trackModule(), bikeModule(), multiplayerModule()};
}

void installDriveCommands(DriveRunner& runner) {
  addInterfaceCommands(runner);
  addMediaCommands(runner);
  addBikeCommands(runner);
  addNetCommands(runner);
}

}  // namespace stuntline
