// The rider-body trigger of a race bike. On the owner's copy it decides the rider's
// race: the finish completes it, anything but a coin, a ramp trigger or a checkpoint
// crashes it (the loss page at once, and "PlayerDeath" to every peer). It also drives the
// progress bars: bar 0 is this peer's own rider, bar 1 an opponent, filled from the
// distance to the finish that the opponent's own trigger measured and his bike's state
// stream carried here (NetBikeSync), against this peer's own track length. Every call
// from a peer is checked before it touches a bar or a bike; another rider's "finishTime"
// is ranked only when it can have been ridden (see FinishClaim.hpp).
#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "bike/BikeController.hpp"
#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/net/RemoteCall.hpp"
#include "platform/ui/Slider.hpp"

namespace stuntline {

namespace net {
class NetworkIdentity;
}

class BodyTrigger1 : public Component, public net::RemoteCallReceiver {
 public:
  static constexpr std::string_view kTypeName = "BodyTrigger1";

  AssetPath bonesCrackSound, hitSound, oohCrowdSound;
  Handle<AudioSource> bonesCrackSC, hitSC, oohCrowdSC;
  Color winTextColor, crashTextColor;
  Handle<BikeController> BC;
  Handle<SceneObject> positions;  // the bike's restart marker, moved by the checkpoints
  std::vector<Handle<Slider>> trackSlider;
  float coverdistance = 0;
  Handle<SceneObject> finishobject;
  std::vector<Handle<SceneObject>> checkPOints;

  static void describe(FieldList<BodyTrigger1>& f) {
    f.field("bonesCrackSound", &BodyTrigger1::bonesCrackSound)
        .field("hitSound", &BodyTrigger1::hitSound)
        .field("oohCrowdSound", &BodyTrigger1::oohCrowdSound)
        .field("winTextColor", &BodyTrigger1::winTextColor)
        .field("crashTextColor", &BodyTrigger1::crashTextColor)
        .field("BC", &BodyTrigger1::BC)
        .field("positions", &BodyTrigger1::positions)
        .handler("PlaySound", &BodyTrigger1::PlaySound);
  }

  // The rider-body trigger created last on this peer (own bike or a copy); null when gone.
  static BodyTrigger1* Instance(const Engine& engine);
  // This peer's own track length, handed to StartTrackforMe on its own bike; 0 until then.
  static float& totaldistance(Engine& engine);

  void onCreate() override;
  void onFirstFrame() override;
  void onTick() override;
  void onTriggerEntry(const Contact& contact) override;
  bool onRemoteCall(std::string_view name, const net::RemoteArgs& args,
                    const net::RemoteCallInfo& info) override;

  // Shows the own bar for a track `distance` long and a mark per checkpoint (own bike only).
  void StartTrackforMe(float distance);
  void PlaySound();

  net::NetworkIdentity* identity() const;
  bool isMine() const;
  // Whether coverdistance holds a measurement (the finish was there on a frame tick).
  bool hasMeasured() const { return measured_; }

 private:
  bool barsBound() const { return trackSlider.size() >= 2 && trackSlider[0] && trackSlider[1]; }
  // Binds the race's bars when they are not yet: a copy of another rider's bike can be
  // made before this game's race scene starts, when no bars were handed out to it.
  bool bindBars();
  void startTrack(float distance);
  void trackLength(float dist, float coverDist);
  // Another rider's finish, reported through his bike's trigger: ranked when it can have
  // been ridden, held until his bike reaches the gate on this screen.
  void finishReported(double claimed, const net::RemoteCallInfo& info);
  void settleHeldFinish();

  // A reported finish that waits for the rider's bike to come near the gate here.
  struct HeldFinish {
    double claimed = 0;
    double until = 0;  // room time after which it is given up
    net::RemoteCallInfo info;
  };
  std::optional<HeldFinish> heldFinish_;
  float closestToFinish_ = std::numeric_limits<float>::infinity();
  bool measured_ = false;
};

// Where an engine keeps the race's rider-trigger statics (engine.state<BodyTrigger1Statics>()).
struct BodyTrigger1Statics {
  Handle<BodyTrigger1> instance;
  float totaldistance = 0;
};

}  // namespace stuntline
