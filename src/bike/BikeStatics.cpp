// The per-engine bike statics (see BikeStatics.hpp).
#include "bike/BikeStatics.hpp"

#include <string>

namespace stuntline {

// The first call for an engine creates the set and registers its two readers; later calls return
// the same set, so the names are added once.
BikeStatics& BikeStatics::of(Engine& engine) {
  if (auto* s = engine.service<BikeStatics>()) return *s;
  auto& s = engine.addService(std::make_shared<BikeStatics>());
  BikeStatics* at = &s;
  engine.statics().add("BikeController.score", [at] { return std::to_string(at->score); });
  engine.statics().add("BikeController.coinsCollected", [at] { return std::to_string(at->coinsCollected); });
  return s;
}

}  // namespace stuntline
