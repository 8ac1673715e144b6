// The garage: browsing the bike models, buying one with the banked coins and choosing the
// bike the levels dress their rider in ("selected").
#include <algorithm>
#include <optional>
#include <string>

#include "ads/AdManager.hpp"
#include "platform/ui/TextLabel.hpp"
#include "storage/PreferenceKeys.hpp"
#include "ui/GarageColors.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

// Distance between two neighbouring models in the garage's base layout.
constexpr float kBikeSpacing = 1000;

}  // namespace

void UIManager1::setSelectText(const std::string& text, const Color& color) {
  if (!selectText) return;
  selectText->text = text;
  selectText->color = color;
}

void UIManager1::showBikeDetails(int bike, bool shown) {
  if (bike < 0 || bike >= static_cast<int>(bikeDetails.size())) return;
  show(bikeDetails[static_cast<std::size_t>(bike)], shown);
}

void UIManager1::hideAllBikeDetails() {
  for (const auto& card : bikeDetails) show(card, false);
}

void UIManager1::slideBikesTo(int shown) {
  // The models stand in their base layout whenever the garage is closed, which it is
  // before its first slide.
  if (bikeBase_.size() != Bikes.size()) {
    bikeBase_.clear();
    for (const auto& bike : Bikes)
      bikeBase_.push_back(bike ? bike->transform().localPosition() : Vec3(0, 0, 0));
  }
  for (std::size_t m = 0; m < Bikes.size(); ++m) {
    const auto& bike = Bikes[m];
    if (!bike) continue;
    // A slide still under way gives way: the new one starts from where the model is now,
    // and aims at the layout of the bike to show, so the models never drift off it.
    const std::string name = "moveBike" + std::to_string(m);
    stopSequence(name);
    const Vec3 target = bikeBase_[m] + Vec3(kBikeSpacing * static_cast<float>(shown), 0, 0);
    startSequence(moveBike(bike, target), name);
  }
}

Sequence UIManager1::moveBike(Handle<SceneObject> bike, Vec3 newPos) {
  double t = 0;
  while (t < 1) {
    t += engine().time().frameDelta();
    SceneObject* model = bike.tryGet();
    if (!model) break;
    const Vec3 position = model->transform().localPosition();
    model->transform().setLocalPosition(position +
                                        (newPos - position) * static_cast<float>(std::min(t, 1.0)));
    co_await nextFrame();
  }
  statics().isLeftOrRight = true;
}

void UIManager1::OnupGrade() {
  show(homePanel, false);
  showVideoAdvert();
  show(bikeSelectionPanel, true);
  show(mainPanel, false);

  auto& prefs = engine().preferences();
  bikeCounter = prefs.getInt(prefkeys::Selected);
  const int lastBike = static_cast<int>(Bikes.size()) - 1;
  if (bikeCounter < 0 || bikeCounter > lastBike) {
    engine().log().write("garage: stored \"selected\" " + std::to_string(bikeCounter) +
                         " is not a bike of the garage; showing bike 0");
    bikeCounter = 0;
  }
  if (bikeCounter > 0) {
    statics().isLeftOrRight = false;
    slideBikesTo(bikeCounter);
  }
  setSelectText("Selected", garage::kOpenedBlue);
  sayInGarage("");
  showBikePrices();
  if (garageCoins) garageCoins->text = "Coins:" + std::to_string(prefs.getInt(prefkeys::Coins));
  showBikeDetails(bikeCounter, true);
  engine().log().write(std::to_string(bikeCounter));
}

void UIManager1::OnLeftArrowBike() {
  engine().log().write(statics().isLeftOrRight ? "true" : "false");
  if (!statics().isLeftOrRight || bikeCounter <= 0) return;
  --bikeCounter;
  statics().isLeftOrRight = false;
  showBikeDetails(bikeCounter + 1, false);
  showBikeDetails(bikeCounter, true);
  engine().log().write("onleft " + std::to_string(bikeCounter));
  slideBikesTo(bikeCounter);
  sayInGarage("");
  if (bikeCounter == engine().preferences().getInt(prefkeys::Selected))
    setSelectText("Selected", garage::kSelectedGreen);
  else
    setSelectText("Select", garage::kSelectWhite);
}

void UIManager1::OnRightArrowBike() {
  if (!statics().isLeftOrRight || bikeCounter >= static_cast<int>(Bikes.size()) - 1) return;
  ++bikeCounter;
  statics().isLeftOrRight = false;
  showBikeDetails(bikeCounter - 1, false);
  showBikeDetails(bikeCounter, true);
  engine().log().write("onright " + std::to_string(bikeCounter));
  slideBikesTo(bikeCounter);
  sayInGarage("");
  if (bikeCounter == engine().preferences().getInt(prefkeys::Selected))
    setSelectText("Selected", garage::kSelectedGreen);
  else
    setSelectText("Select", garage::kSelectWhite);
}

bool UIManager1::ownsBike(int k) { return k == 0 || engine().preferences().hasKey(prefkeys::bought(k)); }

void UIManager1::showBikePrices() {
  for (std::size_t k = 0; k < bikePrices.size(); ++k) {
    TextLabel* line = bikePrices[k].tryGet();
    if (!line) continue;
    const int bike = static_cast<int>(k);
    if (ownsBike(bike))
      line->text = "OWNED";
    else if (k >= 1 && k - 1 < CarPrice.size())
      line->text = std::to_string(CarPrice[k - 1]) + " COINS";
  }
}

void UIManager1::sayInGarage(const std::string& text) {
  if (TextLabel* line = garageMessage.tryGet()) {
    line->text = text;
    line->color = garage::kTooFewCoinsRed;
  }
}

std::optional<std::string> UIManager1::buyBike(int k) {
  auto& prefs = engine().preferences();
  const std::size_t index = static_cast<std::size_t>(k - 1);
  if (k < 1 || index >= CarPrice.size() || CarPrice[index] < 0) {
    engine().log().write("garage: bike " + std::to_string(k) + " has no price in CarPrice; not for sale");
    return "Not for sale";
  }
  const int price = CarPrice[index];
  auto tooFew = [&](int have) {
    return "Not enough coins: " + std::to_string(have) + " of " + std::to_string(price);
  };
  const int before = prefs.getInt(prefkeys::Coins);
  if (before < price) return tooFew(before);
  // The total is read and lowered in one step of the store; should another running game
  // have spent coins meanwhile, the purchase is undone rather than leave a debt.
  const int total = prefs.addInt(prefkeys::Coins, -price);
  if (total < 0) {
    const int restored = prefs.addInt(prefkeys::Coins, price);
    if (coins) coins->text = "Coins:" + std::to_string(restored);
    if (garageCoins) garageCoins->text = "Coins:" + std::to_string(restored);
    return tooFew(restored);
  }
  prefs.setInt(prefkeys::bought(k), k);
  if (coins) coins->text = "Coins:" + std::to_string(total);
  if (garageCoins) garageCoins->text = "Coins:" + std::to_string(total);
  return std::nullopt;
}

void UIManager1::OnSelectBike() {
  const int k = bikeCounter;
  if (!ownsBike(k)) {
    // A press that buys nothing leaves the garage open on the bike, its price in red and
    // the shortfall beside it; the stored choice stays as it was.
    if (const auto refused = buyBike(k)) {
      if (selectText) selectText->color = garage::kTooFewCoinsRed;
      sayInGarage(*refused);
      engine().log().write("garage: bike " + std::to_string(k) + " not bought: " + *refused);
      return;
    }
  }
  engine().preferences().setInt(prefkeys::Selected, k);
  OnPlay();
  onBikeSelectionBack();
  show(homePanel, false);
  hideAllBikeDetails();
  setSelectText("Selected", garage::kSelectedGreen);
}

void UIManager1::onBikeSelectionBack() {
  slideBikesTo(0);
  bikeCounter = engine().preferences().getInt(prefkeys::Selected);
  show(homePanel, true);
  show(mainPanel, true);
  show(bikeSelectionPanel, false);
  hideAllBikeDetails();
  sayInGarage("");
}

}  // namespace stuntline
