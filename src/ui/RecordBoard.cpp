// The world-record board page (see RecordBoard.hpp).
#include "ui/RecordBoard.hpp"

#include "platform/input/InputService.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/CameraProjection.hpp"
#include "platform/ui/Canvas.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

// Writes through tryGet(), so a label that was never set or is already gone is skipped and the
// rest of the page still fills in.
void setText(const Handle<TextLabel>& label, const std::string& text) {
  if (TextLabel* l = label.tryGet()) l->text = text;
}

// Asks for the object's own active flag, so a page under a hidden parent still counts as shown.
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
  // refresh() prefers raceProblem_ to the board's own status, so an old refusal must go before
  // another board is asked for.
  raceProblem_.clear();
  if (WorldRecords* r = records()) r->showBoard(UIManager1::statics(engine()).currentLevelName, kind);
  refresh();
}

void RecordBoard::OnRaceRecord() {
  WorldRecords* r = records();
  if (!r) return;
  std::string why;
  if (!r->raceRecord(&why)) {
    // The reason is kept in the field and not written straight to the label, because refresh()
    // rewrites the status line on each tick while the page is open.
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

// Keeps the name tag over the ghost. No ghost name leaves both handles below empty, which hides a
// tag made earlier; a tag is made only once there is a body to follow and a display to hold it.
void RecordBoard::onLateWork() {
  const WorldRecords* r = records();
  const UIManager1* menu = UIManager1::statics(engine()).instance.tryGet();
  const std::string name = r ? r->ghostName(UIManager1::statics(engine()).currentLevelName) : std::string();
  const Handle<SceneObject> ghost = name.empty() ? Handle<SceneObject>{} : engine().findByName("GhostBike");
  const Handle<SceneObject> body = ghost ? ghost->findChild("Body") : Handle<SceneObject>{};
  SceneObject* hud = menu ? menu->inGamePlayPanel.tryGet() : nullptr;
  if (!ghostTag_ && body && hud) {
    const Handle<SceneObject> tag = engine().createObject("GhostName", hud);
    ghostTag_ = tag->addComponent<TextLabel>();
    ghostTag_->size = {420, 44};
    ghostTag_->fontSize = 30;
    ghostTag_->color = Color{0.75f, 0.9f, 1, 1};
  }
  TextLabel* label = ghostTag_.tryGet();
  if (!label) return;
  const auto canvas = menu ? menu->object().getComponent<Canvas>() : Handle<Canvas>{};
  const auto cameraObject = engine().findByTag("MainCamera");
  const auto camera = cameraObject ? cameraObject->getComponent<Camera>() : Handle<Camera>{};
  const auto* input = engine().service<InputService>();
  if (!body || !canvas || !camera || !input) {
    label->object().setActive(false);
    return;
  }
  // Above the ghost's body, in the canvas's reference units.
  const float scale = canvas->scaleFor(input->screenWidth(), input->screenHeight());
  // At scale 1.5 a 1920 by 1080 screen is 1280 by 720 reference units, and the projected point
  // comes out in those units too.
  const Vec2 screen(static_cast<float>(input->screenWidth()) / scale,
                    static_cast<float>(input->screenHeight()) / scale);
  const auto at = screenPointOf(camera->view(), screen, body->transform().position() + Vec3(0, 2.2f, 0));
  // No value means the point has no place on the screen; the tag is then hidden and keeps its old
  // text and position.
  label->object().setActive(at.has_value());
  if (!at) return;
  label->text = name;
  label->object().transform().setLocalPosition({at->x, at->y, 0});
}

// The tag is a child of the heads-up display, not of this component's object, so it has to be
// destroyed by hand.
void RecordBoard::onDestroying() {
  if (TextLabel* label = ghostTag_.tryGet()) engine().destroy(label->object());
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
  // Searching backwards from position 0 tests only the start of the name: "Level7" becomes "LEVEL
  // 7", and a name without that prefix is shown as it is.
  const std::string level = view.level.rfind("Level", 0) == 0 ? "LEVEL " + view.level.substr(5) : view.level;
  setText(title, level + (view.kind == RecordBoardKind::Time ? "  FASTEST" : "  HIGHEST SCORE"));
  // A rank of 0 or less means the player has none here, so only the number of riders is given: "1
  // RIDER", "2 RIDERS".
  setText(you, view.playerRank > 0
                   ? "YOU: #" + std::to_string(view.playerRank) + " OF " + std::to_string(view.entries)
                   : std::to_string(view.entries) + (view.entries == 1 ? " RIDER" : " RIDERS"));
  setText(status, raceProblem_.empty() ? view.status : raceProblem_);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Labels past the end of the view are emptied, or lines of a longer board shown before would
    // stay. Lines beyond the last label are not shown.
    if (i >= view.rows.size()) {
      setText(rows[i], "");
      continue;
    }
    const RecordLine& line = view.rows[i];
    setText(rows[i], std::to_string(line.rank) + ".  " + line.nick + "   " + line.value +
                         (line.mine ? "  < YOU" : ""));
    // Both colours are set each time, since the same label may have held the player's line on the
    // previous board.
    if (TextLabel* l = rows[i].tryGet())
      l->color = line.mine ? Color{1.0f, 0.78f, 0.2f, 1} : Color{1, 1, 1, 1};
  }
}

}  // namespace stuntline
