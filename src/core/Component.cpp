/*
 * Links a component to its object and engine: the accessors go through object_, so they need an
 * attached component, and changes of enabled state and sequence calls are handed to the engine
 * together with the component itself.
 */
#include "core/Component.hpp"

#include "core/Engine.hpp"
#include "core/SceneObject.hpp"

namespace stuntline {

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  engine().refresh(*this);
}

void Component::startSequence(Sequence sequence, std::string name) {
  engine().startSequence(*this, std::move(sequence), std::move(name));
}

bool Component::startSequence(std::string_view name) {
  // The first match wins, so a later offer under the same name is not reached. The factory runs on
  // each start, giving every run its own sequence.
  for (const auto& [offered, factory] : offeredSequences_) {
    if (offered == name) {
      startSequence(factory(), std::string(name));
      return true;
    }
  }
  engine().log().write(std::string(typeName_) + " on '" + object_->path() + "' offers no sequence '" +
                       std::string(name) + "'");
  return false;
}

void Component::stopSequence(std::string_view name) { engine().stopSequences(*this, name); }
void Component::stopAllSequences() { engine().stopSequences(*this); }

void Component::offerSequence(std::string name, std::function<Sequence()> factory) {
  offeredSequences_.emplace_back(std::move(name), std::move(factory));
}

}  // namespace stuntline
