// What the menu asks of the world records (kept by a records service the game reaches, if
// any): a level's boards by score and by time, the lines the win page and the level
// grid's cells show, and the record's ride to race as a ghost. The game installs the keeper that speaks to
// the service; the menu finds it as an engine service offering this, and shows that there are no records
// where none is installed.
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
  // Asks for the standings of the levels the grid shows (by score), as far as they are
  // worth asking: the keeper skips a level the player never submitted a ride of and one
  // asked about a short while ago, and asks nothing while the service cannot be reached.
  virtual void askGridStandings(const std::vector<std::string>& levels) = 0;
  // A grid cell's line for the level: the player's world rank by score and the record's
  // score, "#3 · 2241"; "" while the service cannot be reached, has not answered, or has
  // no verified ride of the player's on the level.
  virtual std::string gridLine(const std::string& level) const = 0;
  // The shown board's record rides along as the ghost of the level's next run; false,
  // with why, when its ride has not come.
  virtual bool raceRecord(std::string* why) = 0;
  // The name the raced record's ghost carries over it ("Ada's record") while the level
  // raced is played; "" otherwise.
  virtual std::string ghostName(const std::string& level) const = 0;
};

}  // namespace stuntline
