// The race manager (see NetRaceManager.hpp).
#include "multiplayer/NetRaceManager.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bike/BikeController.hpp"
#include "bike/BikePos.hpp"
#include "multiplayer/BackToLobby.hpp"
#include "multiplayer/BodyTrigger1.hpp"
#include "multiplayer/GameManager1.hpp"
#include "multiplayer/LobbyMenu.hpp"
#include "multiplayer/RaceChecks.hpp"
#include "multiplayer/RaceSpawn.hpp"
#include "multiplayer/RoomCalls.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkService.hpp"
#include "run/LevelRun.hpp"
#include "track/CoinFlight.hpp"
#include "track/TrackMenu.hpp"
#include "ui/MenuPages.hpp"

namespace stuntline {
namespace {

// Child positions in the bike template: child 0 becomes the restart point in the level's spawn
// list, child 2 is the part that is followed and measured to the finish. Reordering the template's
// children breaks both.
constexpr std::size_t kRestartMarker = 0;
constexpr std::size_t kTrackedPart = 2;
// How far from the room clock a start time may lie: the host sends now + 4 s.
constexpr double kStartSlack = 60;

// A room-clock time in a log line, to the tenth of a millisecond.
std::string roomTime(double t) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4f", t);
  return text;
}

// A straight line between the two positions, not the length of the track's path.
float between(const SceneObject& a, const SceneObject& b) {
  return glm::distance(a.transform().position(), b.transform().position());
}

}  // namespace

// Uses findState(), so asking before a manager has registered itself in onCreate() gives null.
NetRaceManager* NetRaceManager::instance(const Engine& engine) {
  const auto* statics = engine.findState<NetRaceManagerStatics>();
  return statics ? statics->instance.tryGet() : nullptr;
}

std::string NetRaceManager::countdownText(double remaining) {
  // Counts whole seconds upwards: 3.2 s left shows "4" and 0.4 s left shows "1", so the text does
  // not reach "0" before the start.
  return std::to_string(static_cast<long long>(std::trunc(remaining)) + 1);
}

std::string NetRaceManager::ordinal(int place) {
  const int tens = place % 100, last = place % 10;
  const char* suffix = "th";
  // The last two digits are tested first because 11 to 13 take "th": 21 gives "21st", but 11 gives
  // "11th" and 112 gives "112th".
  if (tens < 11 || tens > 13) {
    if (last == 1) suffix = "st";
    if (last == 2) suffix = "nd";
    if (last == 3) suffix = "rd";
  }
  return std::to_string(place) + suffix;
}

net::NetworkIdentity* NetRaceManager::identity() const {
  return object().getComponent<net::NetworkIdentity>().tryGet();
}

net::NetworkService* NetRaceManager::net() const { return engine().service<net::NetworkService>(); }

void NetRaceManager::show(const std::string& text) {
  if (TextLabel* label = messagesGUI.tryGet()) label->text = text;
}

void NetRaceManager::onCreate() {
  engine().state<NetRaceManagerStatics>().instance = handleAs<NetRaceManager>();
}

void NetRaceManager::onFirstFrame() {
  // The coin counter counts this track's coins (the menu's list holds the levels').
  engine().state<coins::CoinCount>().onTrack = static_cast<int>(engine().findAllByTag("Coin").size());
  engine().log().write("Created car");
  // The bike is made before ConfirmLoad is sent below, so a player is counted as loaded only after
  // the attempt to create his bike.
  CreateCar();
  if (bike && finishobject) distance = between(*bike, *finishobject);
  // The menu's message line, while a menu controller shows the run.
  if (const auto* pages = engine().service<MenuPages>(); pages && LevelRun::of(engine()).shown())
    messagesGUI = pages->messageLine();
  if (net::NetworkIdentity* id = identity()) id->call(calls::ConfirmLoad);
  for (const auto& player : engine().findAllByTag("Player")) {
    engine().log().write(player->name());
    const auto id = player->getComponent<net::NetworkIdentity>();
    if (id && !id->isMine()) engine().log().write(player->name());
  }
}

void NetRaceManager::CreateCar() {
  net::NetworkService* service = net();
  const std::size_t s = race::spawnSlot(service, spawnPoints.size(), engine().log());
  const SceneObject* spawn = s < spawnPoints.size() ? spawnPoints[s].tryGet() : nullptr;
  // Without a service or a spawn point no bike is made, and the level manager, the follower and
  // the distance keep their earlier values.
  if (!service || !spawn) {
    engine().log().write("NetRaceManager: no spawn point " + std::to_string(s) + " or no room service");
    return;
  }
  const Handle<SceneObject> made =
      service->instantiate(kBikeTemplate, spawn->transform().position(), spawn->transform().rotation());
  if (!made) return;
  if (BikePos* follower = BikePos::instance(engine())) follower->bike = made->child(kTrackedPart);
  bike = made->child(kTrackedPart);
  if (GameManager1* level = GameManager1::instance(engine())) {
    // The level manager gets the whole bike, which ownBike() later reads back, while the follower
    // above gets only the tracked part. The spawn point of this slot in the level's list is
    // replaced by the bike's own marker.
    level->oldBike = made;
    level->slot = s;
    if (s < level->spawnPoints.size()) level->spawnPoints[s] = made->child(kRestartMarker);
  }
  finishobject = engine().findByTag("Finish");
  if (bike && finishobject) distance = between(*bike, *finishobject);
  // Sent after distance has been measured, because bodyTriggerTrack() hands that value to the
  // rider's trigger.
  if (net::NetworkIdentity* id = identity()) id->call(calls::bodyTriggerTrack);
}

bool NetRaceManager::onRemoteCall(std::string_view name, const net::RemoteArgs& args,
                                  const net::RemoteCallInfo& info) {
  std::string why;
  const net::NetworkService* service = net();
  // Each branch reads its arguments through the call's own declaration and acts only when that
  // succeeds. A recognised call ends here whether it is obeyed or dropped; false is left for
  // unknown names.
  if (calls::ConfirmLoad.is(name)) {
    if (!calls::ConfirmLoad.read(args, &why)) return race::dropped(engine(), name, info, why);
    // Each player's load counts once, so a repeated call cannot start the race early.
    if (!confirmed_.insert(info.senderActor).second)
      return race::dropped(engine(), name, info, "that player's load was confirmed already");
    ConfirmLoad();
    return true;
  }
  if (calls::StartCountdown.is(name)) {
    const auto read = calls::StartCountdown.read(args, &why);
    if (!read) return race::dropped(engine(), name, info, why);
    // A start from another peer must come from the host, so two peers cannot set different start
    // times for one race.
    if (!info.fromHere && service && info.senderActor != service->hostActor())
      return race::dropped(engine(), name, info, "only the room host starts the countdown");
    const auto [t] = *read;
    const double now = service ? service->time() : 0;
    // At room time 1000 a start between 940 and 1060 is accepted. A time far ahead would otherwise
    // leave this peer counting down indefinitely.
    if (auto bad = race::outsideRange(t, now - kStartSlack, now + kStartSlack, 0))
      return race::dropped(engine(), name, info, *bad);
    StartCountdown(t);
    // Which start this peer counts down to, and whose: peers compare these lines.
    engine().log().write("countdown to room time " + roomTime(t) + " from player " +
                         std::to_string(info.senderActor));
    return true;
  }
  if (calls::bodyTriggerTrack.is(name)) {
    if (!calls::bodyTriggerTrack.read(args, &why)) return race::dropped(engine(), name, info, why);
    bodyTriggerTrack();
    return true;
  }
  return false;
}

// CheckCountdown() compares this count with the number of players in the room; onRemoteCall()
// ensures that each actor adds to it once.
void NetRaceManager::ConfirmLoad() { loadedPlayers += 1; }

void NetRaceManager::StartCountdown(double timestamp) {
  engine().log().write("Countdown");
  // Holds a moment on the room clock, not a duration, so peers whose calls arrive at different
  // times still count down to the same start. onTick() does the counting.
  startTimestamp = timestamp;
  state = RaceState::COUNTDOWN;
}

void NetRaceManager::StartRace() {
  engine().log().write("Start");
  if (const net::NetworkService* service = net())
    engine().log().write("started at room time " + roomTime(service->time()));
  state = RaceState::RACING;
  // Until now raceTime has measured the wait since the manager began ticking; from here it
  // measures the race, which is what times the "GO!" text.
  raceTime = 0;
}

void NetRaceManager::bodyTriggerTrack() {
  BodyTrigger1* rider = BodyTrigger1::Instance(engine());
  // Without a rider trigger there is nothing to start and no call is sent.
  if (!rider) return;
  if (const auto* menu = engine().service<TrackMenu>(); menu && LevelRun::of(engine()).shown())
    rider->trackSlider = menu->trackSliders();
  const net::NetworkIdentity* own = identity();
  // On a peer that does not own this manager, the distance also goes out through the rider's
  // identity; the local trigger is started below in either case.
  if (own && !own->isMine())
    if (net::NetworkIdentity* riderId = rider->identity()) riderId->call(calls::startTrack, distance);
  rider->StartTrackforMe(distance);
}

void NetRaceManager::onTick() {
  // Advances in every state, because CheckCountdown() needs it as a waiting time before the race
  // and the RACING branch needs it afterwards.
  raceTime += static_cast<float>(engine().time().frameDelta());
  // A lost connection takes over the whole tick: the countdown and the finish line below are no
  // longer shown.
  if (disconnected_) return whileDisconnected();
  switch (state) {
    case RaceState::RACING:
      show(raceTime <= kGoShown ? "GO!" : finishLine_);
      break;
    case RaceState::COUNTDOWN: {
      // Without a service the clock is taken to be at the start time already, so the race starts
      // on this tick instead of waiting for a clock that does not exist.
      const double now = net() ? net()->time() : startTimestamp;
      show(countdownText(startTimestamp - now));
      if (now >= startTimestamp) StartRace();
      break;
    }
    case RaceState::PRE_START: {
      const net::NetworkIdentity* own = identity();
      // Only the owner of this object's identity decides when to count down, so the other peers
      // wait for its call. An object without an identity gets as far as the check too.
      if (!own || own->isMine()) CheckCountdown();
      break;
    }
    case RaceState::FINISHED:
      break;
  }
}

void NetRaceManager::CheckCountdown() {
  const net::NetworkService* service = net();
  const std::size_t players = service ? service->playerCount() : 1;
  // Waits for everyone, but not beyond kLoadWait: with three of four loaded the countdown is held
  // back until that time has passed, and then goes ahead without the fourth.
  if (raceTime < kLoadWait && static_cast<std::size_t>(loadedPlayers) != players) return;
  if (net::NetworkIdentity* own = identity())
    own->call(calls::StartCountdown, (service ? service->time() : 0.0) + kCountdown);
}

void NetRaceManager::ResetToMenu() {
  // The room is left before the lobby comes back, so the menu does not open with this player still
  // in the old race's room.
  if (auto* service = net()) service->leaveRoom();
  backToLobby(engine());
}

void NetRaceManager::onRoomEvent(const net::RoomEvent& event) {
  if (event.kind == net::RoomEvent::Kind::PlayerLeft)
    engine().log().write(event.player.nick + " disconnected...");
  if (event.kind == net::RoomEvent::Kind::Disconnected) connectionLost(event);
}

void NetRaceManager::connectionLost(const net::RoomEvent& event) {
  // Only the first loss is handled; a repeated event would otherwise log again and judge the race
  // by a state already changed below.
  if (disconnected_) return;
  disconnected_ = true;
  // The log text depends on the state, so it is written before a race that has not started is set
  // to FINISHED.
  engine().log().write(std::string(kConnectionLost) + " (" + net::causeName(event.cause) + ")" +
                       (state == RaceState::RACING ? "; riding on alone" : "; the race had not started"));
  // Without the room no countdown comes and no one else's finish arrives: a race not yet
  // under way is over, one under way goes on for this rider alone.
  if (state != RaceState::RACING) state = RaceState::FINISHED;
  show(kConnectionLost);
}

Handle<BikeController> NetRaceManager::ownBike() const {
  const GameManager1* level = GameManager1::instance(engine());
  const SceneObject* own = level ? level->oldBike.tryGet() : nullptr;
  return own ? own->getComponent<BikeController>() : Handle<BikeController>{};
}

bool NetRaceManager::ownRideOver() const {
  const auto bike = ownBike();
  // A missing bike counts as a finished ride; otherwise a rider without one would be kept in the
  // cut-off race.
  return !bike || bike->crash || !bike->isControllable;
}

void NetRaceManager::whileDisconnected() {
  show(kConnectionLost);
  // The other riders' copies are gone; the current bike is this rider's own again.
  if (auto& current = BikeController::statics(engine()).instance; !current) current = ownBike();
  // Set once the way back has begun, so later ticks do not call ResetToMenu() again.
  if (leaving_) return;
  // A rider still under way may go on alone; the time before leaving runs only when the race is
  // not on or his ride is over.
  if (state == RaceState::RACING && !ownRideOver()) return;
  // Uses the unscaled frame time, so a slowed or stopped game clock does not hold up the return to
  // the lobby.
  overFor_ += static_cast<float>(engine().time().unscaledDelta());
  if (overFor_ < kLostShown) return;
  leaving_ = true;
  // Stored in the lobby's statics before the scene is left, because this manager and its message
  // line do not carry the reason over to the menu.
  LobbyMenu::statics(engine()).statusOnStart = kConnectionLost;
  ResetToMenu();
}

void NetRaceManager::riderFinished(std::int32_t actor, double t) {
  // The first finish recorded for an actor stands; a repeated report cannot change the time or the
  // places.
  if (finishes_.contains(actor)) return;
  finishes_[actor] = t;
  const net::NetworkService* service = net();
  const net::Player* who = service ? service->player(actor) : nullptr;
  const bool mine = service && actor == service->localActor();
  if (disconnected_) {
    // Cut off from the room, this rider cannot know who else finished, or when.
    engine().log().write("finished without a place: " + std::string(kConnectionLost));
    return;
  }
  // Must follow the insertion above, because placeText() looks the actor up with at(), which
  // throws for one not recorded.
  const std::string place = placeText(actor);
  // A rider who has left the room or has no nickname is named by number, such as "Player 7".
  const std::string name = who && !who->nick.empty() ? who->nick : "Player " + std::to_string(actor);
  engine().log().write(name + " finished " + place);
  finishLine_ = mine ? place : name + " finished " + place;
  // While "GO!" is still up the line is only stored; onTick() shows it once kGoShown has passed.
  if (state == RaceState::RACING && raceTime > kGoShown) show(finishLine_);
  // This rider's own place stands on the win page, and moves up when an earlier finish
  // arrives late.
  if (!service || !finishes_.contains(service->localActor())) return;
  if (const auto* pages = engine().service<MenuPages>())
    if (SceneObject* page = pages->winPage().tryGet())
      if (const auto title = page->findChild("Title"))
        if (auto label = title->getComponent<TextLabel>()) {
          // The original title is saved only before the first overwrite. A second save would keep
          // a "FINISHED" text, and onDestroying() would then restore the wrong words.
          if (!winTitle_) {
            winTitle_ = label;
            winTitleText_ = label->text;
          }
          // Worked out anew for the local rider at each recorded finish, whoever it belongs to,
          // since a late report can change both the place and the number of riders.
          label->text = "FINISHED " + placeText(service->localActor());
        }
}

float NetRaceManager::shortestTrack() const {
  const SceneObject* finish = engine().findByTag("Finish").tryGet();
  if (!finish) return 0;
  float shortest = 0;
  bool any = false;
  for (const auto& spawn : spawnPoints)
    if (const SceneObject* at = spawn.tryGet()) {
      // The nearest spawn point decides, so no starting slot is held to a longer ride than it has.
      // These are the manager's own spawn points, not the level's list that CreateCar() alters.
      // With no spawn point or no finish the result is 0.
      const float d = between(*at, *finish);
      shortest = any ? std::min(shortest, d) : d;
      any = true;
    }
  return shortest;
}

race::FinishReport NetRaceManager::finishReport(double claimed) const {
  race::FinishReport r;
  // Before the countdown and after the race has been set to FINISHED, the report says the race is
  // not started, whatever time is claimed.
  r.started = state == RaceState::COUNTDOWN || state == RaceState::RACING;
  r.start = startTimestamp;
  r.shortestRide = race::shortestRide(shortestTrack());
  r.claimed = claimed;
  const net::NetworkService* service = net();
  // The arrival time is read from the room clock, the same clock as startTimestamp, so the two can
  // be compared.
  r.arrived = service ? service->time() : 0;
  return r;
}

void NetRaceManager::onDestroying() {
  // Clears this track's coin total, so it does not stay in the engine's state after the race.
  engine().state<coins::CoinCount>().onTrack.reset();
  // The title belongs to the menu's win page, so its text is put back for later use. The handle is
  // empty if no finish ever changed it.
  if (TextLabel* title = winTitle_.tryGet()) title->text = winTitleText_;
}

std::string NetRaceManager::placeText(std::int32_t actor) const {
  const double t = finishes_.at(actor);
  int place = 1;
  // Counts the riders ahead. Equal times are settled by the lower actor number, so actors 2 and 5
  // both at 61.5 are placed first and second, and peers holding the same times agree.
  for (const auto& [other, when] : finishes_)
    if (other != actor && (when < t || (when == t && other < actor))) ++place;
  const net::NetworkService* service = net();
  // Takes the larger of the two numbers because a rider may finish and then leave: three finishes
  // with two players still in the room read "of 3", not "3rd of 2".
  const std::size_t riders = std::max<std::size_t>(service ? service->playerCount() : 1, finishes_.size());
  return ordinal(place) + " of " + std::to_string(riders);
}

}  // namespace stuntline
