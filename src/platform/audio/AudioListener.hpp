// The ears of the scene (usually on the main camera): spatial sources are attenuated by
// their distance to the first live listener.
#pragma once

#include "core/Component.hpp"
#include "core/Engine.hpp"
#include "platform/audio/AudioService.hpp"

namespace stuntline {

class AudioListener : public Component {
 public:
  static constexpr std::string_view kTypeName = "AudioListener";

  void onBecameLive() override {
    if (auto* s = engine().service<AudioService>()) s->join(*this);
  }
  void onBecameDormant() override {
    if (auto* s = engine().service<AudioService>()) s->leave(*this);
  }
};

}  // namespace stuntline
