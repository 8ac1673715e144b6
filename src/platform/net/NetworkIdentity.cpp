/*
 * Ties an identity to the engine's NetworkService from creation to destruction and decides whether
 * this peer controls it; with no service present, calls do nothing and the object counts as local.
 */
#include "platform/net/NetworkIdentity.hpp"

#include "core/Engine.hpp"
#include "platform/net/NetworkService.hpp"

namespace stuntline::net {

NetworkService* NetworkIdentity::service() const { return engine().service<NetworkService>(); }

bool NetworkIdentity::isMine() const {
  const NetworkService* s = service();
  if (!s || !s->inRoom()) return true;  // no room: everything here is this peer's
  return owner_ == 0 ? s->isHost() : owner_ == s->localActor();
}

void NetworkIdentity::remoteCall(std::string_view name, std::vector<NetValue> args) {
  if (NetworkService* s = service()) s->remoteCall(*this, name, std::move(args));
}

void NetworkIdentity::onCreate() {
  if (sceneIdentity < 0 || sceneIdentity >= 1000)
    throw std::runtime_error("sceneIdentity " + std::to_string(sceneIdentity) + " of '" + object().path() +
                             "' is outside 1..999");
  // An identity that NetworkService::build numbered is already registered by now. One with number
  // 0 stays unregistered.
  if (!registered_ && number() > 0)
    if (NetworkService* s = service()) s->registerIdentity(*this);
}

void NetworkIdentity::onDestroying() {
  if (registered_)
    if (NetworkService* s = service()) s->unregisterIdentity(*this);
}

}  // namespace stuntline::net
