// The world-record board page (see RecordBoard.hpp).
#include "ui/RecordBoard.hpp"

#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

void setText(const Handle<TextLabel>& label, const std::string& text) {
  if (TextLabel* l = label.tryGet()) l->text = text;
}

bool shown(const Handle<SceneObject>& o) {
  const SceneObject* p = o.tryGet();
  return p && p->activeSelf();
}

void show(const Handle<SceneObject>& o, bool on) {
  if (SceneObject* p = o.tryGet()) p->setActive(on);
}

}  // namespace

WorldRecords* RecordBoard::records() const { return engine().service<WorldRecords>(); }

void RecordBoard::OnShowBoard() {
  show(winPage, false);
  show(page, true);
  ask(RecordBoardKind::Score);
}

void RecordBoard::ask(RecordBoardKind kind) {
  raceProblem_.clear();
  if (WorldRecords* r = records()) r->showBoard(UIManager1::statics(engine()).currentLevelName, kind);
  refresh();
}

void RecordBoard::OnRaceRecord() {
  WorldRecords* r = records();
  if (!r) return;
  std::string why;
  if (!r->raceRecord(&why)) {
    raceProblem_ = why;
    refresh();
    return;
  }
  show(page, false);
  if (UIManager1* menu = UIManager1::statics(engine()).instance.tryGet()) menu->OnReplay();
}

void RecordBoard::OnBoardBack() {
  show(page, false);
  show(winPage, true);
}

void RecordBoard::onTick() {
  if (shown(winPage)) {
    const WorldRecords* r = records();
    setText(winLine, r ? r->winLine(UIManager1::statics(engine()).currentLevelName) : std::string());
  }
  if (shown(page)) refresh();
}

void RecordBoard::refresh() {
  const WorldRecords* r = records();
  if (!r) {
    setText(title, "WORLD RECORDS");
    setText(status, "No records service: start the game with --records HOST:PORT");
    setText(you, "");
    for (const auto& row : rows) setText(row, "");
    return;
  }
  const RecordBoardView view = r->boardView();
  const std::string level = view.level.rfind("Level", 0) == 0 ? "LEVEL " + view.level.substr(5) : view.level;
  setText(title, level + (view.kind == RecordBoardKind::Time ? "  FASTEST" : "  HIGHEST SCORE"));
  setText(you, view.playerRank > 0
                   ? "YOU: #" + std::to_string(view.playerRank) + " OF " + std::to_string(view.entries)
                   : std::to_string(view.entries) + (view.entries == 1 ? " RIDER" : " RIDERS"));
  setText(status, raceProblem_.empty() ? view.status : raceProblem_);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i >= view.rows.size()) {
      setText(rows[i], "");
      continue;
    }
    const RecordLine& line = view.rows[i];
    setText(rows[i], std::to_string(line.rank) + ".  " + line.nick + "   " + line.value +
                         (line.mine ? "  < YOU" : ""));
    if (TextLabel* l = rows[i].tryGet())
      l->color = line.mine ? Color{1.0f, 0.78f, 0.2f, 1} : Color{1, 1, 1, 1};
  }
}

}  // namespace stuntline
