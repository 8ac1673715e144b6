// The records service's messages, written and read (the layout is in RecordsWire.hpp).
#include "platform/net/RecordsWire.hpp"

#include "platform/net/ByteCodec.hpp"
#include "platform/net/Messages.hpp"

namespace stuntline::net {
namespace {

// These numbers travel on the wire, so changing one breaks games and servers built with the old
// value. Requests and answers have separate ranges: an answer handed to the request decoder ends
// as an unknown kind, and the reverse.
enum Kind : std::uint8_t {
  kSubmit = 1,
  kVerdict = 2,
  kBoard = 3,
  kRide = 4,
  kSubmitted = 101,
  kJudged = 102,
  kStandings = 103,
  kRideFound = 104,
};

// Longest texts a field may hold: names and ids are short; a reason is a sentence.
constexpr std::size_t kShortText = 128;
// The limit covers the whole text, including the "refused: " the server puts in front. An answer
// whose reason is longer fails to decode and the client drops it.
constexpr std::size_t kReasonText = 512;

// Copies what the reader has not yet read: with 100 bytes and 30 remaining, the copy starts at
// offset 70. The reader itself does not advance, so remaining() stays at 30 afterwards.
std::string tail(std::span<const std::uint8_t> bytes, const ByteReader& r) {
  const auto rest = bytes.subspan(bytes.size() - r.remaining());
  return std::string(rest.begin(), rest.end());
}

// Writes no length, so this must be the message's last field; the reader takes everything up to
// the end as its content.
void rawTail(ByteWriter& w, const std::string& bytes) {
  w.raw(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The range is checked before the cast, so no Board value without a name comes out of a message.
std::optional<Board> boardOf(std::uint8_t v) {
  if (v > 1) return std::nullopt;
  return static_cast<Board>(v);
}

// The reader's fault, or a fault of its own, as the message's reason; none when all is read.
bool finish(const ByteReader& r, bool tailTaken, std::string* why) {
  if (!r.ok()) {
    if (why) *why = r.error();
    return false;
  }
  // `tailTaken` is needed because tail() leaves the reader where it was: without it, each message
  // carrying a ride would be refused for leftover bytes.
  if (!tailTaken && r.remaining() != 0) {
    if (why) *why = std::to_string(r.remaining()) + " bytes left over after the message";
    return false;
  }
  return true;
}

}  // namespace

const char* boardName(Board board) { return board == Board::Time ? "time" : "score"; }

// 64-bit FNV-1a: each byte is XORed in first and then multiplied, wrapping modulo 2^64. "a" gives
// af63dc4c8601ec8c. It finds equal rides but is no cryptographic hash.
std::string rideDigest(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) {
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which would
    // alter the upper bits and make the digest depend on the platform.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  // Fills from the right, lowest four bits first, so the text always has 16 digits with leading
  // zeros kept.
  for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = kHex[h & 0xf];
  return out;
}

// Lower case only: "ab" passes for a count of 2 and "AB" does not, so an identity or hash has one
// spelling and cannot stand under two keys.
bool isHexDigits(std::string_view s, std::size_t count) {
  if (s.size() != count) return false;
  for (const char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Accepts "Level1" to "Level999". "Level12" gives 1 * 10 + 2 = 12; "Level", "Level0", "Level07"
// and "Level1000" give none. With leading zeros refused, each number has just one name and so one
// pair of boards.
std::optional<int> recordLevelNumber(std::string_view level) {
  constexpr std::string_view prefix = "Level";
  if (level.size() <= prefix.size() || level.size() > prefix.size() + 3 ||
      level.substr(0, prefix.size()) != prefix)
    return std::nullopt;
  const auto digits = level.substr(prefix.size());
  // The size check above guarantees at least one character here.
  if (digits[0] == '0') return std::nullopt;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Returns the first fault found, or none when the claim may be queued. It checks form only;
// whether the ride really earns its score and time is left to verification. The size tests stay
// first because RecordsClient::ask relies on them for its reason.
std::optional<std::string> claimFault(const RecordClaim& c) {
  if (c.ride.empty()) return "the submission holds no ride";
  if (c.ride.size() > kLargestRecordRide)
    return "the ride file is " + std::to_string(c.ride.size()) + " bytes; the most a record takes is " +
           std::to_string(kLargestRecordRide);
  if (!isHexDigits(c.player, 32)) return "the player's identity is not 32 hex digits";
  if (!isPrintableName(c.nick)) return "the nick name must be 1 to 32 printable characters";
  // The level is the sender's own text, up to 128 bytes on the wire, so it is clipped before it is
  // quoted in the reason.
  if (!recordLevelNumber(c.level)) return "'" + clipText(c.level, 32) + "' is not the name of a level";
  if (!isHexDigits(c.version, 16)) return "the level's version is not 16 hex digits";
  if (c.end != 1) return "only a won ride can hold a record";
  // A score of 0 passes, while a time of 0 does not.
  if (c.score < 0) return "a score below 0 is no run's";
  if (c.timeMs <= 0) return "a run time of 0 or less is no run's";
  if (!isHexDigits(c.hash, 16)) return "the final state's hash is not 16 hex digits";
  return std::nullopt;
}

std::vector<std::uint8_t> encodeRecordRequest(const RecordRequest& request) {
  ByteWriter w;
  // The field order here must match decodeRecordRequest exactly, since fields carry no tags. The
  // final else stands for RideRequest: a new request type needs a branch of its own before it.
  std::visit(
      [&](const auto& body) {
        using T = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<T, SubmitRequest>) {
          const RecordClaim& c = body.claim;
          w.u8(kSubmit);
          w.u32(request.number);
          w.string(c.player);
          w.string(c.nick);
          w.string(c.level);
          w.string(c.version);
          w.u8(c.end);
          w.i32(c.score);
          w.i32(c.timeMs);
          w.string(c.hash);
          rawTail(w, c.ride);
        } else if constexpr (std::is_same_v<T, VerdictRequest>) {
          w.u8(kVerdict);
          w.u32(request.number);
          w.string(body.id);
        } else if constexpr (std::is_same_v<T, BoardRequest>) {
          w.u8(kBoard);
          w.u32(request.number);
          w.string(body.level);
          w.u8(static_cast<std::uint8_t>(body.board));
          w.string(body.player);
        } else {
          w.u8(kRide);
          w.u32(request.number);
          w.string(body.level);
          w.u8(static_cast<std::uint8_t>(body.board));
          w.u32(body.rank);
        }
      },
      request.body);
  return w.take();
}

// Fields are read without a test after each one; finish() looks at the reader once at the end and
// discards `out` if anything failed. The values built in between may therefore be meaningless and
// must not be acted on here.
std::optional<RecordRequest> decodeRecordRequest(std::span<const std::uint8_t> bytes, std::string* why) {
  ByteReader r(bytes);
  const std::uint8_t kind = r.u8("kind");
  RecordRequest out;
  out.number = r.u32("request number");
  bool tailTaken = false;
  switch (kind) {
    case kSubmit: {
      RecordClaim c;
      c.player = r.string("player", kShortText);
      c.nick = r.string("nick", kShortText);
      c.level = r.string("level", kShortText);
      c.version = r.string("version", kShortText);
      c.end = r.u8("end");
      c.score = r.i32("score");
      c.timeMs = r.i32("time");
      c.hash = r.string("hash", kShortText);
      // After a failed read the reader's position says nothing about where the ride begins, so
      // nothing is copied.
      if (r.ok()) c.ride = tail(bytes, r);
      tailTaken = true;
      out.body = SubmitRequest{std::move(c)};
      break;
    }
    case kVerdict:
      out.body = VerdictRequest{r.string("submission id", kShortText)};
      break;
    case kBoard: {
      BoardRequest b;
      b.level = r.string("level", kShortText);
      const auto board = boardOf(r.u8("board"));
      if (!board) r.fail("a board that is neither 0 (score) nor 1 (time)");
      // The fallback only fills the field: the failure noted above already makes finish() refuse
      // the message.
      b.board = board.value_or(Board::Score);
      b.player = r.string("player", kShortText);
      out.body = b;
      break;
    }
    case kRide: {
      RideRequest q;
      q.level = r.string("level", kShortText);
      const auto board = boardOf(r.u8("board"));
      if (!board) r.fail("a board that is neither 0 (score) nor 1 (time)");
      q.board = board.value_or(Board::Score);
      q.rank = r.u32("rank");
      // Asked only after a good read, so that a message cut short is reported as such and not as
      // rank 0.
      if (r.ok() && q.rank == 0) r.fail("rank 0 (ranks count from 1)");
      out.body = q;
      break;
    }
    default:
      // A message too short for its kind and number has already failed in the reader; this reason
      // is for one whose header was read well.
      if (r.ok()) r.fail("unknown request kind " + std::to_string(kind));
  }
  if (!finish(r, tailTaken, why)) return std::nullopt;
  return out;
}

std::vector<std::uint8_t> encodeRecordAnswer(const RecordAnswer& answer) {
  ByteWriter w;
  std::visit(
      [&](const auto& body) {
        using T = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<T, Submitted>) {
          w.u8(kSubmitted);
          w.u32(answer.number);
          w.boolean(body.queued);
          w.boolean(body.later);
          w.string(body.idOrReason);
        } else if constexpr (std::is_same_v<T, Judged>) {
          w.u8(kJudged);
          w.u32(answer.number);
          w.u8(static_cast<std::uint8_t>(body.state));
          w.string(body.reason);
        } else if constexpr (std::is_same_v<T, Standings>) {
          w.u8(kStandings);
          w.u32(answer.number);
          w.u32(body.entries);
          w.u32(body.playerRank);
          w.i32(body.playerValue);
          // Rows past kBoardRows are left out, because decodeRecordAnswer refuses a whole answer
          // that announces more.
          const std::size_t n = std::min(body.rows.size(), kBoardRows);
          w.u8(static_cast<std::uint8_t>(n));
          for (std::size_t i = 0; i < n; ++i) {
            w.u32(body.rows[i].rank);
            w.string(body.rows[i].nick);
            w.i32(body.rows[i].value);
            w.boolean(body.rows[i].mine);
          }
        } else {
          // An answer with `found` false has the same layout, with its nick, value and ride still
          // written.
          w.u8(kRideFound);
          w.u32(answer.number);
          w.boolean(body.found);
          w.string(body.nick);
          w.i32(body.value);
          rawTail(w, body.ride);
        }
      },
      answer.body);
  return w.take();
}

// The client's counterpart of decodeRecordRequest, with the same single check at the end. `why`
// may be null, as RecordsClient passes it.
std::optional<RecordAnswer> decodeRecordAnswer(std::span<const std::uint8_t> bytes, std::string* why) {
  ByteReader r(bytes);
  const std::uint8_t kind = r.u8("kind");
  RecordAnswer out;
  out.number = r.u32("request number");
  bool tailTaken = false;
  switch (kind) {
    case kSubmitted: {
      Submitted s;
      s.queued = r.boolean("queued");
      s.later = r.boolean("later");
      s.idOrReason = r.string("id or reason", kReasonText);
      out.body = s;
      break;
    }
    case kJudged: {
      Judged j;
      const std::uint8_t state = r.u8("state");
      // The cast below runs even for a bad state, but the failure keeps that value from reaching
      // the caller.
      if (state > 3) r.fail("a verdict state above 3");
      j.state = static_cast<JudgedState>(state);
      j.reason = r.string("reason", kReasonText);
      out.body = j;
      break;
    }
    case kStandings: {
      Standings s;
      s.entries = r.u32("entries");
      s.playerRank = r.u32("player's rank");
      s.playerValue = r.i32("player's value");
      const std::size_t n = r.u8("rows");
      if (n > kBoardRows) r.fail("more than " + std::to_string(kBoardRows) + " rows");
      // Testing r.ok() on each turn stops the loop at once when the count was too high or the
      // message ends early, so a count of 255 builds no rows.
      for (std::size_t i = 0; i < n && r.ok(); ++i) {
        BoardRow row;
        row.rank = r.u32("row rank");
        row.nick = r.string("row nick", kShortText);
        row.value = r.i32("row value");
        row.mine = r.boolean("row mine");
        s.rows.push_back(std::move(row));
      }
      out.body = std::move(s);
      break;
    }
    case kRideFound: {
      RideFound f;
      f.found = r.boolean("found");
      f.nick = r.string("nick", kShortText);
      f.value = r.i32("value");
      if (r.ok()) f.ride = tail(bytes, r);
      // Set even when nothing was copied: finish() tests the reader's failure first, so the flag
      // cannot hide one.
      tailTaken = true;
      out.body = std::move(f);
      break;
    }
    default:
      if (r.ok()) r.fail("unknown answer kind " + std::to_string(kind));
  }
  if (!finish(r, tailTaken, why)) return std::nullopt;
  return out;
}

}  // namespace stuntline::net
