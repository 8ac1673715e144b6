/*
 * Keeps a table of named commands and plays a parsed script through it in three passes: check
 * every line, prepare, then run. Handlers get the runner back and use its helpers to read
 * arguments, find objects and step the game one frame at a time. Failures travel as exceptions: a
 * script error, a failed expectation or a quit unwinds through however many helpers are active up
 * to run, which turns it into exit status 2, 1 or 0. Commands run in script order on one game, so
 * each sees the state the earlier ones left.
 */
#include "drive/DriveRunner.hpp"

#include <cmath>
#include <fstream>

namespace stuntline {

namespace {
// A quit ends the script early; it is not a failure.
struct QuitSignal {};

// Walks the stored entries for the key. The found flag tells a missing key from a stored empty
// string, since both return empty text. An int comes back as decimal text, so a stored 5 equals 5
// in a script but not 05.
std::string prefText(PreferenceStore& prefs, const std::string& key, bool& found) {
  for (const auto& e : prefs.entries()) {
    if (e.key != key) continue;
    found = true;
    return e.type == PreferenceStore::Type::Int ? std::to_string(e.intValue) : e.stringValue;
  }
  found = false;
  return {};
}
}  // namespace

// The core commands go in first, so a module that later adds one of the same names replaces it.
DriveRunner::DriveRunner(Game& game) : game_(game) { addCoreCommands(); }

void DriveRunner::addCommand(const std::string& name, Command command) {
  commands_[name] = std::move(command);
}

const DriveRunner::Command* DriveRunner::lookup(const DriveCommand& c, std::string& key) const {
  key = c.name;
  // Expectations share one command word, so their key takes in the first argument: expect pref KEY
  // VALUE is looked up as "expect pref". That word stays in args, which is why these handlers read
  // from args[1] and their argument limits count it.
  if (c.name == "expect" && !c.args.empty()) key += " " + c.args.front();
  // The key is filled in even on a miss, so that run can name the unknown command.
  auto it = commands_.find(key);
  return it == commands_.end() ? nullptr : &it->second;
}

[[noreturn]] void DriveRunner::scriptError(const DriveCommand& c, const std::string& what) const {
  throw DriveScriptError(c.line, what);
}
[[noreturn]] void DriveRunner::expectationFailed(const DriveCommand& c, const std::string& what) const {
  throw DriveExpectationError(c.line, what);
}

double DriveRunner::number(const DriveCommand& c, std::size_t arg) const {
  const std::string& s = c.args.at(arg);
  try {
    std::size_t used = 0;
    const double v = std::stod(s, &used);
    // The whole word must be used up: stod reads 5 from "5s" but uses 1 of 2 characters, so the
    // word is refused. The finite check turns away "nan" and "inf", which stod accepts and which
    // would break comparisons with a time or distance.
    if (used == s.size() && std::isfinite(v)) return v;
  } catch (...) {
  }
  // Thrown outside the try, because the catch-all above would swallow it. Words that stod rejects
  // or finds out of range end up here too.
  scriptError(c, quotedWord(s) + " is not a number");
}

long DriveRunner::integer(const DriveCommand& c, std::size_t arg) const {
  const std::string& s = c.args.at(arg);
  try {
    std::size_t used = 0;
    const long v = std::stol(s, &used);
    // "12.5" stops at the point with 2 of 4 characters used, so it is refused rather than cut to
    // 12.
    if (used == s.size()) return v;
  } catch (...) {
  }
  scriptError(c, quotedWord(s) + " is not a whole number");
}

Handle<SceneObject> DriveRunner::findObject(const std::string& nameOrPath) const {
  Engine& e = game_.engine();
  if (const auto slash = nameOrPath.find('/'); slash != std::string::npos) {
    // A full path from a root wins over the reading that starts at a named object. The recursive
    // call below gets a name without a slash, so it goes one level deep at most.
    if (auto h = e.findByPath(nameOrPath)) return h;
    // Not from a root: the path starts at the object its first name finds ("Level6/Lock").
    auto start = findObject(nameOrPath.substr(0, slash));
    return start ? start->findChild(std::string_view(nameOrPath).substr(slash + 1)) : Handle<SceneObject>{};
  }
  if (auto h = e.findByName(nameOrPath)) return h;
  // Not active anywhere: the first of that name in hierarchy order.
  Handle<SceneObject> found;
  // The lambda takes itself as a parameter because it has no name to call itself by. It visits a
  // parent before its children, and once found is set each level still open returns without
  // looking further.
  auto walk = [&](auto&& self, const std::vector<std::shared_ptr<SceneObject>>& list) -> void {
    for (const auto& o : list) {
      if (found) return;
      // Skipping the object also skips everything below it, so a name is not matched inside a
      // hierarchy that is going away.
      if (o->markedForDestroy()) continue;
      if (o->name() == nameOrPath) {
        found = o->handle();
        return;
      }
      self(self, o->children());
    }
  };
  walk(walk, e.roots());
  return found;
}

SceneObject& DriveRunner::object(const DriveCommand& c, const std::string& nameOrPath) {
  auto h = findObject(nameOrPath);
  if (!h) scriptError(c, "no object " + quotedWord(nameOrPath));
  return *h;
}

void DriveRunner::runFrames(long count) {
  for (long i = 0; i < count; ++i) {
    game_.runFrame();
    // Tested after every frame, so a quit stops a long count at once. The throw also leaves
    // whatever loop called this, such as runUntil or the seconds command, without those having to
    // test for it. A count of 0 runs nothing and tests nothing.
    if (game_.engine().quitRequested()) throw QuitSignal{};
  }
}

void DriveRunner::runUntil(const DriveCommand& c, const std::function<bool()>& done, double timeout,
                           const std::string& what) {
  double waited = 0;
  // The condition is tested before the timeout, so one that already holds costs no frame, and a
  // timeout of 0 still gets one test. With a timeout of 1 and frames of 0.25 s, four frames run
  // and the condition is tested five times, the last time after the final frame.
  while (!done()) {
    if (waited >= timeout)
      expectationFailed(c, "expected " + what + " within " + std::to_string(timeout) + " s");
    runFrames(1);
    // Unscaled time keeps the timeout running when the game sets its time scale to 0, as a pause
    // may do.
    waited += game_.engine().time().unscaledDelta();
  }
}

nlohmann::json DriveRunner::dump() const {
  using nlohmann::json;
  Engine& e = game_.engine();
  json out;
  out["scene"] = game_.scenes().currentName();
  out["buildIndex"] = game_.scenes().currentBuildIndex();
  out["timeScale"] = e.time().timeScale();
  out["frame"] = e.time().frameCount();
  out["unscaledTime"] = e.time().unscaledTime();
  json statics = json::object();
  // Each static is read through its function now, so the dump holds the values of this moment.
  for (const auto& [name, read] : e.statics().all()) statics[name] = read();
  out["statics"] = statics;
  json objects = json::array();
  // Writes a flat array in hierarchy order, each object ahead of its children; the nesting can be
  // read back from the path. Inactive objects are included, with both active flags, but objects
  // marked for destruction are left out along with their children.
  auto walk = [&](auto&& self, const std::vector<std::shared_ptr<SceneObject>>& list) -> void {
    for (const auto& o : list) {
      if (o->markedForDestroy()) continue;
      json j;
      j["path"] = o->path();
      j["name"] = o->name();
      j["tag"] = o->tag();
      j["layer"] = e.layers().name(o->layer());
      j["activeSelf"] = o->activeSelf();
      j["activeInHierarchy"] = o->activeInHierarchy();
      const Vec3 p = o->transform().position();
      const Vec3 r = o->transform().eulerAngles();
      j["position"] = {p.x, p.y, p.z};
      j["rotation"] = {r.x, r.y, r.z};
      // Extensions run after the common fields are set, so they can read them, and one that writes
      // the same key replaces the value.
      for (const auto& ext : dumpExtensions_) ext(*o, j);
      // The entry is moved away here, so nothing may touch j after this line.
      objects.push_back(std::move(j));
      self(self, o->children());
    }
  };
  walk(walk, e.roots());
  out["objects"] = objects;
  return out;
}

void DriveRunner::addCoreCommands() {
  addCommand("frames", {1, 1, "frames N", [](DriveRunner& r, const DriveCommand& c) {
                          const long n = r.integer(c, 0);
                          if (n < 0) r.scriptError(c, "frames takes a count of 0 or more");
                          r.runFrames(n);
                        }});
  addCommand("seconds", {1, 1, "seconds S", [](DriveRunner& r, const DriveCommand& c) {
                           const double s = r.number(c, 0);
                           double passed = 0;
                           // The small margin absorbs rounding in the sum. Ten frames of 0.1 s add
                           // up to just under 1, and without it "seconds 1" would run an eleventh
                           // frame.
                           while (passed + 1e-9 < s) {
                             r.runFrames(1);
                             passed += r.engine().time().unscaledDelta();
                           }
                         }});
  addCommand("load", {1, 1, "load NAME", [](DriveRunner& r, const DriveCommand& c) {
                        auto& scenes = r.game().scenes();
                        // A name outside the build list is a mistake in the script (status 2),
                        // while a listed scene that fails to load counts against the game (status
                        // 1).
                        if (scenes.buildIndexOf(c.args[0]) < 0)
                          r.scriptError(c, "no scene " + quotedWord(c.args[0]) + " in the build list");
                        try {
                          scenes.loadNow(c.args[0]);
                        } catch (const SceneLoadError& e) {
                          r.expectationFailed(c, std::string("scene failed to load: ") + e.what());
                        }
                      }});
  addCommand("until-scene", {1, 2, "until-scene NAME [S]", [](DriveRunner& r, const DriveCommand& c) {
                               const double timeout = c.args.size() > 1 ? r.number(c, 1) : 30.0;
                               r.runUntil(
                                   c, [&] { return r.game().scenes().currentName() == c.args[0]; }, timeout,
                                   "scene " + c.args[0] + " (now " + r.game().scenes().currentName() + ")");
                             }});
  addCommand("set-pref", {3, 3, "set-pref KEY int N | set-pref KEY string TEXT",
                          [](DriveRunner& r, const DriveCommand& c) {
                            auto& prefs = r.engine().preferences();
                            if (c.args[1] == "int") {
                              const long v = r.integer(c, 2);
                              // Checked while the value is still a long, since the cast below
                              // would change a number that does not fit an int.
                              if (v < INT32_MIN || v > INT32_MAX)
                                r.scriptError(c, "value out of the int range");
                              prefs.setInt(c.args[0], static_cast<int>(v));
                            } else if (c.args[1] == "string") {
                              prefs.setString(c.args[0], c.args[2]);
                            } else {
                              r.scriptError(c, "set-pref takes int or string, not " + quotedWord(c.args[1]));
                            }
                          }});
  addCommand("expect pref",
             {3, 3, "expect pref KEY VALUE", [](DriveRunner& r, const DriveCommand& c) {
                bool found = false;
                const std::string v = prefText(r.engine().preferences(), c.args[1], found);
                if (!found)
                  r.expectationFailed(c, "expected pref " + c.args[1] + " = '" + c.args[2] + "', found none");
                // Compared as text for both types, so the script must write an int just as
                // to_string does.
                if (v != c.args[2])
                  r.expectationFailed(
                      c, "expected pref " + c.args[1] + " = '" + c.args[2] + "', found '" + v + "'");
              }});
  addCommand("expect no-pref", {2, 2, "expect no-pref KEY", [](DriveRunner& r, const DriveCommand& c) {
                                  bool found = false;
                                  const std::string v = prefText(r.engine().preferences(), c.args[1], found);
                                  if (found)
                                    r.expectationFailed(
                                        c, "expected no pref " + c.args[1] + ", found '" + v + "'");
                                }});
  addCommand("expect scene", {2, 2, "expect scene NAME", [](DriveRunner& r, const DriveCommand& c) {
                                const std::string& now = r.game().scenes().currentName();
                                if (now != c.args[1])
                                  r.expectationFailed(c, "expected scene " + c.args[1] + ", found " + now);
                              }});
  addCommand("expect log", {2, 2, "expect log TEXT", [](DriveRunner& r, const DriveCommand& c) {
                              if (!r.engine().log().contains(c.args[1]))
                                r.expectationFailed(c, "expected a log line containing '" + c.args[1] + "'");
                            }});
  addCommand("expect log-count", {3, 3, "expect log-count TEXT N", [](DriveRunner& r, const DriveCommand& c) {
                                    const long want = r.integer(c, 2);
                                    long found = 0;
                                    // Counts lines, not occurrences: a line that holds the text
                                    // twice adds one.
                                    for (const auto& line : r.engine().log().lines())
                                      if (line.find(c.args[1]) != std::string::npos) ++found;
                                    if (found != want)
                                      r.expectationFailed(c, "expected " + std::to_string(want) +
                                                                 " log lines containing '" + c.args[1] +
                                                                 "', found " + std::to_string(found));
                                  }});
  addCommand("expect static", {3, 3, "expect static NAME VALUE", [](DriveRunner& r, const DriveCommand& c) {
                                 auto v = r.engine().statics().read(c.args[1]);
                                 // A name the game does not know is a script error; only a known
                                 // static with another value fails the expectation.
                                 if (!v) r.scriptError(c, "no game static " + quotedWord(c.args[1]));
                                 if (*v != c.args[2])
                                   r.expectationFailed(
                                       c, "expected " + c.args[1] + " = " + c.args[2] + ", found " + *v);
                               }});
  addCommand("dump", {1, 1, "dump FILE", [](DriveRunner& r, const DriveCommand& c) {
                        std::ofstream out(c.args[0]);
                        // Opening the stream empties an existing file, so a second dump to the
                        // same name replaces the first.
                        if (!out) r.scriptError(c, "cannot write " + c.args[0]);
                        out << r.dump().dump(2) << '\n';
                      }});
}

int DriveRunner::run(const std::vector<DriveCommand>& script, std::ostream& err) {
  // Check the whole script first: a typo on line 90 should not cost 89 lines of play.
  for (const auto& c : script) {
    std::string key;
    const Command* cmd = lookup(c, key);
    if (!cmd) {
      err << "drive: line " << c.line << ": unknown command " << quotedWord(key) << '\n';
      return 2;
    }
    const int argc = static_cast<int>(c.args.size());
    if (argc < cmd->minArgs || argc > cmd->maxArgs) {
      err << "drive: line " << c.line << ": wrong number of arguments; usage: " << cmd->usage << '\n';
      return 2;
    }
  }
  // A separate pass, so that no prepare step takes effect when a later line of the script is
  // rejected. Lookups from here on cannot miss, as the pass above has found every command.
  for (const auto& c : script) {
    std::string key;
    if (const Command* cmd = lookup(c, key); cmd->prepare) cmd->prepare(*this, c);
  }
  std::size_t done = 0;
  try {
    for (const auto& c : script) {
      std::string key;
      lookup(c, key)->run(*this, c);
      // Reached only when the command returns, so after a throw done is the index of the command
      // that was running.
      ++done;
    }
  } catch (const QuitSignal&) {
    // The interrupted command counts neither as done nor as left. If the third of five commands
    // quits, done is 2 and left is 2.
    const std::size_t left = script.size() - done - 1;
    engine().log().write("drive: the application quit with " + std::to_string(left) + " command" +
                         (left == 1 ? "" : "s") + " left unrun");
    return 0;
  } catch (const DriveExpectationError& e) {
    // The message already carries its line number. This handler and the next must stay ahead of
    // the one for std::exception, their base class, which would put the line in front a second
    // time and give script errors status 1.
    err << e.what() << '\n';
    return 1;
  } catch (const DriveScriptError& e) {
    err << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    const int line = done < script.size() ? script[done].line : 0;
    err << "drive: line " << line << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace stuntline
