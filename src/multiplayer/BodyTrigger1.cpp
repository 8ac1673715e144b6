// The race's rider-body trigger (see BodyTrigger1.hpp).
#include "multiplayer/BodyTrigger1.hpp"

#include <algorithm>
#include <cstdio>

#include "multiplayer/NetBikeSync.hpp"
#include "multiplayer/NetRaceManager.hpp"
#include "multiplayer/PlayerDeath.hpp"
#include "multiplayer/RaceChecks.hpp"
#include "multiplayer/RoomCalls.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkService.hpp"
#include "platform/physics/Colliders.hpp"
#include "track/BodyTrigger.hpp"
#include "track/TrackMenu.hpp"

namespace stuntline {
namespace {

// The own bar's first children are its flags; the checkpoint marks follow them.
constexpr std::size_t kFirstMarkChild = 2;
// How far ahead of the room clock a finish time may lie (clocks differ a little).
constexpr double kClockSlack = 60;

// The finish is not listed because onTriggerEntry handles it before asking.
bool harmlessToRider(const SceneObject& other) {
  return other.hasTag("Coin") || other.hasTag("RampTrigger") || other.hasTag("CheckPoint");
}

// A straight line between the two positions, not the length of track between them.
float between(const SceneObject& a, const SceneObject& b) {
  return glm::distance(a.transform().position(), b.transform().position());
}

}  // namespace

BodyTrigger1* BodyTrigger1::Instance(const Engine& engine) {
  const auto* statics = engine.findState<BodyTrigger1Statics>();
  return statics ? statics->instance.tryGet() : nullptr;
}

float& BodyTrigger1::totaldistance(Engine& engine) {
  return engine.state<BodyTrigger1Statics>().totaldistance;
}

net::NetworkIdentity* BodyTrigger1::identity() const {
  return object().getComponent<net::NetworkIdentity>().tryGet();
}

// A bike without a network identity counts as this peer's own, so the owner's paths also run when
// there is no identity.
bool BodyTrigger1::isMine() const {
  const net::NetworkIdentity* id = identity();
  return !id || id->isMine();
}

void BodyTrigger1::onCreate() { engine().state<BodyTrigger1Statics>().instance = handleAs<BodyTrigger1>(); }

// The finish is looked up once, here. If no object has the tag at this point, onTick has nothing
// to measure from.
void BodyTrigger1::onFirstFrame() {
  finishobject = engine().findByTag("Finish");
  prepareRiderTrigger(
      *this, {{&bonesCrackSC, &bonesCrackSound}, {&hitSC, &hitSound}, {&oohCrowdSC, &oohCrowdSound}});
}

// The checkpoints are collected on copies too, before the ownership test; the bar and its marks
// are set up only for the own bike.
void BodyTrigger1::StartTrackforMe(float distance) {
  checkPOints = engine().findAllByTag("CheckPoint");
  if (!isMine()) return;
  if (trackSlider.empty() || !trackSlider[0]) return;
  Slider& bar = *trackSlider[0];
  bar.object().setActive(true);
  bar.minValue = 0;
  bar.maxValue = distance;
  totaldistance(engine()) = distance;
  for (std::size_t i = 0; i < checkPOints.size(); ++i) {
    // Checkpoint 0 uses child 2, checkpoint 1 child 3 and so on. The first missing mark or
    // checkpoint ends the loop, so checkpoints beyond the available marks get none.
    const auto child = bar.object().child(i + kFirstMarkChild);
    const auto mark = child ? child->getComponent<Slider>() : Handle<Slider>{};
    if (!mark || !checkPOints[i]) break;
    child->setActive(true);
    mark->minValue = 0;
    mark->maxValue = bar.maxValue;
    // Measured from where this trigger stands during the call, so the marks fit the track only if
    // the bike has not yet left its start.
    const float d = between(object(), *checkPOints[i]);
    engine().log().write("point" + std::to_string(d));
    mark->setValue(d);
  }
}

// Without a finish object nothing below runs: hasMeasured stays false, the bars stand still and a
// held finish report keeps waiting.
void BodyTrigger1::onTick() {
  const SceneObject* finish = finishobject.tryGet();
  if (!finish) return;
  coverdistance = between(object(), *finish);
  // The minimum is kept because a bike may already have passed the gate and moved on when its
  // finish report arrives. It has to be updated before the held report is settled just below.
  closestToFinish_ = std::min(closestToFinish_, coverdistance);
  if (heldFinish_) settleHeldFinish();
  measured_ = true;
  const float total = totaldistance(engine());
  if (!isMine()) {
    // Another rider's bike: his progress as he measured it came with his bike's state.
    // Nothing is sent for it: every peer reads the same state.
    const auto sync = object().getComponentInParent<NetBikeSync>();
    // The rider's own measurement is used instead of coverdistance, which here comes from the
    // smoothed copy. Until a state has brought one, the bar is left alone.
    if (sync && sync->riderToFinish) trackLength(total, *sync->riderToFinish);
    return;
  }
  if (!trackSlider.empty() && trackSlider[0]) trackSlider[0]->setValue(total - coverdistance);
}

// Only the owner's copy decides a finish or a crash; a copy touching the same objects on another
// peer changes nothing.
void BodyTrigger1::onTriggerEntry(const Contact& contact) {
  if (!isMine()) return;
  const SceneObject* other = contact.otherObject.tryGet();
  BikeController* bike = BC.tryGet();
  if (!other || !bike) return;
  auto* menu = engine().service<TrackMenu>();
  if (other->hasTag("Finish")) {
    // A rider who has already crashed cannot finish by sliding through the gate.
    if (bike->crash) return;
    bike->isControllable = false;
    // The flag is added to the wheel's existing constraints, so those stay in force while its spin
    // is stopped.
    if (auto own = object().getComponentInParent<BikeController>())
      if (auto wheel = own->rearWheel ? own->rearWheel->getComponent<RigidBody>() : Handle<RigidBody>{})
        wheel->setConstraints(wheel->constraints() | Freeze::kRotation);
    if (menu) menu->OnGameComplete();
    // Riders tell each other when they finished, so every peer can name the order.
    const auto* net = engine().service<net::NetworkService>();
    // The time sent is room time, not a local clock, so that peers can compare it. Without an
    // identity or a network service the race still completes locally, but no report goes out.
    if (net::NetworkIdentity* id = identity(); id && net) {
      char line[64];
      std::snprintf(line, sizeof line, "finished at room time %.4f", net->time());
      engine().log().write(line);
      id->call(calls::finishTime, net->time());
    }
    return;
  }
  if (harmlessToRider(*other) || bike->crash) return;
  // Set before the calls below, so that further contacts of the same crash return early and
  // neither show the loss page nor send PlayerDeath again.
  bike->crash = true;
  if (menu) menu->OnGameOver();
  if (net::NetworkIdentity* id = identity()) id->call(calls::PlayerDeath);
}

// Each known call is handled in the same order: read the arguments, check ranges or sender, then
// act. A refused call goes to race::dropped with its reason and changes no bar, bike or ranking. A
// name that matches none of the four ends in false.
bool BodyTrigger1::onRemoteCall(std::string_view name, const net::RemoteArgs& args,
                                const net::RemoteCallInfo& info) {
  const net::NetworkIdentity* id = identity();
  const std::int32_t owner = id ? id->ownerActor() : 0;
  std::string why;
  if (calls::startTrack.is(name)) {
    const auto read = calls::startTrack.read(args, &why);
    if (!read) return race::dropped(engine(), name, info, why);
    const auto [d] = *read;
    if (auto bad = race::outsideRange(d, 0.f, race::kMaxTrackLength, 0))
      return race::dropped(engine(), name, info, *bad);
    startTrack(d);
    return true;
  }
  if (calls::trackLength.is(name)) {
    const auto read = calls::trackLength.read(args, &why);
    if (!read) return race::dropped(engine(), name, info, why);
    const auto [dist, cover] = *read;
    auto bad = race::outsideRange(dist, 0.f, race::kMaxTrackLength, 0);
    if (!bad) bad = race::outsideRange(cover, 0.f, race::kMaxTrackLength, 1);
    if (bad) return race::dropped(engine(), name, info, *bad);
    // A rider's own progress reaches the others only through their measurements of his bike.
    if (!info.fromHere && info.senderActor == owner)
      return race::dropped(engine(), name, info, "it is sent for another rider's bike, not for one's own");
    trackLength(dist, cover);
    return true;
  }
  if (calls::PlayerDeath.is(name)) {
    if (!calls::PlayerDeath.read(args, &why)) return race::dropped(engine(), name, info, why);
    // Calls made on this peer skip the sender test; one from another peer must come from the actor
    // who owns this bike.
    if (!info.fromHere && info.senderActor != owner)
      return race::dropped(engine(), name, info, "only the bike's owner reports its crash");
    if (BikeController* bike = BC.tryGet()) race::playerDeath(*bike);
    return true;
  }
  if (calls::finishTime.is(name)) {
    const auto read = calls::finishTime.read(args, &why);
    if (!read) return race::dropped(engine(), name, info, why);
    if (!info.fromHere && info.senderActor != owner)
      return race::dropped(engine(), name, info, "only the bike's owner reports its finish");
    const auto* net = engine().service<net::NetworkService>();
    const double now = net ? net->time() : 0;
    const auto [t] = *read;
    // At room time 300 a claim up to 360 passes. Without a network service now is 0, so the limit
    // is the slack alone.
    if (auto bad = race::outsideRange(t, 0.0, now + kClockSlack, 0))
      return race::dropped(engine(), name, info, *bad);
    // This peer's own finish is ranked at once with the local actor; only other riders' claims go
    // through finishReported and may wait there.
    if (info.fromHere) {
      if (NetRaceManager* race = NetRaceManager::instance(engine()))
        race->riderFinished(net ? net->localActor() : 0, t);
      return true;
    }
    finishReported(t, info);
    return true;
  }
  return false;
}

// A claim that is too early is dropped straight away. Any other is held until kNearWait after its
// arrival and settled at once in case the bike has already been near the gate. A later claim that
// gets this far replaces one still held.
void BodyTrigger1::finishReported(double claimed, const net::RemoteCallInfo& info) {
  const NetRaceManager* manager = NetRaceManager::instance(engine());
  if (!manager) return;
  const race::FinishReport report = manager->finishReport(claimed);
  if (auto why = race::tooEarly(report)) {
    race::dropped(engine(), calls::finishTime.name(), info, *why);
    return;
  }
  heldFinish_ = HeldFinish{claimed, report.arrived + race::kNearWait, info};
  settleHeldFinish();
}

// Needs a held report, as heldFinish_ is dereferenced without a test; both callers make sure of
// it. It has three outcomes: rank the rider, keep waiting, or drop the report once its time is up.
void BodyTrigger1::settleHeldFinish() {
  if (closestToFinish_ <= race::kNearFinish) {
    // Copied out because the reset destroys the stored report, while the ranking below still needs
    // its sender and time.
    const HeldFinish held = *heldFinish_;
    heldFinish_.reset();
    if (NetRaceManager* manager = NetRaceManager::instance(engine()))
      manager->riderFinished(held.info.senderActor, held.claimed);
    return;
  }
  // Waiting needs a room clock: with no network service, a bike that has not been near the gate
  // has its report dropped on this call.
  const auto* net = engine().service<net::NetworkService>();
  if (net && net->time() <= heldFinish_->until) return;
  char closest[32];
  std::snprintf(closest, sizeof closest, "%.1f", static_cast<double>(closestToFinish_));
  race::dropped(engine(), calls::finishTime.name(), heldFinish_->info,
                "the rider's bike came no nearer the finish than " + std::string(closest) + " m here");
  heldFinish_.reset();
}

// Does nothing on the own bike, whose bar 0 is started by StartTrackforMe, or while the two bars
// cannot be bound.
void BodyTrigger1::startTrack(float distance) {
  if (isMine() || !bindBars()) return;
  Slider& bar = *trackSlider[1];
  bar.object().setActive(true);
  bar.minValue = 0;
  bar.maxValue = distance;
}

void BodyTrigger1::trackLength(float dist, float coverDist) {
  if (isMine() || !bindBars()) return;
  Slider& bar = *trackSlider[1];
  // The bar may not have started, or started empty: a "bodyTriggerTrack" that reaches
  // this game before its own bike is made sends "startTrack" for the copy with no length
  // yet. The bar then starts here, on this track's length.
  if (!bar.object().activeSelf() || bar.maxValue <= bar.minValue) startTrack(dist);
  // The bar shows the distance covered: on a 500 m track with 120 m left it stands at 380.
  bar.setValue(dist - coverDist);
}

// Asks the menu again on each call until both bars exist, so callers can simply retry on a later
// tick. False means that bar 1 must not be touched.
bool BodyTrigger1::bindBars() {
  if (barsBound()) return true;
  if (const auto* menu = engine().service<TrackMenu>()) trackSlider = menu->trackSliders();
  return barsBound();
}

void BodyTrigger1::PlaySound() { playCrashSounds(engine(), {&bonesCrackSC, &hitSC, &oohCrowdSC}); }

}  // namespace stuntline
