// The rider-body trigger: a trigger volume around the rider, on a child of the bike's
// body. It decides how a run ends. Reaching the finish with the rider intact completes
// the level; the rider's body touching anything else but a coin, a ramp trigger or a
// checkpoint asks the bike for its crash (the `crash` flag, which the bike turns into the
// crash on its next frame tick). The level manager measures progress from its object.
#pragma once

#include <initializer_list>

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/audio/AudioSource.hpp"

namespace stuntline {

class BodyTrigger : public Component {
 public:
  static constexpr std::string_view kTypeName = "BodyTrigger";

  AssetPath bonesCrackSound, hitSound, oohCrowdSound;
  // Made on the first frame on this object, one per clip, in this order.
  Handle<AudioSource> bonesCrackSC, hitSC, oohCrowdSC;

  static void describe(FieldList<BodyTrigger>& f) {
    f.field("bonesCrackSound", &BodyTrigger::bonesCrackSound)
        .field("hitSound", &BodyTrigger::hitSound)
        .field("oohCrowdSound", &BodyTrigger::oohCrowdSound)
        .handler("PlaySound", &BodyTrigger::PlaySound);
  }

  // The live rider-body trigger of this engine (the newest, set on creation); null when
  // none is alive.
  static BodyTrigger* Instance(const Engine& engine);

  void onCreate() override;
  void onFirstFrame() override;
  void onTriggerEntry(const Contact& contact) override;

  // The three crash sounds, in order, when the stored "SOUNDS" is "ON". Nothing in the
  // game calls it; a scene may bind it.
  void PlaySound();
};

// What every rider-body trigger (single-player and race) does on its first frame: the
// bike's own frame never counts as a touch, and each crash sound gets a source of its own
// on the trigger's object, in the order given, silent until played.
struct CrashSound {
  Handle<AudioSource>* source;
  const AssetPath* clip;
};
void prepareRiderTrigger(Component& trigger, std::initializer_list<CrashSound> sounds);
// The crash sounds, in order, when the stored "SOUNDS" is "ON".
void playCrashSounds(Engine& engine, std::initializer_list<const Handle<AudioSource>*> sources);

// Where an engine keeps its live rider-body trigger (engine.state<BodyTriggerStatics>()).
struct BodyTriggerStatics {
  Handle<BodyTrigger> instance;
};

}  // namespace stuntline
