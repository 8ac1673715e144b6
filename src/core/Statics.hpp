// Game statics readable from outside (drive scripts, dumps): a name such as
// "BikeController.score" and a function that renders its current value as text.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace stuntline {

class Statics {
 public:
  using Reader = std::function<std::string()>;
  void add(std::string name, Reader reader) { readers_[std::move(name)] = std::move(reader); }
  std::optional<std::string> read(const std::string& name) const {
    auto it = readers_.find(name);
    if (it == readers_.end()) return std::nullopt;
    return it->second();
  }
  const std::map<std::string, Reader>& all() const { return readers_; }

 private:
  std::map<std::string, Reader> readers_;
};

}  // namespace stuntline
