// Loads scenes by name or build index: synchronously at the end of the frame, or
// asynchronously (done at the end of the next frame). A load builds the new scene first,
// then frees every root object not marked to survive loads, then runs the new objects'
// creation hooks; a scene that fails to load leaves the current one as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AsyncOperation.hpp"
#include "core/Service.hpp"
#include "platform/scene/Content.hpp"

namespace stuntline {

class SceneManager : public Service {
 public:
  SceneManager(Engine& engine, Content& content, std::vector<std::string> buildList);
  // content/scenes/build.json: { "scenes": ["StartScene", ...] }, index = build index.
  static std::vector<std::string> readBuildList(const std::filesystem::path& contentRoot);

  const std::vector<std::string>& buildList() const { return buildList_; }
  void setBuildList(std::vector<std::string> list) { buildList_ = std::move(list); }
  // -1 when the scene is not in the build list.
  int buildIndexOf(std::string_view name) const;
  const std::string& currentName() const { return currentName_; }
  int currentBuildIndex() const { return currentIndex_; }
  // How many scenes have loaded so far: a level loaded again counts anew.
  std::uint64_t loadCount() const { return loadCount_; }
  // How many loads have been asked for (by load or loadAsync, known names only): a
  // level being left shows here from the frame it was asked, before the load itself.
  std::uint64_t loadRequestCount() const { return requestCount_; }

  // Loads at the end of this frame. Unknown names are logged and ignored.
  void load(std::string_view name);
  void load(int buildIndex);
  // Loads at the end of the next frame; the operation reports progress and done.
  std::shared_ptr<AsyncOperation> loadAsync(std::string_view name);
  std::shared_ptr<AsyncOperation> loadAsync(int buildIndex);
  // Loads now (tests, drive scripts). Throws SceneLoadError and keeps the current scene.
  void loadNow(std::string_view name);

  void quit() { engine_.requestQuit(); }
  // Content the game cannot go on without failed to load (the start scene's interface):
  // asks the game to quit and keeps the first reason; the game's frame runner ends the
  // run with it as an error.
  void fail(std::string why);
  const std::optional<std::string>& failure() const { return failure_; }
  Content& content() { return content_; }

  void endOfFrame(Engine&) override;

 private:
  struct Request {
    std::string name;
    std::shared_ptr<AsyncOperation> operation;  // null for a synchronous load
    std::uint64_t frame = 0;
  };
  bool checkName(std::string_view name);
  std::string nameOf(int buildIndex);

  Engine& engine_;
  Content& content_;
  std::vector<std::string> buildList_;
  std::vector<Request> requests_;
  std::string currentName_;
  int currentIndex_ = -1;
  std::uint64_t loadCount_ = 0;
  std::uint64_t requestCount_ = 0;
  std::optional<std::string> failure_;
};

}  // namespace stuntline
