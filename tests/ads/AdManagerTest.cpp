// The video-advert wrapper: the stored request flag and the not-ready path.
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/AdManager.hpp"
#include "platform/ads/InterstitialAd.hpp"
#include "platform/ads/LocalVideoAdService.hpp"
#include "platform/prefs/MemoryPreferenceStore.hpp"

namespace stuntline {
namespace {

// Runs the advert components against local services and an in-memory store, checking advert counts
// and log lines. The fixture wires engine, store, video service and AdManager together. Its tests
// then raise the stored flag and step frames by hand, since the request is picked up while frames
// run.
struct AdFixture {
  explicit AdFixture(bool ready) {
    engine.setPreferences(prefs);
    video = &engine.addService(std::make_shared<LocalVideoAdService>(engine.log(), ready));
    auto korrin = engine.createObject("korrin");
    korrin->setTag("korrin");
    ads = korrin->addComponent<AdManager>();
  }
  long lines(const std::string& text) const {
    const auto& l = engine.log().lines();
    return std::count_if(l.begin(), l.end(),
                         [&](const std::string& s) { return s.find(text) != std::string::npos; });
  }
  Engine engine;
  // Initialised before the constructor body, which hands it to the engine; the tests share it to
  // raise and read the flag.
  std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
  // Not owned: the engine keeps the service, so this is valid while the engine lives.
  LocalVideoAdService* video;
  Handle<AdManager> ads;
};

TEST(AdManager, RequestFlagGivesOneAdvertAndIsCleared) {
  AdFixture f(true);
  f.engine.runFrame();
  EXPECT_EQ(f.lines("initialised for game 1234567 (test adverts)"), 1);
  f.prefs->setInt("korrinads", 1);
  // One request over five frames: a flag left standing would show more than one advert.
  for (int i = 0; i < 5; ++i) f.engine.runFrame();
  EXPECT_EQ(f.video->shown(), 1);
  // The -1 default tells a stored 0 from a missing key.
  EXPECT_EQ(f.prefs->getInt("korrinads", -1), 0);
}

TEST(AdManager, NotReadyWritesItsLineOnceAndStillClearsTheFlag) {
  AdFixture f(false);
  f.engine.runFrame();
  f.prefs->setInt("korrinads", 1);
  for (int i = 0; i < 5; ++i) f.engine.runFrame();
  EXPECT_EQ(f.video->shown(), 0);
  EXPECT_EQ(f.lines("Interstitial ad not ready at the moment! Please try again later!"), 1);
  EXPECT_EQ(f.prefs->getInt("korrinads", -1), 0);
}

TEST(InterstitialAd, ShowsWhenLoadedElseLogs) {
  Engine engine;
  auto& service = engine.addService(std::make_shared<LocalInterstitialService>(engine.log(), true));
  auto ad = engine.createObject("Interstitials")->addComponent<InterstitialAd>();
  ad->ShowInterstitial();
  EXPECT_EQ(service.shown(), 1);
  service.setLoaded(false);
  ad->ShowInterstitial();
  // Still 1 from the loaded call, so the second call showed nothing.
  EXPECT_EQ(service.shown(), 1);
  EXPECT_TRUE(engine.log().contains("Interstitial is not ready yet"));
}

}  // namespace
}  // namespace stuntline
