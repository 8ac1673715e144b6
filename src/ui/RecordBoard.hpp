// The world-record board page: a level's top 20 and the player's neighbours, by score or
// by time, opened from the win page; RACE THE RECORD plays the level again with the
// record's ride along as a ghost. It also keeps the win page's record line (the player's
// rank and the record) up to date. What it shows comes from the game's WorldRecords. It
// sits on the menu's root object, so it ticks while its page is hidden.
#pragma once

#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/ui/TextLabel.hpp"
#include "ui/WorldRecords.hpp"

namespace stuntline {

class RecordBoard : public Component {
 public:
  static constexpr std::string_view kTypeName = "RecordBoard";

  Handle<SceneObject> page;  // the board page
  Handle<SceneObject> winPage;
  Handle<TextLabel> winLine;  // on the win page
  Handle<TextLabel> title, you, status;
  std::vector<Handle<TextLabel>> rows;

  static void describe(FieldList<RecordBoard>& f) {
    f.field("page", &RecordBoard::page)
        .field("winPage", &RecordBoard::winPage)
        .field("winLine", &RecordBoard::winLine)
        .field("title", &RecordBoard::title)
        .field("you", &RecordBoard::you)
        .field("status", &RecordBoard::status)
        .field("rows", &RecordBoard::rows);
    f.handler("OnShowBoard", &RecordBoard::OnShowBoard)
        .handler("OnBoardScore", &RecordBoard::OnBoardScore)
        .handler("OnBoardTime", &RecordBoard::OnBoardTime)
        .handler("OnRaceRecord", &RecordBoard::OnRaceRecord)
        .handler("OnBoardBack", &RecordBoard::OnBoardBack);
  }

  // The win page's RECORDS: this page over it, by score.
  void OnShowBoard();
  void OnBoardScore() { ask(RecordBoardKind::Score); }
  void OnBoardTime() { ask(RecordBoardKind::Time); }
  // The level again with the shown board's record as the ghost.
  void OnRaceRecord();
  // Back to the win page.
  void OnBoardBack();

  void onTick() override;
  // The raced record's name over its ghost bike, where the main camera shows it.
  void onLateWork() override;
  void onDestroying() override;

 private:
  WorldRecords* records() const;
  void ask(RecordBoardKind kind);
  void refresh();
  std::string raceProblem_;
  Handle<TextLabel> ghostTag_;  // made in the heads-up display when first needed
};

}  // namespace stuntline
