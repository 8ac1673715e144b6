// What the menu asks of the world records (kept by a records service the game reaches, if
// any): a level's boards by score and by time, the line the win page shows, and the
// record's ride to race as a ghost. The game installs the keeper that speaks to the
// service; the menu finds it as an engine service offering this, and shows that there
// are no records where none is installed.
#pragma once

#include <string>
#include <vector>

namespace stuntline {

enum class RecordBoardKind { Score, Time };

struct RecordLine {
  int rank = 0;
  std::string nick;
  std::string value;  // the score, or the time as "m:ss.cc"
  bool mine = false;
};

struct RecordBoardView {
  std::string level;
  RecordBoardKind kind = RecordBoardKind::Score;
  // What is going on, in words ("Asking the records service...", "No records yet");
  // empty when the rows say it all.
  std::string status;
  int entries = 0;
  int playerRank = 0;  // 0: the player has no entry
  std::vector<RecordLine> rows;
  bool recordRide = false;  // the record's ride has come and can be raced
};

class WorldRecords {
 public:
  virtual ~WorldRecords() = default;
  // Asks the service for the level's board of this kind (and its record's ride) afresh.
  virtual void showBoard(const std::string& level, RecordBoardKind kind) = 0;
  // The board shown, as far as it has come.
  virtual RecordBoardView boardView() const = 0;
  // The win page's line for the level: the player's rank and the record ("" while the
  // service has said nothing about it).
  virtual std::string winLine(const std::string& level) const = 0;
  // The shown board's record rides along as the ghost of the level's next run; false,
  // with why, when its ride has not come.
  virtual bool raceRecord(std::string* why) = 0;
  // The name the raced record's ghost carries over it ("Ada's record") while the level
  // raced is played; "" otherwise.
  virtual std::string ghostName(const std::string& level) const = 0;
};

}  // namespace stuntline
