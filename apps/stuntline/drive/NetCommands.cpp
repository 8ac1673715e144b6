/*
 * Adds the commands that script a networked race: waiting for and checking the room, its players,
 * the race state and the other riders' bikes, plus logging traffic and recording bike states. The
 * until commands pass a condition to runUntil, which tests it between frames, while the expect
 * commands test once and fail on the spot. Conditions look their objects up again on each test,
 * because frames run in between and may destroy or replace them. Missing services and widgets, and
 * words that name no race state, are script errors, raised before the waiting starts.
 */
#include "drive/NetCommands.hpp"

#include <fstream>
#include <map>

#include "bike/BikeController.hpp"
#include "multiplayer/BikeStateTrace.hpp"
#include "multiplayer/LobbyMenu.hpp"
#include "multiplayer/NetBikeSync.hpp"
#include "multiplayer/NetRaceManager.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkService.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/TextLabel.hpp"

namespace stuntline {

namespace {

// Returns a reference so that handlers need no null test of their own: a game without the service
// leaves by the throw in scriptError.
net::NetworkService& service(DriveRunner& r, const DriveCommand& c) {
  auto* s = r.engine().service<net::NetworkService>();
  if (!s) r.scriptError(c, "this game has no room service");
  return *s;
}

// The index counts from the first word after the command. An argument that is present but not a
// number is a script error and does not fall back to the 30 seconds.
double timeoutArg(DriveRunner& r, const DriveCommand& c, std::size_t arg) {
  return c.args.size() > arg ? r.number(c, arg) : 30.0;
}

// Fails the script both when the object is missing and when it has no label, so the until commands
// can call it once as an early check and ignore the text.
std::string labelText(DriveRunner& r, const DriveCommand& c, const std::string& name) {
  auto label = r.object(c, name).getComponent<TextLabel>();
  if (!label) r.scriptError(c, "'" + name + "' has no text label");
  return label->text;
}

std::string imageTexture(DriveRunner& r, const DriveCommand& c, const std::string& name) {
  auto image = r.object(c, name).getComponent<Image>();
  if (!image) r.scriptError(c, "'" + name + "' has no image");
  return image->texture.path;
}

// Text for failure messages, such as "room 'r1' of 2: 1=ann 2=bob", where the number is the
// player's actor number and not the place in the list.
std::string describeRoom(const net::NetworkService& net) {
  if (!net.room()) return "no room";
  std::string out = "room '" + net.room()->name + "' of " + std::to_string(net.playerCount()) + ":";
  for (const auto& p : net.room()->players) {
    out += ' ';
    out += std::to_string(p.actor);
    out += '=';
    out += p.nick;
  }
  return out;
}

// These spellings are also what scripts write and what the race-state commands compare, so
// changing one changes the script language.
const char* stateName(RaceState s) {
  switch (s) {
    case RaceState::PRE_START:
      return "PRE_START";
    case RaceState::COUNTDOWN:
      return "COUNTDOWN";
    case RaceState::RACING:
      return "RACING";
    case RaceState::FINISHED:
      return "FINISHED";
  }
  // Reached only by a value outside the four cases. With no default in the switch, a compiler that
  // warns on unhandled enumerators can point here when a state is added.
  return "?";
}

RaceState stateArg(DriveRunner& r, const DriveCommand& c, std::size_t arg) {
  // Finds the state by comparing the word with each name, case included. A new state has to be
  // added to this list as well as to stateName, or scripts cannot ask for it.
  for (RaceState s : {RaceState::PRE_START, RaceState::COUNTDOWN, RaceState::RACING, RaceState::FINISHED})
    if (c.args[arg] == stateName(s)) return s;
  r.scriptError(c,
                "no race state " + quotedWord(c.args[arg]) + " (PRE_START, COUNTDOWN, RACING or FINISHED)");
}

std::string raceState(const Engine& e) {
  const NetRaceManager* race = NetRaceManager::instance(e);
  // The text for a missing manager equals no state name, so expect race-state fails with a
  // readable reason and until-race-state goes on waiting for a manager to appear.
  return race ? stateName(race->state) : "none (no race manager)";
}

// The other players' bikes as this game shows them: the copies of race bikes owned
// elsewhere, by their network identity.
std::map<std::int32_t, BikeController*> remoteBikes(const Engine& e) {
  std::map<std::int32_t, BikeController*> out;
  for (const auto& o : e.findAllByTag("Player")) {
    const auto id = o->getComponent<net::NetworkIdentity>();
    const auto bike = o->getComponent<BikeController>();
    // The tag alone is not enough: an object without a network identity or a bike is passed over,
    // and so is this game's own bike. The pointers are plain ones taken from handles, so use the
    // map before the next frame runs and build a new one after it.
    if (id && bike && !id->isMine()) out[id->number()] = bike.tryGet();
  }
  return out;
}

// Prefers the transform of the rigid body, which may be another object than the one the controller
// sits on, and falls back to the controller's own when the body handle is empty.
Vec3 bodyPosition(const BikeController& b) {
  const RigidBody* body = b.body.tryGet();
  return body ? body->transform().position() : b.transform().position();
}

bool showsRagdoll(const BikeController& b) {
  const SceneObject* ragdoll = b.characterRagdoll.tryGet();
  const SceneObject* rider = b.character.tryGet();
  // Both halves matter: the ragdoll must be on and the normal rider off, so a bike showing both at
  // once does not count. A rider that no longer exists counts as off. Only the objects' own flags
  // are read, not those of their parents.
  return ragdoll && ragdoll->activeSelf() && (!rider || !rider->activeSelf());
}

}  // namespace

void addNetCommands(DriveRunner& runner) {
  runner.addCommand("until-players",
                    {1, 2, "until-players N [S]", [](DriveRunner& r, const DriveCommand& c) {
                       const long n = r.integer(c, 0);
                       auto& net = service(r, c);
                       // The count must match exactly, so a room that already holds three players
                       // does not satisfy "until-players 2".
                       r.runUntil(
                           c, [&] { return net.inRoom() && static_cast<long>(net.playerCount()) == n; },
                           timeoutArg(r, c, 1),
                           std::to_string(n) + " players in the room (" + describeRoom(net) + ")");
                     }});
  runner.addCommand("until-text",
                    {2, 3, "until-text OBJECT TEXT [S]", [](DriveRunner& r, const DriveCommand& c) {
                       labelText(r, c, c.args[0]);  // a script error if there is no such label
                       r.runUntil(
                           c,
                           [&] {
                             // An object or label that is missing at this moment counts as not
                             // yet, so the wait survives a scene change or a rebuilt panel.
                             auto h = r.findObject(c.args[0]);
                             auto label = h ? h->getComponent<TextLabel>() : Handle<TextLabel>{};
                             return label && label->text == c.args[1];
                           },
                           timeoutArg(r, c, 2), "the text of " + c.args[0] + " to be \"" + c.args[1] + "\"");
                     }});
  runner.addCommand("until-texture",
                    {2, 3, "until-texture OBJECT PATH [S]", [](DriveRunner& r, const DriveCommand& c) {
                       // Called only for its script error: a mistyped object name fails at once
                       // instead of using up the timeout.
                       imageTexture(r, c, c.args[0]);
                       r.runUntil(
                           c,
                           [&] {
                             auto h = r.findObject(c.args[0]);
                             auto image = h ? h->getComponent<Image>() : Handle<Image>{};
                             return image && image->texture.path == c.args[1];
                           },
                           timeoutArg(r, c, 2), c.args[0] + " showing " + c.args[1]);
                     }});
  runner.addCommand("until-log", {1, 2, "until-log TEXT [S]", [](DriveRunner& r, const DriveCommand& c) {
                                    // Earlier lines count too, so this returns without running a
                                    // frame if the text is already in the log.
                                    r.runUntil(
                                        c, [&] { return r.engine().log().contains(c.args[0]); },
                                        timeoutArg(r, c, 1), "a log line containing '" + c.args[0] + "'");
                                  }});
  runner.addCommand("expect texture",
                    {3, 3, "expect texture OBJECT PATH", [](DriveRunner& r, const DriveCommand& c) {
                       const std::string found = imageTexture(r, c, c.args[1]);
                       if (found != c.args[2])
                         r.expectationFailed(c, "expected " + c.args[1] + " to show " + c.args[2] +
                                                    ", found '" + found + "'");
                     }});
  runner.addCommand(
      "expect room",
      {2, 2, "expect room NAME|none", [](DriveRunner& r, const DriveCommand& c) {
         auto& net = service(r, c);
         // The word none is taken as being outside a room. Otherwise inRoom is tested first, so
         // the room is not read when there is none.
         const bool ok = c.args[1] == "none" ? !net.inRoom() : net.inRoom() && net.room()->name == c.args[1];
         if (!ok) r.expectationFailed(c, "expected room " + c.args[1] + ", found " + describeRoom(net));
       }});
  runner.addCommand("expect players", {2, 2, "expect players N", [](DriveRunner& r, const DriveCommand& c) {
                                         auto& net = service(r, c);
                                         if (static_cast<long>(net.playerCount()) != r.integer(c, 1))
                                           r.expectationFailed(c, "expected " + c.args[1] +
                                                                      " players, found " + describeRoom(net));
                                       }});
  runner.addCommand("expect host",
                    {2, 2, "expect host true|false", [](DriveRunner& r, const DriveCommand& c) {
                       // Tested before the comparison, as otherwise every word but true would be
                       // taken for false.
                       if (c.args[1] != "true" && c.args[1] != "false")
                         r.scriptError(c, "expect host takes true or false");
                       auto& net = service(r, c);
                       const bool want = c.args[1] == "true";
                       if (net.isHost() != want)
                         r.expectationFailed(
                             c, std::string("expected this game ") + (want ? "to be" : "not to be") +
                                    " the room host (host is player " + std::to_string(net.hostActor()) +
                                    ", this is player " + std::to_string(net.localActor()) + ")");
                     }});
  runner.addCommand(
      "expect player-prop",
      {4, 4, "expect player-prop N KEY VALUE", [](DriveRunner& r, const DriveCommand& c) {
         auto& net = service(r, c);
         const long n = r.integer(c, 1);
         // N is a place in the player list and not an actor number: 2 reads players[1]. Values
         // below 1 are stopped here, since the cast to an unsigned type would make them huge.
         if (n < 1) r.scriptError(c, "players are counted from 1 in join order");
         // A player who is not there is a failed expectation rather than a script error, as it
         // depends on who has joined. The test for a room comes first because the list is read
         // through it.
         if (!net.room() || static_cast<std::size_t>(n) > net.playerCount())
           r.expectationFailed(c, "expected a player " + c.args[1] + ", found " + describeRoom(net));
         const net::Player& p = net.room()->players[static_cast<std::size_t>(n - 1)];
         const net::NetValue* v = net::findProperty(p.properties, c.args[2]);
         // A missing property reads as none, so "expect player-prop 2 KEY none" checks that player
         // 2 does not have it.
         std::string found = "none";
         if (v) {
           // Ints and strings are shown bare so that a script can write them as they are; values
           // of other types are compared with the text that describe gives.
           if (const auto* i = std::get_if<std::int32_t>(v))
             found = std::to_string(*i);
           else if (const auto* s = std::get_if<std::string>(v))
             found = *s;
           else
             found = net::describe(*v);
         }
         if (found != c.args[3])
           r.expectationFailed(c, "expected player " + c.args[1] + " (" + p.nick + ") to have " + c.args[2] +
                                      " = " + c.args[3] + ", found " + found);
       }});
  runner.addCommand("race-tracks", {1, 8, "race-tracks N [N...]", [](DriveRunner& r, const DriveCommand& c) {
                                      LobbyMenu* lobby = LobbyMenu::statics(r.engine()).instance.tryGet();
                                      if (!lobby) r.scriptError(c, "race-tracks needs the menu's lobby");
                                      std::vector<int> tracks;
                                      for (std::size_t i = 0; i < c.args.size(); ++i) {
                                        const long n = r.integer(c, i);
                                        // Tested against the list as it stands now, so a second
                                        // race-tracks can only choose from what the first one
                                        // kept: after "race-tracks 1 2", asking for 3 is a script
                                        // error. Repeating a number is allowed, and both copies
                                        // are stored.
                                        if (std::find(lobby->k.begin(), lobby->k.end(), n) == lobby->k.end())
                                          r.scriptError(
                                              c, "track " + c.args[i] + " is not one the lobby draws from");
                                        tracks.push_back(static_cast<int>(n));
                                      }
                                      // Replaced only once every argument has passed, so a bad
                                      // number leaves the lobby as it was. The order of the
                                      // arguments is kept.
                                      lobby->k = tracks;
                                    }});
  runner.addCommand("leave-room", {0, 0, "leave-room",
                                   [](DriveRunner& r, const DriveCommand& c) { service(r, c).leaveRoom(); }});
  runner.addCommand("expect race-state",
                    {2, 2, "expect race-state STATE", [](DriveRunner& r, const DriveCommand& c) {
                       // Going from word to state and back looks idle, but it rejects a misspelt
                       // state as a script error rather than a failed expectation.
                       const std::string want = stateName(stateArg(r, c, 1));
                       const std::string found = raceState(r.engine());
                       if (found != want)
                         r.expectationFailed(c, "expected the race in " + want + ", found " + found);
                     }});
  runner.addCommand("until-race-state",
                    {1, 2, "until-race-state STATE [S]", [](DriveRunner& r, const DriveCommand& c) {
                       // Checked before the wait, since a misspelt state would otherwise never
                       // match and only show up as a timeout.
                       const std::string want = stateName(stateArg(r, c, 0));
                       r.runUntil(
                           c, [&] { return raceState(r.engine()) == want; }, timeoutArg(r, c, 1),
                           "the race in " + want);
                     }});
  runner.addCommand("until-remote-bikes-moved",
                    {2, 3, "until-remote-bikes-moved N D [S]", [](DriveRunner& r, const DriveCommand& c) {
                       const long n = r.integer(c, 0);
                       const double d = r.number(c, 1);
                       // Each copy's start is where it stood when this command first saw it.
                       std::map<std::int32_t, Vec3> from;
                       // The map of starts lives in this handler and the condition holds it by
                       // reference; that works because runUntil returns before the handler does.
                       r.runUntil(
                           c,
                           [&] {
                             long moved = 0;
                             for (const auto& [number, bike] : remoteBikes(r.engine())) {
                               const Vec3 p = bodyPosition(*bike);
                               // try_emplace stores the position only for a number not seen before
                               // and leaves a known start alone. A bike that joins during the wait
                               // therefore gets its own start and cannot count until a later test.
                               const auto [it, fresh] = from.try_emplace(number, p);
                               // Measures the straight line from the start, not the path ridden,
                               // so a bike that comes back stops counting. For N 2 and D 5, bikes
                               // first seen at x 0 and 10 and now at 6 and 16 are both 6 away, and
                               // the wait ends.
                               if (!fresh && glm::distance(it->second, p) >= d) ++moved;
                             }
                             // The count starts from 0 on every test, so N bikes must be far
                             // enough away at the same moment.
                             return moved >= n;
                           },
                           timeoutArg(r, c, 2),
                           c.args[0] + " other riders' bikes to move " + c.args[1] + " units");
                     }});
  runner.addCommand("until-remote-ragdolls",
                    {1, 2, "until-remote-ragdolls N [S]", [](DriveRunner& r, const DriveCommand& c) {
                       const long n = r.integer(c, 0);
                       auto count = [&] {
                         long k = 0;
                         // The bool adds 1 or 0. The bikes are looked up anew for each count, so
                         // riders who join or leave during the wait are taken into account.
                         for (const auto& [number, bike] : remoteBikes(r.engine())) k += showsRagdoll(*bike);
                         return k;
                       };
                       // At least N is enough here, so a further crash in the same frame does not
                       // make the wait miss its moment; expect remote-ragdolls asks for the exact
                       // number.
                       r.runUntil(
                           c, [&] { return count() >= n; }, timeoutArg(r, c, 1),
                           c.args[0] + " other riders shown as a ragdoll");
                     }});
  runner.addCommand(
      "expect remote-ragdolls",
      {2, 2, "expect remote-ragdolls N", [](DriveRunner& r, const DriveCommand& c) {
         long k = 0;
         for (const auto& [number, bike] : remoteBikes(r.engine())) k += showsRagdoll(*bike);
         if (k != r.integer(c, 1))
           r.expectationFailed(
               c, "expected " + c.args[1] + " other riders shown as a ragdoll, found " + std::to_string(k));
       }});
  runner.addCommand("until-value",
                    {2, 3, "until-value OBJECT MIN [S]", [](DriveRunner& r, const DriveCommand& c) {
                       // Checks the slider once before waiting, so a wrong object fails at once;
                       // inside the wait a missing slider just means not yet.
                       if (!r.object(c, c.args[0]).getComponent<Slider>())
                         r.scriptError(c, "'" + c.args[0] + "' has no slider");
                       const double least = r.number(c, 1);
                       r.runUntil(
                           c,
                           [&] {
                             auto h = r.findObject(c.args[0]);
                             auto slider = h ? h->getComponent<Slider>() : Handle<Slider>{};
                             // Reaching or passing the minimum is enough, as a value that moves in
                             // steps may never equal it exactly.
                             return slider && slider->value() >= least;
                           },
                           timeoutArg(r, c, 2), "the value of " + c.args[0] + " to reach " + c.args[1]);
                     }});
  runner.addCommand("log-wire", {0, 0, "log-wire", [](DriveRunner& r, const DriveCommand& c) {
                                   const auto w = service(r, c).wireFigures();
                                   char line[200];
                                   // The size limit makes snprintf cut an overlong line instead of
                                   // writing past the buffer. The casts give the counters the type
                                   // that %llu expects, whatever their own width.
                                   std::snprintf(line, sizeof line,
                                                 "wire: at room time %.4f sent %llu bytes in %llu datagrams, "
                                                 "received %llu bytes in %llu datagrams",
                                                 service(r, c).time(),
                                                 static_cast<unsigned long long>(w.bytesSent),
                                                 static_cast<unsigned long long>(w.datagramsSent),
                                                 static_cast<unsigned long long>(w.bytesReceived),
                                                 static_cast<unsigned long long>(w.datagramsReceived));
                                   r.engine().log().write(line);
                                 }});
  runner.addCommand("trace-bike-states", {0, 0, "trace-bike-states", [](DriveRunner& r, const DriveCommand&) {
                                            // Clearing the entries makes a second use start a
                                            // fresh trace, so a later write holds only what was
                                            // recorded after it.
                                            r.engine().state<race::BikeStateTrace>().entries.clear();
                                          }});
  runner.addCommand("write-bike-states",
                    {1, 1, "write-bike-states FILE", [](DriveRunner& r, const DriveCommand& c) {
                       const race::BikeStateTrace* trace = r.engine().findState<race::BikeStateTrace>();
                       // Tested before the file is opened, so a script that forgot to start the
                       // trace does not empty an existing file.
                       if (!trace) r.scriptError(c, "write-bike-states needs trace-bike-states before it");
                       std::ofstream out(c.args[0]);
                       out << trace->text();
                       // Tested after writing, which also covers a file that could not be opened,
                       // as output to such a stream leaves it failed.
                       if (!out) r.scriptError(c, "cannot write " + quotedWord(c.args[0]));
                     }});
}

}  // namespace stuntline
