/*
 * Queues scene loads during a frame and carries out at most one of them when the frame ends. Both
 * kinds of request check the name against the build list, then wait in one queue stamped with the
 * frame count. The end-of-frame step picks the request to honour and hands it to the immediate
 * load, which can also be called directly. That load throws on failure, while the queued path logs
 * the error and marks the operation.
 */
#include "platform/scene/SceneManager.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/scene/JsonText.hpp"

namespace stuntline {

SceneManager::SceneManager(Engine& engine, Content& content, std::vector<std::string> buildList)
    : engine_(engine), content_(content), buildList_(std::move(buildList)) {}

std::vector<std::string> SceneManager::readBuildList(const std::filesystem::path& contentRoot) {
  const auto file = contentRoot / "scenes" / "build.json";
  nlohmann::json doc;
  try {
    doc = readJsonFile(file, "content/scenes/build.json");
  } catch (const JsonTextError& e) {
    throw SceneLoadError(e.what());
  }
  // The order of the tests matters: doc is not const, so indexing an object without "scenes" would
  // add a null entry to it.
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    throw SceneLoadError("content/scenes/build.json: expected { \"scenes\": [names] }");
  std::vector<std::string> out;
  for (const auto& s : doc["scenes"]) {
    if (!s.is_string()) throw SceneLoadError("content/scenes/build.json: scene names must be strings");
    out.push_back(s.get<std::string>());
  }
  return out;
}

int SceneManager::buildIndexOf(std::string_view name) const {
  auto it = std::find(buildList_.begin(), buildList_.end(), name);
  return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

bool SceneManager::checkName(std::string_view name) {
  if (buildIndexOf(name) >= 0) return true;
  engine_.log().write("scene load: '" + std::string(name) + "' is not in the build list");
  return false;
}

std::string SceneManager::nameOf(int buildIndex) {
  if (buildIndex >= 0 && buildIndex < static_cast<int>(buildList_.size()))
    return buildList_[static_cast<std::size_t>(buildIndex)];
  engine_.log().write("scene load: no scene at build index " + std::to_string(buildIndex));
  return {};
}

void SceneManager::load(std::string_view name) {
  if (!checkName(name)) return;
  requests_.push_back({std::string(name), nullptr, engine_.time().frameCount()});
  ++requestCount_;
}

void SceneManager::load(int buildIndex) {
  if (auto name = nameOf(buildIndex); !name.empty()) load(name);
}

std::shared_ptr<AsyncOperation> SceneManager::loadAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!checkName(name)) {
    // Nothing is queued for an unknown name, so the operation is finished from the start and a
    // caller waiting on done does not hang.
    op->failed = op->done = true;
    return op;
  }
  requests_.push_back({std::string(name), op, engine_.time().frameCount()});
  ++requestCount_;
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::loadAsync(int buildIndex) {
  auto name = nameOf(buildIndex);
  if (name.empty()) {
    auto op = std::make_shared<AsyncOperation>();
    op->failed = op->done = true;
    return op;
  }
  return loadAsync(name);
}

void SceneManager::loadNow(std::string_view name) {
  if (buildIndexOf(name) < 0)
    throw SceneLoadError("scene '" + std::string(name) + "' is not in the build list");
  // Clears destroys already pending, so that the list below holds only roots still standing.
  engine_.flushDestroys();
  // Roots that stand before the load, apart from survivors, go once the new scene is built.
  std::vector<Handle<SceneObject>> old;
  for (const auto& r : engine_.roots())
    if (!r->survivesLoads()) old.push_back(r->handle());
  {
    // The batch holds creation hooks back until this scope closes; by then the old roots are gone
    // and the name, index and count describe the new scene.
    Engine::CreationBatch batch(engine_);
    content_.buildScene(name);  // throws, leaving the current scene untouched
    // Handles are kept instead of pointers, and one that has become empty since the list was made
    // is skipped.
    for (auto& h : old)
      if (!h.empty()) engine_.destroy(*h);
    engine_.flushDestroys();
    currentName_ = std::string(name);
    currentIndex_ = buildIndexOf(name);
    ++loadCount_;
  }  // creation hooks of the new scene run here
  engine_.log().write("scene loaded: " + currentName_);
}

void SceneManager::fail(std::string why) {
  // Later calls keep the first reason but still ask to quit.
  if (!failure_) failure_ = std::move(why);
  engine_.requestQuit();
}

void SceneManager::endOfFrame(Engine&) {
  if (requests_.empty()) return;
  const std::uint64_t frame = engine_.time().frameCount();
  // A synchronous request loads this frame; an asynchronous one the frame after it was
  // made. When several are due, the last one made wins, as a player would expect.
  std::vector<Request> due;
  std::vector<Request> later;
  for (auto& r : requests_) {
    // An asynchronous request stamped 10 waits while the count is 10 and is due at 11; a
    // synchronous one is due at once.
    const bool ready = !r.operation || frame > r.frame;
    (ready ? due : later).push_back(std::move(r));
    // r has been moved from by now, so the operation is reached through its new place.
    if (!ready && later.back().operation) later.back().operation->progress = 0.9f;
  }
  // Settled before the load runs: a creation hook that calls load adds to this queue, and its
  // request waits for the next call.
  requests_ = std::move(later);
  if (due.empty()) return;
  Request& chosen = due.back();
  try {
    loadNow(chosen.name);
    if (chosen.operation) chosen.operation->progress = 1.0f;
  } catch (const SceneLoadError& e) {
    engine_.log().write(std::string("scene load failed: ") + e.what());
    if (chosen.operation) chosen.operation->failed = true;
  }
  // Requests that lost to the chosen one are finished too, without being marked failed, so done
  // alone does not mean that their scene was loaded.
  for (auto& r : due)
    if (r.operation) r.operation->done = true;
}

}  // namespace stuntline
