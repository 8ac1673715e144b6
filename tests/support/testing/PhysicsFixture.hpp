// A small world for physics tests: an engine with the physics service, a content folder
// in a temporary directory, scenes given as JSON text, and a component that counts the
// contact events it receives.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Engine.hpp"
#include "platform/physics/PhysicsModule.hpp"
#include "platform/scene/Content.hpp"

namespace stuntline::testing {

class ContactRecorder : public Component {
 public:
  static constexpr std::string_view kTypeName = "ContactRecorder";
  int entries = 0, exits = 0, collisions = 0;
  Contact last;
  void onTriggerEntry(const Contact& c) override {
    ++entries;
    last = c;
  }
  void onTriggerExit(const Contact& c) override {
    ++exits;
    last = c;
  }
  void onCollisionEntry(const Contact& c) override {
    ++collisions;
    last = c;
  }
};

class PhysicsTest : public ::testing::Test {
 public:
  PhysicsTest()
      : dir_(std::filesystem::temp_directory_path() /
             ("stuntline-physics-" + std::to_string(::getpid()) + "-" +
              std::to_string(reinterpret_cast<std::uintptr_t>(this)))),
        world(installPhysicsWorld(engine)),
        content(engine, registry, dir_) {
    addPhysicsComponents(registry);
    registry.add<ContactRecorder>();
    std::filesystem::create_directories(dir_ / "scenes");
    std::ofstream(dir_ / "layers.json")
        << R"({"layers": {"8": "Motorcycle", "9": "Ragdoll", "10": "Track"}})";
    content.loadLayers();
  }
  ~PhysicsTest() override {
    for (const auto& r : std::vector(engine.roots())) engine.destroy(*r);
    engine.flushDestroys();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Builds a scene from `objects` (the JSON list of objects); throws SceneLoadError.
  void load(const std::string& objects) {
    const std::string name = "Scene" + std::to_string(scenes_++);
    std::ofstream(dir_ / "scenes" / (name + ".json")) << "{\"objects\": " << objects << "}";
    content.buildScene(name);
  }
  SceneObject& object(const std::string& path) {
    auto h = engine.findByPath(path);
    if (!h) throw std::runtime_error("no object " + path);
    return *h;
  }
  template <class T>
  T& get(const std::string& path) {
    auto h = object(path).getComponent<T>();
    if (!h) throw std::runtime_error("no component on " + path);
    return *h;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(engine.time().fixedStep());
  }

  std::filesystem::path dir_;
  Engine engine;
  ComponentRegistry registry;
  PhysicsWorld& world;
  Content content;
  int scenes_ = 0;
};

// A static ground box whose top face is at y = 0.
inline const char* kGround =
    R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]})";

}  // namespace stuntline::testing
