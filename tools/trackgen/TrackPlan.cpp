// Reading and laying out track plans (see TrackPlan.hpp).
#include "TrackPlan.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string_view>

#include "PlanLines.hpp"

namespace trackgen {
namespace {

// Points are even in x, so a ramp 12 long gets one every 1. More steps make the curve smoother and
// the profile longer; the piece's two ends stay where they are.
constexpr int kCurveSteps = 12;  // profile points per curved piece

// Height (0 to 1) along a kicker at t (0 to 1): a quadratic entry over the first four
// fifths that runs on tangentially into a straight.
float kickerShape(float t) {
  // Where the curve turns into the straight.
  constexpr float e = 0.8f;
  // Chosen so that the shape is exactly 1 at t = 1: here 1 / 0.96, about 1.042. Derived from e, so
  // e can change alone.
  constexpr float a = 1 / (2 * e - e * e);
  // Both branches give a * e * e, about 0.667, at t = e, and both have the slope 2 * a * e there,
  // about 1.667, so there is no kink. A ramp of 3 over 12 leaves its lip at 1.667 * 3 / 12, a
  // gradient of about 0.42.
  return t < e ? a * t * t : a * e * e + 2 * a * e * (t - e);
}

// A word from the plan as a message shows it: quoted, and cut short when it is long, so a
// line of garbage does not become a page of error.
std::string quoted(const std::string& word) {
  constexpr std::size_t kShown = 40;
  if (word.size() <= kShown) return "'" + word + "'";
  return "'" + word.substr(0, kShown) + "\u2026'";
}

// The ranges are spelled out for ASCII, so the answer doesn't depend on the locale. Dots and
// slashes are refused, which keeps the name a single file name once ".json" is added.
bool plainName(const std::string& name) {
  return !name.empty() && name.size() <= PlanLimits::kNameLength &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
         });
}

// A stream drops trailing zeros, so a limit reads as 20000, where std::to_string would give
// 20000.000000.
std::string shown(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Takes a plan line's arguments off its stream one by one, each call using the next word. It holds
// the source's name by reference, so that string must outlive it, and readPlan sets line before
// parsing, as every message quotes it.
struct Reader {
  const std::string& source;
  int line = 0;
  // Marked as never returning, so callers need no return or else after it; number relies on this
  // in its catch.
  [[noreturn]] void fail(const std::string& what) const {
    throw PlanError(source + ":" + std::to_string(line) + ": " + what);
  }
  // A finite decimal number: nan, inf and values beyond a float are refused.
  float number(std::istringstream& in, const char* what) const {
    std::string word;
    if (!(in >> word)) fail(std::string("missing ") + what);
    try {
      std::size_t used = 0;
      const float v = std::stof(word, &used);
      // stof stops at the first character it can't use: "12m" gives 12 with used at 2 of 3.
      // Throwing here sends that case through the same message as the errors stof throws itself.
      if (used != word.size() || !std::isfinite(v)) throw std::invalid_argument(word);
      return v;
    } catch (const std::exception&) {
      fail(std::string("expected a number for ") + what + ", found " + quoted(word));
    }
  }
  // The limit itself is allowed, on both sides.
  float within(std::istringstream& in, const char* what, float limit) const {
    const float v = number(in, what);
    if (std::fabs(v) > limit) fail(std::string(what) + " must be within " + shown(limit) + " either way");
    return v;
  }
  // Zero is refused, so a piece of ground moves the track forward and never back.
  float positive(std::istringstream& in, const char* what, float limit) const {
    const float v = number(in, what);
    if (v <= 0) fail(std::string(what) + " must be above 0");
    if (v > limit) fail(std::string(what) + " must be at most " + shown(limit));
    return v;
  }
  // Call it after a line's last argument: it turns a surplus word, such as the 3 in "flat 60 3",
  // into an error instead of dropping it.
  void end(std::istringstream& in) const {
    std::string extra;
    if (in >> extra) fail("unexpected " + quoted(extra));
  }
  // Expects the count with the new item already added, so exactly limit items pass.
  void atMost(int count, int limit, const char* what) const {
    if (count > limit) fail("more than " + std::to_string(limit) + " " + what + " in a plan");
  }
};

}  // namespace

// Counts placed markers, and readPlan places the coins near its end, so the answer holds for a
// finished plan.
int Plan::coinCount() const {
  return static_cast<int>(std::count_if(markers.begin(), markers.end(),
                                        [](const Marker& m) { return m.kind == Marker::Kind::Coin; }));
}

// Joins the sections' profiles into one line, so the last point before a gap and the first after
// it are neighbours and the gap is bridged. With ground ending at (20, 3) and going on at (28, 5),
// x = 24 gives 4. Before the first point or after the last, the end's height holds; with no ground
// it is 0. It relies on x never falling from one point to the next, and builds the whole list on
// each call.
float Plan::groundAt(float x) const {
  std::vector<Point> all;
  for (const auto& s : sections) all.insert(all.end(), s.profile.begin(), s.profile.end());
  if (all.empty()) return 0;
  if (x <= all.front().x) return all.front().y;
  for (std::size_t i = 1; i < all.size(); ++i) {
    if (x <= all[i].x) {
      const Point a = all[i - 1], b = all[i];
      // Two points at practically the same x would make the division below blow up, so the later
      // one's height is taken.
      if (b.x - a.x <= 1e-6f) return b.y;
      return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
  }
  return all.back().y;
}

Plan readPlan(const std::string& text, const std::string& source) {
  // Checked before planLines, so an oversized text is never split into lines.
  if (text.size() > PlanLimits::kTextBytes)
    throw PlanError(source + ": the plan is longer than " + std::to_string(PlanLimits::kTextBytes) +
                    " bytes");
  Plan plan;
  Reader r{source};
  Point cursor{0, 0};
  // True before the first ground and right after a gap. It makes the next piece open a section,
  // and refuses markers that need ground under them.
  bool newSection = true;
  // Needed as plan.world starts with the default, so its value can't tell whether a world line was
  // seen.
  bool worldNamed = false;
  int pieces = 0, coinTotal = 0, checkpoints = 0, containers = 0, hintCount = 0;
  // Coins may reach over ground that later lines lay, so they wait here with their starting x
  // until the whole track is known.
  struct PendingCoins {
    int count;
    float height, spacing, from;
  };
  std::vector<PendingCoins> coins;
  // Hints wait for the same reason, and keep their line for an error found after the reading is
  // over.
  struct PendingHint {
    float x;
    std::string text;
    int line;
  };
  std::vector<PendingHint> hints;
  // Each piece and gap moves the cursor on; the track stays within its bounds.
  auto advance = [&](float length, float rise) {
    // Counts gaps too, and runs before the piece's curve points are added, so a plan over the
    // limit stops early.
    r.atMost(++pieces, PlanLimits::kPieces, "pieces and gaps");
    cursor = {cursor.x + length, cursor.y + rise};
    if (cursor.x > PlanLimits::kTrackLength)
      r.fail("the track runs past " + shown(PlanLimits::kTrackLength) + " in length");
    if (std::fabs(cursor.y) > PlanLimits::kHeight)
      r.fail("the ground leaves the height range of " + shown(PlanLimits::kHeight) + " either way");
  };
  auto ground = [&](const char* kind) -> Section& {
    // Must run before advance: a new section's first point is the cursor, which has to be the
    // piece's start and not its end. The reference returned points into plan.sections and holds
    // until another section is added.
    if (newSection) {
      plan.sections.push_back({{cursor}, {}});
      newSection = false;
    }
    plan.sections.back().pieces.push_back(kind);
    return plan.sections.back();
  };

  for (const PlanLine& planLine : planLines(text, source)) {
    r.line = planLine.number;
    std::istringstream in(planLine.text);
    std::string word;
    if (!(in >> word)) continue;
    // An empty name doubles as "no level line yet", so every other line below can count on the
    // level being named.
    if (plan.level.empty() && word != "level") r.fail("a plan starts with 'level NAME'");

    if (word == "level") {
      if (!plan.level.empty()) r.fail("the level is named twice");
      if (!(in >> plan.level)) r.fail("missing the level's name");
      r.end(in);
      if (!plainName(plan.level))
        r.fail("the level's name " + quoted(plan.level) + " is not a plain name (up to " +
               std::to_string(PlanLimits::kNameLength) + " letters, digits, '_' or '-')");
    } else if (word == "world") {
      if (worldNamed) r.fail("the world is named twice");
      std::string name;
      if (!(in >> name)) r.fail("missing the world's name");
      r.end(in);
      // worldOf draws an unknown name as the default world, so a misspelt one has to be caught
      // here to be noticed.
      if (!findWorld(name)) {
        std::string known;
        for (const auto w : worldNames()) known += (known.empty() ? "" : ", ") + std::string(w);
        r.fail("no world named " + quoted(name) + " (the worlds: " + known + ")");
      }
      plan.world = name;
      worldNamed = true;
    } else if (word == "start") {
      plan.startX = r.within(in, "the start x", PlanLimits::kTrackLength);
      r.end(in);
    } else if (word == "flat" || word == "slope") {
      const float length = r.positive(in, "length", PlanLimits::kPieceLength);
      // A flat doesn't read a rise, so a second number on its line is left for end to refuse.
      const float rise = word == "slope" ? r.within(in, "rise", PlanLimits::kRise) : 0;
      r.end(in);
      Section& s = ground(word == "flat" ? "Flat" : "Slope");
      advance(length, rise);
      s.profile.push_back(cursor);
    } else if (word == "ramp" || word == "landing") {
      const float length = r.positive(in, "length", PlanLimits::kPieceLength);
      const float rise = r.within(in, "rise", PlanLimits::kRise);
      r.end(in);
      if (word == "ramp" && rise <= 0) r.fail("a ramp rises: give a rise above 0");
      if (word == "landing" && rise >= 0) r.fail("a landing falls: give a rise below 0");
      // Kept because advance moves the cursor, while the curve is measured from the piece's start.
      const Point from = cursor;
      Section& s = ground(word == "ramp" ? "Ramp" : "Landing");
      advance(length, rise);
      // Starts at 1, since the point at t = 0 is already in the profile, as the section's first or
      // the last piece's end.
      for (int i = 1; i <= kCurveSteps; ++i) {
        const float t = static_cast<float>(i) / kCurveSteps;
        // A kicker curves up over most of its length and runs straight for the last fifth,
        // so a bike leaves it pitched up moderately rather than looping out (all curve) or
        // diving (mostly straight); a landing is the same turned round.
        const float shape = word == "ramp" ? kickerShape(t) : 1 - kickerShape(1 - t);
        s.profile.push_back({from.x + length * t, from.y + rise * shape});
      }
      // The curve's last point can differ from advance's sum by rounding, so the cursor takes the
      // point itself and the next piece joins on exactly.
      cursor = s.profile.back();
    } else if (word == "gap") {
      const float length = r.positive(in, "length", PlanLimits::kPieceLength);
      float dy = 0;
      std::string more;
      // The height change is optional. Reading the word to see whether it exists uses it up, so it
      // gets a stream of its own to be parsed as a number.
      if (in >> more) {
        std::istringstream again(more);
        dy = r.within(again, "the height change", PlanLimits::kRise);
      }
      r.end(in);
      // Without ground yet, newSection is true as well, so a gap before the first piece passes and
      // just moves where the track begins.
      if (newSection && !plan.sections.empty()) r.fail("two gaps in a row");
      advance(length, dy);
      newSection = true;
    } else if (word == "coins") {
      // Read as a float to share the range checks; whole numbers up to the limit are exact in one,
      // and a fraction is refused below. With each count bounded and the total checked on every
      // line, the sum can't overflow.
      const float count = r.positive(in, "count", static_cast<float>(PlanLimits::kCoins));
      const float height = r.positive(in, "height", PlanLimits::kSize);
      const float spacing = r.positive(in, "spacing", PlanLimits::kSize);
      r.end(in);
      if (count != std::floor(count)) r.fail("a whole number of coins");
      coinTotal += static_cast<int>(count);
      r.atMost(coinTotal, PlanLimits::kCoins, "coins");
      coins.push_back({static_cast<int>(count), height, spacing, cursor.x});
    } else if (word == "checkpoint" || word == "finish") {
      r.end(in);
      if (newSection) r.fail(word + " needs ground under it");
      if (word == "checkpoint") r.atMost(++checkpoints, PlanLimits::kCheckpoints, "checkpoints");
      // Stands at the end of the ground laid so far. A second finish isn't refused here but by the
      // count after the loop.
      plan.markers.push_back({word == "finish" ? Marker::Kind::Finish : Marker::Kind::CheckPoint, cursor});
    } else if (word == "hint") {
      // Laid where it is needed without a piece of its own: the ground stays as it was.
      const float ahead = r.within(in, "the distance ahead", PlanLimits::kPieceLength);
      std::string text;
      // Takes the rest of the line, spaces included, so the blanks around the text are trimmed
      // below while those within it stay. No call to end is needed, as nothing is left over.
      std::getline(in, text);
      const auto first = text.find_first_not_of(" \t");
      text = first == std::string::npos ? std::string()
                                        : text.substr(first, text.find_last_not_of(" \t") + 1 - first);
      if (text.empty()) r.fail("a hint needs its line of text");
      if (text.size() > PlanLimits::kHintLength)
        r.fail("a hint is at most " + std::to_string(PlanLimits::kHintLength) + " characters, found " +
               std::to_string(text.size()));
      // Also keeps one byte to a character, which hintSign counts on when it sizes the board by
      // the text's length.
      const auto odd = std::find_if(text.begin(), text.end(), [](char c) {
        return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::string_view(" .,:;!?'()<>+-/").find(c) != std::string_view::npos);
      });
      if (odd != text.end())
        r.fail("a hint holds letters, digits, spaces and plain punctuation, not " +
               quoted(std::string(1, *odd)));
      r.atMost(++hintCount, PlanLimits::kHints, "hints");
      // The distance is added to the x reached so far; whether that lies on the track is checked
      // once the track is complete.
      hints.push_back({cursor.x + ahead, text, r.line});
    } else if (word == "container") {
      const float width = r.positive(in, "width", PlanLimits::kSize);
      const float height = r.positive(in, "height", PlanLimits::kSize);
      Marker::Motion motion = Marker::Motion::None;
      if (std::string how; in >> how) {
        if (how == "sink")
          motion = Marker::Motion::Sink;
        else if (how == "tip")
          motion = Marker::Motion::Tip;
        else
          r.fail("a container may 'sink' or 'tip', not " + quoted(how));
      }
      r.end(in);
      if (newSection) r.fail("a container needs ground under it");
      r.atMost(++containers, PlanLimits::kContainers, "containers");
      // The cursor is the container's near end and the marker its middle: 12 wide from x = 40
      // gives 46. The cursor stays put, so the pieces that follow lay the ground beneath it.
      Marker m{Marker::Kind::Container, {cursor.x + width / 2, cursor.y}, width, height};
      m.motion = motion;
      plan.markers.push_back(m);
    } else if (word == "dropramp") {
      const float length = r.positive(in, "length", PlanLimits::kSize);
      const float rise = r.positive(in, "rise", PlanLimits::kSize);
      r.end(in);
      if (newSection) r.fail("a drop ramp needs ground under it");
      r.atMost(++containers, PlanLimits::kContainers, "containers");
      // Unlike a container's, its position is where it starts, with the length and rise stored as
      // width and height.
      plan.markers.push_back({Marker::Kind::DropRamp, cursor, length, rise});
    } else if (word == "liftgate") {
      const float reach = r.positive(in, "the distance to the gate", PlanLimits::kPieceLength);
      r.end(in);
      if (newSection) r.fail("a lift gate's pad needs ground under it");
      r.atMost(++containers, PlanLimits::kContainers, "containers");
      // The marker is the pad; the gate's own place is at.x + reach.
      Marker m{Marker::Kind::LiftGate, cursor};
      m.reach = reach;
      plan.markers.push_back(m);
    } else if (word == "race") {
      r.end(in);
      plan.race = true;
    } else {
      r.fail("unknown piece " + quoted(word));
    }
  }
  // Any line with a word on it must have named the level or failed, so this catches a text with
  // nothing but blank lines.
  if (plan.level.empty()) throw PlanError(source + ": empty plan (it starts with 'level NAME')");
  // The hints' range below takes the first and last section, which would be undefined on an empty
  // list.
  if (plan.sections.empty()) throw PlanError(source + ": the plan lays no ground");
  const auto finishes = std::count_if(plan.markers.begin(), plan.markers.end(),
                                      [](const Marker& m) { return m.kind == Marker::Kind::Finish; });
  if (finishes != 1) throw PlanError(source + ": a plan has one finish, found " + std::to_string(finishes));
  // Each coin takes the ground under its own x, so a row follows slopes and crosses a gap on the
  // straight line between its edges. For "coins 5 1.2 2.5" laid at 60 they stand at 60, 62.5, 65,
  // 67.5 and 70. Multiplying instead of adding up the spacing keeps rounding from building along
  // the row.
  for (const auto& c : coins)
    for (int i = 0; i < c.count; ++i) {
      const float x = c.from + static_cast<float>(i) * c.spacing;
      plan.markers.push_back({Marker::Kind::Coin, {x, plan.groundAt(x) + c.height}});
    }
  // After every other marker, so the scene's other objects keep their names and order.
  const float firstX = plan.sections.front().profile.front().x, lastX = plan.sections.back().profile.back().x;
  for (const auto& h : hints) {
    if (h.x < firstX || h.x > lastX) {
      // The loop left the reader on the plan's last line, so the hint's own is put back for the
      // message.
      r.line = h.line;
      r.fail("the hint stands at " + shown(h.x) + ", off the track (" + shown(firstX) + " to " +
             shown(lastX) + ")");
    }
    Marker m{Marker::Kind::Hint, {h.x, plan.groundAt(h.x)}};
    m.text = h.text;
    plan.markers.push_back(m);
  }
  return plan;
}

}  // namespace trackgen
