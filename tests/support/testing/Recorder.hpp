// A component that writes each hook it receives into a shared journal, so tests can
// check the order of hooks across frames.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Engine.hpp"

namespace stuntline::test {

using Journal = std::vector<std::string>;

class Recorder : public Component {
 public:
  static constexpr std::string_view kTypeName = "Recorder";
  explicit Recorder(Journal* j = nullptr, std::string name = "r") : journal(j), label(std::move(name)) {}
  Journal* journal;
  std::string label;
  std::function<void(Recorder&)> onTickDo;

  void note(const std::string& what) {
    if (journal) journal->push_back(label + ":" + what + "@" + std::to_string(engine().time().frameCount()));
  }
  void onCreate() override { note("create"); }
  void onFirstFrame() override { note("first"); }
  void onPhysicsStep() override { note("step"); }
  void onTick() override {
    note("tick");
    if (onTickDo) onTickDo(*this);
  }
};

}  // namespace stuntline::test
