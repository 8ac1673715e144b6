/*
 * Builds one advert card on the first request and reuses it for later ones. The function from
 * presenter() leads to show(), which either assembles the object tree or wakes it with a fresh
 * countdown and title. The card's tick, its button and Escape all end in the same Close().
 */
#include "platform/ads/AdvertCard.hpp"

#include "platform/input/InputService.hpp"
#include "platform/input/KeyCodes.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/TextLabel.hpp"

namespace stuntline {

namespace {

std::string titleFor(const std::string& kind) { return kind == "video" ? "Video advert" : "Advert"; }

}  // namespace

// With 3 seconds left and frames of 0.5 s, the sixth tick reaches 0 and closes the card.
void AdvertCard::onTick() {
  secondsLeft -= engine().time().unscaledDelta();
  if (secondsLeft <= 0) Close();
}

// The card stays (hidden) for the next advert.
void AdvertCard::Close() { object().setActive(false); }

// The returned function holds a bare `this`, so the service must outlive every copy of it.
AdPresenter AdvertCards::presenter() {
  return [this](const std::string& kind) { show(kind); };
}

bool AdvertCards::showing() const {
  const SceneObject* card = card_.tryGet();
  return card && card->activeInHierarchy();
}

void AdvertCards::inputPhase(Engine& engine) {
  // With no card up, Escape has to stay in the input for the game.
  if (!showing()) return;
  auto* input = engine.service<InputService>();
  if (input && input->takeKeyDown(keys::kEscape)) card_->getComponent<AdvertCard>()->Close();
}

void AdvertCards::show(const std::string& kind) {
  if (SceneObject* shown = card_.tryGet()) {  // one card, shown again
    shown->setActive(true);
    // The last countdown may have run out, and without this the card would close on its next tick.
    shown->getComponent<AdvertCard>()->secondsLeft = seconds_;
    // Found by name, so it must match the name given to place() below.
    shown->findChild("AdvertTitle")->getComponent<TextLabel>()->text = titleFor(kind);
    return;
  }
  auto root = engine_.createObject("AdvertCard");
  root->markSurvivesLoads();
  root->addComponent<Canvas>()->sortOrder = AdvertCard::kSortOrder;
  auto card = root->addComponent<AdvertCard>();
  card->secondsLeft = seconds_;
  card_ = root;

  auto place = [&](const char* name, Vec2 at) {
    auto o = engine_.createObject(name, root.get());
    o->transform().setLocalPosition({at.x, at.y, 0});
    return o;
  };
  auto shade = place("AdvertShade", {960, 540})->addComponent<Image>();
  shade->size = {1920, 1080};
  shade->color = {0.02f, 0.03f, 0.06f, 0.92f};
  auto title = place("AdvertTitle", {960, 620})->addComponent<TextLabel>();
  title->size = {1400, 140};
  title->fontSize = 96;
  title->color = {1.0f, 0.78f, 0.24f, 1};
  title->text = titleFor(kind);
  auto note = place("AdvertNote", {960, 500})->addComponent<TextLabel>();
  note->size = {1400, 80};
  note->fontSize = 44;
  note->text = "Stand-in for an advertising network; closes by itself";
  auto closeObject = place("AdvertClose", {1760, 980});
  auto close = closeObject->addComponent<Button>();
  close->size = {200, 100};
  close->color = {0.36f, 0.42f, 0.5f, 1};
  // The downcast holds because the target stored beside it is this AdvertCard.
  close->onClick.calls.push_back({card, std::string(AdvertCard::kTypeName), "Close",
                                  [](Component& c) { static_cast<AdvertCard&>(c).Close(); }});
  auto closeLabel = engine_.createObject("Label", closeObject.get())->addComponent<TextLabel>();
  closeLabel->size = {200, 100};
  closeLabel->fontSize = 48;
  closeLabel->text = "CLOSE";
}

}  // namespace stuntline
