/*
 * Puts an advert overlay on screen and takes it down again. The function returned by presenter()
 * builds the object tree for the first advert and afterwards only reactivates it with a fresh
 * countdown and title. The countdown in onTick and the close button both end in Close(), which
 * deactivates the tree instead of destroying it.
 */
#include "platform/ads/AdvertCard.hpp"

#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/TextLabel.hpp"

namespace stuntline {

void AdvertCard::onTick() {
  secondsLeft -= engine().time().unscaledDelta();
  if (secondsLeft <= 0) Close();
}

// The card stays (hidden) for the next advert.
void AdvertCard::Close() { object().setActive(false); }

// The returned function holds a reference to the engine, so the engine must outlive it; the
// seconds are copied.
AdPresenter AdvertCard::presenter(Engine& engine, double seconds) {
  return [&engine, seconds](const std::string& kind) {
    if (auto shown = engine.findByPath("AdvertCard")) {  // one card, shown again
      shown->setActive(true);
      shown->getComponent<AdvertCard>()->secondsLeft = seconds;
      // The title is looked up by name, so this must match the name given to it when the card is
      // built.
      shown->findChild("AdvertTitle")->getComponent<TextLabel>()->text =
          kind == "video" ? "Video advert" : "Advert";
      return;
    }
    auto root = engine.createObject("AdvertCard");
    root->markSurvivesLoads();
    root->addComponent<Canvas>();
    auto card = root->addComponent<AdvertCard>();
    card->secondsLeft = seconds;

    auto place = [&](const char* name, Vec2 at) {
      auto o = engine.createObject(name, root.get());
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
    title->text = kind == "video" ? "Video advert" : "Advert";
    auto note = place("AdvertNote", {960, 500})->addComponent<TextLabel>();
    note->size = {1400, 80};
    note->fontSize = 44;
    note->text = "Stand-in for an advertising network; closes by itself";
    auto closeObject = place("AdvertClose", {1760, 980});
    auto close = closeObject->addComponent<Button>();
    close->size = {200, 100};
    close->color = {0.36f, 0.42f, 0.5f, 1};
    // The cast is unchecked, so the component stored in this entry has to be an AdvertCard, as
    // card is.
    close->onClick.calls.push_back(
        {card, std::string(kTypeName), "Close", [](Component& c) { static_cast<AdvertCard&>(c).Close(); }});
    auto closeLabel = engine.createObject("Label", closeObject.get())->addComponent<TextLabel>();
    closeLabel->size = {200, 100};
    closeLabel->fontSize = 48;
    closeLabel->text = "CLOSE";
  };
}

}  // namespace stuntline
