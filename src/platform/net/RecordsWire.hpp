// The messages between the game and the records service (world records per level, each
// submitted ride replayed by a verification worker before it counts). They travel on the
// reliable delivery of a connection of their own, apart from the rooms. A request starts
// with its kind (u8) and a request number (u32) the answer repeats; every field is
// checked as it is read, and a message with anything left over or missing is refused.
//
//   Submit   player (32 hex digits), nick, level ("Level" + n), level version (16 hex
//            digits), end (u8), score (i32), time in ms (i32), final hash (16 hex digits),
//            then the ride file's bytes to the end of the message
//   Verdict  submission id
//   Board    level, board (u8: 0 score, 1 time), player (may be "": no neighbours)
//   Ride     level, board, rank (u32, from 1)
//
//   Submitted  queued (bool), later (bool: refused for now only), then the submission id,
//              or the reason it was refused
//   Judged     state (u8: 0 waiting, 1 accepted, 2 refused, 3 unknown), reason
//   Standings  entries on the board (u32), the player's rank (u32, 0: none) and value
//              (i32), then up to kBoardRows rows: rank (u32), nick, value (i32), mine (bool)
//   RideFound  found (bool), nick, value (i32), then the ride file's bytes to the end
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace stuntline::net {

// The largest ride file the service takes: some three and a half minutes ridden in a window
// (about 4 KB a minute), several times the longest level's run and far above the few
// hundred bytes of a headless ride. A request must fit one message of the transport
// (16 KB, NetHost.cpp), with room to spare for the claim's fields.
inline constexpr std::size_t kLargestRecordRide = 15 * 1024;
// Rows a board answer holds at most: the top 20 and the player's neighbours.
inline constexpr std::size_t kBoardRows = 32;
inline constexpr std::size_t kTopRows = 20;

enum class Board : std::uint8_t { Score = 0, Time = 1 };
// "score", "time".
const char* boardName(Board board);

// What a player claims for a ride: the ride file and how it ended.
struct RecordClaim {
  std::string player;  // the player's stored random identity
  std::string nick;
  std::string level;     // "Level1"
  std::string version;   // the level's version: a hash of its scene, 16 hex digits
  std::uint8_t end = 1;  // 1: a win (the only end a record takes)
  std::int32_t score = 0;
  std::int32_t timeMs = 0;
  std::string hash;  // the final state's hash, 16 hex digits
  std::string ride;  // the ride file's bytes
  bool operator==(const RecordClaim&) const = default;
};

struct SubmitRequest {
  RecordClaim claim;
};
struct VerdictRequest {
  std::string id;
};
struct BoardRequest {
  std::string level;
  Board board = Board::Score;
  std::string player;
};
struct RideRequest {
  std::string level;
  Board board = Board::Score;
  std::uint32_t rank = 1;
};
using RecordRequestBody = std::variant<SubmitRequest, VerdictRequest, BoardRequest, RideRequest>;
struct RecordRequest {
  std::uint32_t number = 0;
  RecordRequestBody body;
};

struct Submitted {
  bool queued = false;
  std::string idOrReason;
  bool later = false;  // refused for now only (the service is busy or cannot reach its store)
};
enum class JudgedState : std::uint8_t { Waiting = 0, Accepted = 1, Refused = 2, Unknown = 3 };
struct Judged {
  JudgedState state = JudgedState::Unknown;
  std::string reason;
};
struct BoardRow {
  std::uint32_t rank = 0;
  std::string nick;
  std::int32_t value = 0;
  bool mine = false;
  bool operator==(const BoardRow&) const = default;
};
struct Standings {
  std::uint32_t entries = 0;
  std::uint32_t playerRank = 0;  // 0: the player has no entry
  std::int32_t playerValue = 0;
  std::vector<BoardRow> rows;
};
struct RideFound {
  bool found = false;
  std::string nick;
  std::int32_t value = 0;
  std::string ride;
};
using RecordAnswerBody = std::variant<Submitted, Judged, Standings, RideFound>;
struct RecordAnswer {
  std::uint32_t number = 0;
  RecordAnswerBody body;
};

std::vector<std::uint8_t> encodeRecordRequest(const RecordRequest& request);
// None, with `why` saying what and at which byte, for a message that is not a request.
std::optional<RecordRequest> decodeRecordRequest(std::span<const std::uint8_t> bytes, std::string* why);
std::vector<std::uint8_t> encodeRecordAnswer(const RecordAnswer& answer);
std::optional<RecordAnswer> decodeRecordAnswer(std::span<const std::uint8_t> bytes, std::string* why);

// Names that a claim must hold before it is queued: the player's identity is 32 lowercase
// hex digits, a version and a hash 16.
bool isHexDigits(std::string_view s, std::size_t count);
// Why a claim cannot be queued, in words for the player (its size, its names, its end,
// score and time); none when it may be.
std::optional<std::string> claimFault(const RecordClaim& claim);
// The 64-bit FNV-1a of the bytes as 16 hex digits: the name a ride's bytes (or a level's
// scene) are known by.
std::string rideDigest(std::string_view bytes);
// The level number of "Level" + n (n from 1 to 999, no leading zero); none otherwise.
std::optional<int> recordLevelNumber(std::string_view level);

}  // namespace stuntline::net
