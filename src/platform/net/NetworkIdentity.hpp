// A network identity: the room service's per-object identity through which remote calls
// and the state stream travel. Scene files give scene identities a number 1..999
// ("sceneIdentity"); they are controlled by the room host. Network-instantiated objects
// get actor * 1000 + n, owned by the actor that made them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Component.hpp"
#include "core/Fields.hpp"
#include "platform/net/NetValue.hpp"
#include "platform/net/RemoteCall.hpp"

namespace stuntline::net {

class NetworkService;

class NetworkIdentity : public Component {
 public:
  static constexpr std::string_view kTypeName = "NetworkIdentity";
  static void describe(FieldList<NetworkIdentity>& f) {
    f.field("sceneIdentity", &NetworkIdentity::sceneIdentity);
  }

  int sceneIdentity = 0;

  // The identity number (0 until assigned).
  std::int32_t number() const { return number_ ? number_ : sceneIdentity; }
  // The owning actor; 0 for a scene identity (the room host controls it).
  std::int32_t ownerActor() const { return owner_; }
  bool isSceneIdentity() const { return owner_ == 0; }
  // This peer owns it (or, for a scene identity, is the room host).
  bool isMine() const;

  // Sends a remote call to all through this identity (runs here at once).
  void remoteCall(std::string_view name, std::vector<NetValue> args = {});
  // The same for a declared call: its arguments are of its declared types by construction.
  template <class... Args>
  void call(const RemoteCallDecl<Args...>& decl, std::type_identity_t<Args>... args) {
    remoteCall(decl.name(), decl.pack(std::move(args)...));
  }

  void onCreate() override;
  void onDestroying() override;

 private:
  friend class NetworkService;
  NetworkService* service() const;
  std::int32_t number_ = 0;
  std::int32_t owner_ = 0;
  bool registered_ = false;
};

}  // namespace stuntline::net
