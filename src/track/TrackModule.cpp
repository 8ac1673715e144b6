// Installs the track module (see TrackModule.hpp).
#include "track/TrackModule.hpp"

#include "track/SoundManger.hpp"

namespace stuntline {

GameModule trackModule() {
  return {"track", [](ModuleContext& m) { m.registry.add<SoundManger>(); }};
}

}  // namespace stuntline
