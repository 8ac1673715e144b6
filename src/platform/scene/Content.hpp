// Scene and object-template files under the content folders (ContentFolders: the content
// folder, then the build's generated files):
//   content/scenes/NAME.json      { "objects": [ OBJECT, ... ] }
//   content/templates/NAME.json   { "object": OBJECT }
// where OBJECT is
//   { "name": "Play", "tag": "...", "layer": "Motorcycle", "active": true,
//     "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//     "components": [ { "type": "Button", "enabled": true, FIELD: VALUE, ... } ],
//     "children": [ OBJECT, ... ] }
// or an instance of a template: { "template": "Bike", "name": ..., "position": ..., ... }.
// References name an object of the same file by its path of names ("Bike/Body"); a
// component reference takes the first component of the field's type on that object.
// A handler binding names an object of the same file, a component type on it and one of
// that type's handlers: { "object": "MainParent", "type": "Menu", "handler": "OnPlay" }
// (or a list of such calls, run in order).
// Loading checks everything and stops at the first fault with one message naming the
// file, the object path and the field; nothing of a failed load stays in the world. After
// the references are resolved, each component type that offers `validate()` (see
// FieldFault in core/Fields.hpp) checks its values, so a bad value stops the load too.
// Every number must fit what it fills (an int, a float); positions and rotations lie
// within ±1e6 and scales above 0; objects nest at most 64 deep; the files a scene names
// (templates, textures, sounds) lie inside the folder they are found in, links followed.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Engine.hpp"
#include "platform/scene/ComponentRegistry.hpp"
#include "platform/scene/ContentFolders.hpp"

namespace stuntline {

class SceneLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Content {
 public:
  Content(Engine& engine, const ComponentRegistry& registry, ContentFolders folders);
  ~Content();

  // The content folder: the build list, the layer table and the settings files live here.
  const std::filesystem::path& root() const { return folders_.content(); }
  // Where scenes, templates and the files they name are looked up.
  const ContentFolders& folders() const { return folders_; }
  std::filesystem::path scenePath(std::string_view name) const;
  std::filesystem::path templatePath(std::string_view name) const;
  bool hasTemplate(std::string_view name) const;
  bool hasScene(std::string_view name) const;

  // Builds the objects of a scene file (their creation hooks run when the outermost
  // creation batch ends). Throws SceneLoadError; on failure nothing stays.
  std::vector<Handle<SceneObject>> buildScene(std::string_view name);
  // A renamed copy of a template, creation hooks run before this returns. Throws
  // SceneLoadError.
  Handle<SceneObject> instantiate(std::string_view templateName, SceneObject* parent = nullptr,
                                  std::optional<std::string> name = std::nullopt);

  // Platform modules register how to check a kind of asset file (by extension, such as
  // ".wav" or ".png"); the loader runs the check on every asset a field names, once per
  // file. A check throws std::exception saying what is wrong.
  using AssetCheck = std::function<void(const std::filesystem::path&)>;
  void addAssetCheck(std::string extension, AssetCheck check) {
    assetChecks_[std::move(extension)] = std::move(check);
  }
  // Empty when the file passes its extension's check (or there is none), else the reason.
  std::string checkAsset(const std::filesystem::path& file) const;

  // Reads the layer table (content/layers.json: { "layers": { "8": "Motorcycle" } }).
  void loadLayers();

 private:
  struct Builder;
  struct Parsed;
  // While one lives, the asset names met are looked up once each (see assetFaults_).
  class LoadPass;
  const Parsed& parsed(const std::filesystem::path& file) const;
  // Empty when `relative` names an asset file that the content folders hold and that passes
  // its check; else what is wrong with it.
  const std::string& assetFault(const std::string& relative);
  // `depth` counts the templates around this one, `level` the ancestors of its object.
  SceneObject* buildTemplate(std::string_view name, SceneObject* parent, int depth, int level);

  Engine& engine_;
  const ComponentRegistry& registry_;
  ContentFolders folders_;
  mutable std::map<std::string, std::shared_ptr<const Parsed>> cache_;
  std::map<std::string, AssetCheck> assetChecks_;
  mutable std::map<std::string, std::string> checkedAssets_;  // file -> reason (empty: fine)
  // Asset name -> assetFault's answer, for the load being made: a scene names one sound or
  // model from many objects, and finding the file and following its links takes system
  // calls. Forgotten when the outermost load ends, so the next load sees the folders anew.
  std::map<std::string, std::string, std::less<>> assetFaults_;
  int loadDepth_ = 0;
};

}  // namespace stuntline
