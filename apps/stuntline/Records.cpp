// The world records' keeper (see Records.hpp).
#include "Records.hpp"

#include <array>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "Game.hpp"
#include "LevelVersion.hpp"
#include "core/Service.hpp"
#include "platform/net/Messages.hpp"
#include "platform/net/RecordsClient.hpp"
#include "platform/prefs/SqlitePreferenceStore.hpp"
#include "replay/BestRides.hpp"
#include "replay/RideDirector.hpp"
#include "replay/RideHash.hpp"
#include "storage/LevelBests.hpp"
#include "storage/PreferenceKeys.hpp"
#include "ui/LevelGrid.hpp"
#include "ui/WorldRecords.hpp"

namespace stuntline {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The levels whose best rides are looked at: the level records' range.
constexpr int kRecordLevels = 48;
constexpr auto kReconnectAfter = 5s;
constexpr auto kLaterAfter = 30s;
// Each waiting submission is asked about once per interval, so three waiting rides make three
// requests a second.
constexpr auto kVerdictEvery = 1s;
constexpr auto kStandingsEvery = 5s;
constexpr auto kScanEvery = 1s;  // how often the best rides are looked over for one to submit
// How long the grid's standings of a level are kept before the grid asks for them again
// (a verdict on the player's own ride brings them afresh at once).
constexpr auto kGridStandingsFor = 60s;

net::Board boardOf(RecordBoardKind k) {
  return k == RecordBoardKind::Time ? net::Board::Time : net::Board::Score;
}

std::string valueText(RecordBoardKind k, int value) {
  return k == RecordBoardKind::Time ? runTimeText(value) : std::to_string(value);
}

// Draws 32 hexadecimal digits, each from the low four bits of one draw of the generator. The
// length has to agree with the check in identity(): an id of another length would be thrown away
// and drawn anew at each call.
std::string newIdentity() {
  std::random_device seed;
  std::mt19937_64 draw((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) id += kHex[draw() & 0xf];
  return id;
}

// Works by request and cache: the requests go out through client_, and their handlers fill
// standings_, recordRides_, waiting_ and notes_ when answers come. The const questions of
// WorldRecords read those maps and send nothing, so a menu page may ask them as often as it draws
// and sees the last answer received. latePhase drives the connection, the submitting and the
// verdicts.
class RecordKeeper final : public Service, public WorldRecords {
 public:
  // Opens no connection; the first latePhase does that. With no `bests` the keeper submits nothing
  // but still answers for the boards.
  RecordKeeper(Engine& engine, const Content& content, std::optional<std::filesystem::path> bests,
               std::string host, std::uint16_t port)
      : engine_(engine), content_(content), bests_(std::move(bests)), host_(std::move(host)), port_(port) {}

  void latePhase(Engine&) override {
    const auto now = Clock::now();
    if (!client_ || client_->state() == net::RecordsClient::State::Closed) {
      if (now < reconnectAt_) return;
      // Set before the attempt, so a failed one also waits: an attempt begun at second 10 is
      // followed by another at second 15 at the earliest.
      reconnectAt_ = now + kReconnectAfter;
      if (client_) log("records: the records service at " + where() + " cannot be reached; trying again");
      std::string error;
      client_ = net::RecordsClient::connect(host_, port_, &error, 3000);
      // This flag is otherwise cleared by the answer to the submission. An answer lost with the
      // old connection would leave it set and stop all further submitting. The ride itself was not
      // marked as sent, so the next scan finds it again; waiting_ is kept, and its verdicts are
      // asked for over the new connection.
      submitting_ = false;
      gridAskedAt_.clear();  // what was asked over the lost connection may not have been answered
      if (!client_) return log("records: " + error);
    }
    client_->poll(0);
    if (client_->state() != net::RecordsClient::State::Connected) return;
    // Three conditions hold a submission back: one still unanswered, the rest after a "later"
    // answer, and the spacing of the scans, which read preferences for up to 48 levels in two
    // rankings.
    if (!submitting_ && now >= laterAt_ && now >= scanAt_) {
      scanAt_ = now + kScanEvery;
      submitNext();
    }
    if (now >= verdictAt_ && !waiting_.empty()) {
      verdictAt_ = now + kVerdictEvery;
      // The verdict's handler erases from waiting_, so this loop relies on ask() returning before
      // any handler runs.
      for (const auto& [id, level] : waiting_) askVerdict(id, level);
    }
    // The win page's line is kept fresh while the page asks for it.
    if (!winLevel_.empty() && now - winAskedAt_ < std::chrono::seconds(1) && now >= standingsAt_) {
      // One timer serves whichever level is on the win page. If another level's page opens 2 s
      // after a request, its first request goes out 3 s later; until then winLine uses what is
      // already cached.
      standingsAt_ = now + kStandingsEvery;
      askStandings(winLevel_, RecordBoardKind::Score, false);
    }
  }

  // --- WorldRecords ---------------------------------------------------------------------
  void showBoard(const std::string& level, RecordBoardKind kind) override {
    // The shown board is remembered because boardView and raceRecord take no level of their own.
    // Standings already cached stay visible until the new answer replaces them.
    shownLevel_ = level;
    shownKind_ = kind;
    askStandings(level, kind, true);
  }

  RecordBoardView boardView() const override {
    RecordBoardView v;
    v.level = shownLevel_;
    v.kind = shownKind_;
    const auto it = standings_.find({shownLevel_, shownKind_});
    if (it == standings_.end()) {
      v.status = reachable() ? "Asking the records service..."
                             : "The records service at " + where() + " cannot be reached just now";
      return v;
    }
    const net::Standings& s = it->second;
    v.entries = static_cast<int>(s.entries);
    v.playerRank = static_cast<int>(s.playerRank);
    for (const net::BoardRow& row : s.rows)
      v.rows.push_back({static_cast<int>(row.rank), row.nick, valueText(shownKind_, row.value), row.mine});
    // The ride comes by a second request after the standings, so there may be rows to show while
    // there is not yet a ride to race.
    const auto ride = recordRides_.find({shownLevel_, shownKind_});
    v.recordRide = ride != recordRides_.end();
    if (s.entries == 0)
      v.status = "No verified rides on this level yet";
    else if (v.recordRide)
      v.status = "The record: " + ride->second.nick + ", " + valueText(shownKind_, ride->second.value);
    else
      v.status = "Fetching the record's ride...";
    // A note overrides whichever status was chosen above. Notes are kept by level alone, so the
    // same one appears on both the score and the time board.
    if (const auto note = notes_.find(shownLevel_); note != notes_.end()) v.status = note->second;
    return v;
  }

  // Asking is also what keeps the line fresh: the level and moment stored here make latePhase
  // renew the standings until a second passes without a call. With rank 3 of 120 and a best of
  // 45000 by Ann the result is "WORLD #3 OF 120   RECORD 45000 BY Ann", preceded by the waiting
  // text or a note if there is one.
  std::string winLine(const std::string& level) const override {
    winLevel_ = level;
    winAskedAt_ = Clock::now();
    std::string line;
    for (const auto& [id, waitingLevel] : waiting_)
      if (waitingLevel == level) line = "YOUR RIDE IS BEING VERIFIED";
    if (const auto note = notes_.find(level); note != notes_.end()) line = note->second;
    const auto it = standings_.find({level, RecordBoardKind::Score});
    if (it == standings_.end() || it->second.rows.empty()) return line;
    const net::Standings& s = it->second;
    std::string out;
    // A rank of 0 means the player has no place on the board; the record is then given alone.
    if (s.playerRank > 0)
      out = "WORLD #" + std::to_string(s.playerRank) + " OF " + std::to_string(s.entries) + "   ";
    out += "RECORD " + std::to_string(s.rows.front().value) + " BY " + s.rows.front().nick;
    return line.empty() ? out : line + "   " + out;
  }

  void askGridStandings(const std::vector<std::string>& levels) override {
    if (!connected()) return;
    const auto now = Clock::now();
    for (const std::string& level : levels) {
      if (!submittedEver(level)) continue;
      // try_emplace leaves an existing time untouched and says whether it inserted one. A level
      // new to the map is asked for at once; one asked for 20 s ago is skipped, and one asked for
      // 60 s ago goes again.
      const auto [asked, first] = gridAskedAt_.try_emplace(level, now);
      if (!first && now - asked->second < kGridStandingsFor) continue;
      // Stamped when the request is sent, not when it is answered, so a slow answer does not lead
      // to a request at each call.
      asked->second = now;
      askStandings(level, RecordBoardKind::Score, false);
    }
  }

  // Unlike winLine, this shows nothing without a live connection, even when standings are cached.
  // A player in fourth place under a record of 45000 gets "#4 · 45000".
  std::string gridLine(const std::string& level) const override {
    if (!connected()) return {};
    const auto it = standings_.find({level, RecordBoardKind::Score});
    if (it == standings_.end() || it->second.playerRank == 0 || it->second.rows.empty()) return {};
    return "#" + std::to_string(it->second.playerRank) + " \u00b7 " +
           std::to_string(it->second.rows.front().value);
  }

  bool raceRecord(std::string* why) override {
    const auto it = recordRides_.find({shownLevel_, shownKind_});
    if (it == recordRides_.end()) {
      if (why) *why = "The record's ride has not come from the records service yet";
      return false;
    }
    RideDirector* director = rideDirector(engine_);
    if (!director) {
      if (why) *why = "This game keeps no rides, so it cannot race one";
      return false;
    }
    try {
      // Decoding comes first and may throw. The director is then not called, and the name of the
      // record raced before stays as it was.
      director->raceNext(decodeRide(it->second.ride, "the record's ride"), it->second.nick);
    } catch (const RideFileError& e) {
      if (why) *why = e.what();
      return false;
    }
    racedLevel_ = shownLevel_;
    racedName_ = it->second.nick + "'s record";
    log("records: racing " + it->second.nick + "'s record of " + shownLevel_ + " (" +
        valueText(shownKind_, it->second.value) + ")");
    return true;
  }

  std::string ghostName(const std::string& level) const override {
    return level == racedLevel_ ? racedName_ : std::string();
  }

 private:
  using BoardKey = std::pair<std::string, RecordBoardKind>;

  void log(const std::string& line) const { engine_.log().write(line); }
  std::string where() const { return host_ + ":" + std::to_string(port_); }
  // Weaker than connected(): it also holds while a client exists that is neither closed nor
  // connected yet. Requests that need an answer soon test connected() instead.
  bool reachable() const { return client_ && client_->state() != net::RecordsClient::State::Closed; }
  bool connected() const { return client_ && client_->state() == net::RecordsClient::State::Connected; }
  PreferenceStore& prefs() { return engine_.preferences(); }

  // Made on first use and then kept in the preferences, since claims and board requests both carry
  // it. A stored value that is not 32 hexadecimal digits is replaced.
  std::string identity() {
    std::string id = prefs().getString(prefkeys::RecordPlayer);
    if (!net::isHexDigits(id, 32)) {
      id = newIdentity();
      prefs().setString(prefkeys::RecordPlayer, id);
    }
    return id;
  }

  // Without a printable name the player goes by the start of the identity: one beginning 3fa9
  // gives "Rider 3fa9".
  std::string nick() {
    const std::string name = prefs().getString(prefkeys::PlayerName);
    return net::isPrintableName(name) ? name : "Rider " + identity().substr(0, 4);
  }

  // Whether a best ride of the level was ever handed to the submitting (sent, or found to
  // need no sending): a level without one has no rank of the player's to ask about.
  bool submittedEver(const std::string& level) {
    const auto n = levelNumberOf(level);
    if (!n) return false;
    for (const std::string_view prefix : {prefkeys::RecordSentPrefix, prefkeys::RecordTimeSentPrefix})
      if (!prefs().getString(std::string(prefix) + std::to_string(*n)).empty()) return true;
    return false;
  }

  // The first best ride not yet submitted goes; one at a time.
  void submitNext() {
    // Goes through Level1 by score, Level1 by time, Level2 by score and so on. A ride is new when
    // the identity kept for it differs from the one stored under its sent key, so beating a best
    // makes it due again without any reset.
    if (!bests_) return;
    for (int n = 1; n <= kRecordLevels; ++n) {
      const std::string level = "Level" + std::to_string(n);
      for (const RideRank rank : {RideRank::Score, RideRank::Time}) {
        const BestRides rides(*bests_, rank);
        const std::string kept = prefs().getString(rides.keyFor(level));
        const std::string sentKey = std::string(rank == RideRank::Time ? prefkeys::RecordTimeSentPrefix
                                                                       : prefkeys::RecordSentPrefix) +
                                    std::to_string(n);
        if (kept.empty() || prefs().getString(sentKey) == kept) continue;
        auto claim = claimFor(rides, level, n, rank, kept);
        if (!claim) {
          prefs().setString(sentKey, kept);  // nothing to claim for it: not looked at again
          continue;
        }
        // The sent key is not written here but in the answer's handler, so a ride whose answer
        // never comes is offered again.
        submit(std::move(*claim), level, sentKey, kept);
        return;
      }
    }
  }

  std::optional<net::RecordClaim> claimFor(const BestRides& rides, const std::string& level, int n,
                                           RideRank rank, const std::string& kept) {
    std::ifstream in(rides.fileOf(level), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Covers a file that could not be opened. One that opens but is empty goes on to the identity
    // check below.
    if (!in && bytes.empty()) return std::nullopt;
    if (BestRides::identityOf(bytes) != kept) return std::nullopt;  // not the one the preferences name
    Ride ride;
    try {
      ride = decodeRide(bytes, rides.fileOf(level).string());
    } catch (const RideFileError& e) {
      log(std::string("records: ") + e.what() + "; not submitted");
      return std::nullopt;
    }
    const LevelBest best = storedBest(prefs(), n);
    // The time of the run: the fastest's is the best time; the best score's was kept with it
    // (or is the best time too, when one win set both).
    std::optional<int> time = rank == RideRank::Time ? best.timeMs : storedBestScoreTime(prefs(), n);
    const std::string fastest = prefs().getString(BestRides(rides.folder(), RideRank::Time).keyFor(level));
    // When one win set both bests, the score's turn ends here and submitNext marks it as done; the
    // time's turn, next in the same scan, sends the ride.
    if (rank == RideRank::Score && fastest == kept) {
      // The same ride as the fastest: submitted once, as that.
      return std::nullopt;
    }
    if (!time) {
      log("records: the time of " + level + "'s best ride was not kept; it is not submitted");
      return std::nullopt;
    }
    const auto version = levelVersion(content_, level);
    if (!version) return std::nullopt;
    net::RecordClaim c;
    c.player = identity();
    c.nick = nick();
    c.level = level;
    c.version = *version;
    c.end = static_cast<std::uint8_t>(ride.end);
    c.score = ride.score;
    c.timeMs = *time;
    c.hash = hashText(ride.finalHash);
    // The file's bytes go as they were read, not encoded again, so they are the ones whose
    // identity was checked above.
    c.ride = bytes;
    return c;
  }

  void submit(net::RecordClaim claim, const std::string& level, const std::string& sentKey,
              const std::string& kept) {
    submitting_ = true;
    // Has to stay before the request, which moves the claim away.
    log("records: submitting " + level + "'s ride (score " + std::to_string(claim.score) + ", " +
        runTimeText(claim.timeMs) + ") to " + where());
    client_->ask(net::SubmitRequest{std::move(claim)},
                 [this, level, sentKey, kept](const net::RecordAnswerBody& a) {
                   // Cleared before the answer's kind is looked at, so an unexpected kind also
                   // lets the next scan submit.
                   submitting_ = false;
                   const auto* s = std::get_if<net::Submitted>(&a);
                   if (!s) return;
                   // "Later" leaves the sent key alone: the same ride is found again once the 30 s
                   // are over.
                   if (s->later) {
                     laterAt_ = Clock::now() + kLaterAfter;
                     log("records: " + s->idOrReason);
                     return;
                   }
                   // Written for a queued ride and a turned down one alike, so a refusal is final
                   // for that ride. idOrReason holds the submission's id in the first case and the
                   // reason in the second.
                   prefs().setString(sentKey, kept);
                   if (s->queued) {
                     waiting_[s->idOrReason] = level;
                     // An old refusal would otherwise hide the "being verified" text in winLine,
                     // where notes take precedence.
                     notes_.erase(level);
                     log("records: " + level + "'s ride is queued for verification as " + s->idOrReason);
                   } else {
                     notes_[level] = "NOT RECORDED: " + s->idOrReason;
                     log("records: " + level + "'s ride was " + s->idOrReason);
                   }
                 });
  }

  void askVerdict(const std::string& id, const std::string& level) {
    client_->ask(net::VerdictRequest{id}, [this, id, level](const net::RecordAnswerBody& a) {
      const auto* j = std::get_if<net::Judged>(&a);
      // A slow verdict may have been asked for several times. The first final answer removes the
      // id, and later ones stop here instead of logging and asking for standings again.
      if (!j || j->state == net::JudgedState::Waiting || !waiting_.count(id)) return;
      waiting_.erase(id);
      if (j->state == net::JudgedState::Accepted) {
        log("records: " + level + "'s ride is verified (" + j->reason + ")");
      } else {
        notes_[level] = "NOT RECORDED: " + j->reason;
        log("records: " + level + "'s ride was refused: " + j->reason);
      }
      // One claim carries both a score and a time, so both boards may have changed.
      askStandings(level, RecordBoardKind::Score, false);
      askStandings(level, RecordBoardKind::Time, false);
    });
  }

  // The board's standings; with `withRide`, the record's ride after them.
  void askStandings(const std::string& level, RecordBoardKind kind, bool withRide) {
    if (!client_) return;
    client_->ask(net::BoardRequest{level, boardOf(kind), identity()},
                 [this, level, kind, withRide](const net::RecordAnswerBody& a) {
                   const auto* s = std::get_if<net::Standings>(&a);
                   if (!s) return;
                   standings_[{level, kind}] = *s;
                   // An empty board has no first ride to fetch. The handler of askRide asks for
                   // rank 1, the record itself.
                   if (withRide && s->entries > 0) askRide(level, kind);
                 });
  }

  void askRide(const std::string& level, RecordBoardKind kind) {
    client_->ask(net::RideRequest{level, boardOf(kind), 1},
                 [this, level, kind](const net::RecordAnswerBody& a) {
                   const auto* f = std::get_if<net::RideFound>(&a);
                   // A ride not found leaves the one fetched earlier in place.
                   if (f && f->found) recordRides_[{level, kind}] = *f;
                 });
  }

  Engine& engine_;
  const Content& content_;
  std::optional<std::filesystem::path> bests_;
  std::string host_;
  std::uint16_t port_;
  std::unique_ptr<net::RecordsClient> client_;
  // All start at the clock's zero, so each step is due as soon as its other conditions hold.
  Clock::time_point reconnectAt_{}, laterAt_{}, verdictAt_{}, standingsAt_{}, scanAt_{};
  bool submitting_ = false;
  std::map<std::string, std::string> waiting_;  // submission id -> level
  std::map<std::string, std::string> notes_;    // level -> why its last ride was not recorded
  std::map<BoardKey, net::Standings> standings_;
  std::map<BoardKey, net::RideFound> recordRides_;
  std::map<std::string, Clock::time_point> gridAskedAt_;  // level -> when the grid last asked its standings
  std::string shownLevel_ = "Level1";
  RecordBoardKind shownKind_ = RecordBoardKind::Score;
  // Mutable because the const winLine writes them for latePhase to read.
  mutable std::string winLevel_;  // the level whose win page asked last, and when
  mutable Clock::time_point winAskedAt_{};
  std::string racedLevel_, racedName_;  // the record raced last  // the level whose win page asked last
};

}  // namespace

void installRecords(Game& game) {
  const GameOptions& options = game.options();
  if (!options.records) return;
  const auto where = net::splitHostPort(*options.records);
  if (!where) throw std::runtime_error("--records takes HOST:PORT, not '" + *options.records + "'");
  // Stays unset when the preferences path is given but empty, which means preferences in memory
  // with no folder of best rides beside them. No path at all means the default one.
  std::optional<std::filesystem::path> bests;
  if (!options.prefs || !options.prefs->empty())
    bests =
        BestRides::besidePreferences(options.prefs ? *options.prefs : SqlitePreferenceStore::defaultPath());
  game.engine().addService(std::make_shared<RecordKeeper>(game.engine(), game.content(), std::move(bests),
                                                          where->first, where->second));
}

}  // namespace stuntline
