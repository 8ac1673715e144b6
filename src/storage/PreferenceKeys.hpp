// Every key the game keeps in the stored preferences, spelled once. Numbers appended to
// a key ("Lvl" + 12, "Bought" + 3) are plain decimal.
#pragma once

#include <string>
#include <string_view>

namespace stuntline::prefkeys {

inline constexpr std::string_view LevelCompleted =
    "LevelCompleted";                                       // int: reached level at the last qualifying win
inline constexpr std::string_view LevelPrefix = "Lvl";      // string: level record of level n
inline constexpr std::string_view Score = "score";          // int: total score
inline constexpr std::string_view Coins = "coins";          // int: coin balance
inline constexpr std::string_view Sound = "SOUND";          // string: "ON" / "OFF"
inline constexpr std::string_view Sounds = "SOUNDS";        // string: read by the rider-body triggers
inline constexpr std::string_view Controls = "Controls";    // string: "UI" / "Tilt"
inline constexpr std::string_view Selected = "selected";    // int: chosen bike
inline constexpr std::string_view BoughtPrefix = "Bought";  // int: bike i bought (holds i)
inline constexpr std::string_view IsForFirstTime = "isForFirstTime";  // int: show tilt instructions
inline constexpr std::string_view LevelLoaded = "levelLoaded";        // int: info button visible
inline constexpr std::string_view IsForFirstTime1 = "isForFirstTime1";
inline constexpr std::string_view PlayerName = "playerName";              // string: multiplayer nick name
inline constexpr std::string_view TotalPlayer = "totalPlayer";            // int: players in the room
inline constexpr std::string_view LvlMultiplayerNo = "LvlMultiplayerNo";  // int: last race track
inline constexpr std::string_view Korrinads = "korrinads";                // int: 1 requests a video advert
// string: which file is level n's best ride (rides/Level<n>.ride): the hash of its bytes
// (BestRides), written in the transaction that banks the win it was ridden in.
inline constexpr std::string_view BestRidePrefix = "BestRide";
// string: which file is level n's fastest won ride (rides/Level<n>.time.ride), as above.
inline constexpr std::string_view BestTimeRidePrefix = "BestTimeRide";
// int: level n's shortest winning run time in milliseconds, and its highest winning score
// (LevelBests.hpp); both only ever improve.
inline constexpr std::string_view BestTimePrefix = "BestTime";
inline constexpr std::string_view BestScorePrefix = "BestScore";
// int: the run time in milliseconds of the win that set level n's best score (the time
// its world-record submission claims).
inline constexpr std::string_view BestScoreTimePrefix = "BestScoreTime";
// The world records (the records service): string, this player's random identity (32 hex
// digits, made at the first submission); string, the identity (BestRide's value) of level
// n's best ride by score, and of its fastest, once submitted; string, the submission ids.
inline constexpr std::string_view RecordPlayer = "RecordPlayer";
inline constexpr std::string_view RecordSentPrefix = "RecordSent";
inline constexpr std::string_view RecordTimeSentPrefix = "RecordTimeSent";
// string: which best run rides along as the ghost: "score" (the best by score, when
// missing) or "time" (the fastest).
inline constexpr std::string_view GhostRide = "GhostRide";

inline std::string level(int n) { return std::string(LevelPrefix) + std::to_string(n); }
inline std::string bought(int i) { return std::string(BoughtPrefix) + std::to_string(i); }
inline std::string bestRide(int n) { return std::string(BestRidePrefix) + std::to_string(n); }
inline std::string bestTime(int n) { return std::string(BestTimePrefix) + std::to_string(n); }
inline std::string bestScore(int n) { return std::string(BestScorePrefix) + std::to_string(n); }
inline std::string bestScoreTime(int n) { return std::string(BestScoreTimePrefix) + std::to_string(n); }

}  // namespace stuntline::prefkeys
