#include "Game.hpp"

#include <fstream>
#include <iostream>
#include <string_view>
#include <thread>

#include "Records.hpp"
#include "platform/net/NetworkService.hpp"
#include "platform/prefs/MemoryPreferenceStore.hpp"
#include "platform/prefs/PreferenceRetryService.hpp"
#include "platform/prefs/SqlitePreferenceStore.hpp"

#ifndef STUNTLINE_CONTENT_DIR
// Used when the build names no folder; being relative, it is looked up from the working directory.
#define STUNTLINE_CONTENT_DIR "content"
#endif
#ifndef STUNTLINE_GENERATED_CONTENT_DIR
// Empty means the build has no generated content, and options.generated is then left unset.
#define STUNTLINE_GENERATED_CONTENT_DIR ""
#endif

namespace stuntline {

namespace {
// Fills in the built-in content folder and the build's generated content. The build
// generates its files from the built-in content folder, so they come with that folder
// (named or by default) and with no other unless `generated` names them.
void useBuiltInFolders(GameOptions& options) {
  namespace fs = std::filesystem;
  const fs::path builtIn = STUNTLINE_CONTENT_DIR;
  std::error_code ec;
  // Compares the folders themselves, so another spelling of the built-in path still counts. With
  // ec given, a folder that does not exist yields false instead of an exception.
  const bool isBuiltIn = options.content.empty() || fs::equivalent(options.content, builtIn, ec);
  if (options.content.empty()) options.content = builtIn;
  if (!options.generated && isBuiltIn && !std::string_view(STUNTLINE_GENERATED_CONTENT_DIR).empty())
    options.generated = STUNTLINE_GENERATED_CONTENT_DIR;
}
}  // namespace

Game::Game(GameOptions options, std::vector<GameModule> extraModules) : options_(std::move(options)) {
  useBuiltInFolders(options_);
  if (options_.logFile) {
    auto out = std::make_shared<std::ofstream>(*options_.logFile, std::ios::app);
    if (!*out) throw std::runtime_error("cannot write the log file " + options_.logFile->string());
    engine_.log().addSink([out](std::string_view line) { *out << line << '\n' << std::flush; });
  } else if (options_.logToStderr) {
    engine_.log().addSink([](std::string_view line) { std::cerr << line << '\n'; });
  }
  if (options_.seed) engine_.random().seed(*options_.seed);
  if (options_.prefs && options_.prefs->empty()) {
    engine_.log().write(
        "stored preferences: no file given (--prefs \"\"), so nothing is kept this run; preferences live in "
        "memory only");
    engine_.setPreferences(std::make_shared<MemoryPreferenceStore>());
  } else {
    auto store = std::make_shared<SqlitePreferenceStore>(
        options_.prefs ? *options_.prefs : SqlitePreferenceStore::defaultPath(),
        [this](const std::string& line) { engine_.log().write(line); });
    engine_.setPreferences(store);
    engine_.addService(std::make_shared<PreferenceRetryService>(store));
  }
  std::vector<std::filesystem::path> generated;
  if (options_.generated) generated.push_back(*options_.generated);
  content_ =
      std::make_unique<Content>(engine_, registry_, ContentFolders(options_.content, std::move(generated)));
  scenes_ = std::make_shared<SceneManager>(engine_, *content_, std::vector<std::string>{});
  installPlatform(*this);
  ModuleContext context{engine_, registry_, *content_, options_};
  for (const auto& module : gameModules()) module.install(context);
  for (const auto& module : extraModules) module.install(context);
  installRides(*this);
  installRecords(*this);
  // The scene manager runs last at the end of a frame, after every other service.
  engine_.addService(scenes_);
}

Game::~Game() = default;

void Game::boot() {
  // What the first scene's creation writes (a first start's defaults and records) is
  // stored in one transaction.
  const PreferenceStore::Batch batch(engine_.preferences());
  content_->loadLayers();
  scenes_->setBuildList(SceneManager::readBuildList(options_.content));
  scenes_->loadNow(scenes_->buildList().empty() ? std::string("StartScene") : scenes_->buildList().front());
}

bool Game::headlessRunsInRealTime() {
  // The records service answers in real time too.
  if (options_.server || options_.records) return true;
  auto* net = engine_.service<net::NetworkService>();
  return net && !net->offlineMode() && (net->connected() || net->connecting());
}

void Game::paceHeadless() {
  using Clock = std::chrono::steady_clock;
  if (!headlessRunsInRealTime()) {
    nextFrame_.reset();
    return;
  }
  net::TimeSource& clock = options_.network.clock ? *options_.network.clock : *net::realTime();
  const auto now = clock.now();
  const auto frame = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(engine_.time().targetFrameSeconds()));
  // A run that fell far behind (a slow frame, a scene load) starts afresh from now
  // rather than running frames back to back to catch up.
  if (!nextFrame_ || now - *nextFrame_ > std::chrono::milliseconds(250)) nextFrame_ = now;
  *nextFrame_ += frame;
  clock.waitUntil(*nextFrame_);
}

}  // namespace stuntline
