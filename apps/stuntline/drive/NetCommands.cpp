#include "drive/NetCommands.hpp"

#include "platform/net/NetworkService.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/TextLabel.hpp"

namespace stuntline {

namespace {

net::NetworkService& service(DriveRunner& r, const DriveCommand& c) {
  auto* s = r.engine().service<net::NetworkService>();
  if (!s) r.scriptError(c, "this game has no room service");
  return *s;
}

double timeoutArg(DriveRunner& r, const DriveCommand& c, std::size_t arg) {
  return c.args.size() > arg ? r.number(c, arg) : 30.0;
}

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

std::string describeRoom(const net::NetworkService& net) {
  if (!net.room()) return "no room";
  std::string out = "room '" + net.room()->name + "' of " + std::to_string(net.playerCount()) + ":";
  for (const auto& p : net.room()->players) out += " " + std::to_string(p.actor) + "=" + p.nick;
  return out;
}

}  // namespace

void addNetCommands(DriveRunner& runner) {
  runner.addCommand("until-players",
                    {1, 2, "until-players N [S]", [](DriveRunner& r, const DriveCommand& c) {
                       const long n = r.integer(c, 0);
                       auto& net = service(r, c);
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
                             auto h = r.findObject(c.args[0]);
                             auto label = h ? h->getComponent<TextLabel>() : Handle<TextLabel>{};
                             return label && label->text == c.args[1];
                           },
                           timeoutArg(r, c, 2), "the text of " + c.args[0] + " to be \"" + c.args[1] + "\"");
                     }});
  runner.addCommand("until-texture",
                    {2, 3, "until-texture OBJECT PATH [S]", [](DriveRunner& r, const DriveCommand& c) {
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
         if (n < 1) r.scriptError(c, "players are counted from 1 in join order");
         if (!net.room() || static_cast<std::size_t>(n) > net.playerCount())
           r.expectationFailed(c, "expected a player " + c.args[1] + ", found " + describeRoom(net));
         const net::Player& p = net.room()->players[static_cast<std::size_t>(n - 1)];
         const net::NetValue* v = net::findProperty(p.properties, c.args[2]);
         std::string found = "none";
         if (v) {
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
}

}  // namespace stuntline
