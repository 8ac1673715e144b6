// How often an advert may show: the pacing rule on a clock the test sets, the two advert
// stand-ins sharing it, and the setting read from content/ads.json.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdSettings.hpp"
#include "platform/ads/AdvertPacing.hpp"
#include "platform/ads/InterstitialAd.hpp"
#include "platform/ads/LocalVideoAdService.hpp"

namespace stuntline {
namespace {

TEST(AdvertPacing, AnAdvertIsDueOnlyOnceTheGapHasPassedSinceTheLastOneShown) {
  struct Step {
    double at;    // the clock when asked
    bool due;     // what the pacing answers
    bool showIt;  // shown then (when due)
  };
  struct Case {
    const char* what;
    double gap;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"the first advert is due at once", 90, {{0, true, true}}},
      {"held back until the gap is over, to the second",
       90,
       {{5, true, true}, {6, false, false}, {94.99, false, false}, {95, true, true}, {100, false, false}}},
      {"asking without showing does not start the gap",
       90,
       {{0, true, false}, {50, true, true}, {139, false, false}, {140, true, false}, {141, true, false}}},
      {"a gap of 0 lets every advert show", 0, {{1, true, true}, {1, true, true}, {2, true, true}}},
  };
  // Each case builds its own pacing, so no shown advert carries over from the case before. The
  // pacing's clock reads `now` by reference, so setting `now` is all it takes to move time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double now = 0;
    AdvertPacing pacing([&now] { return now; }, c.gap);
    for (const Step& s : c.steps) {
      now = s.at;
      EXPECT_EQ(pacing.due(), s.due) << "at " << s.at;
      // Only shown() starts the gap; due() can be asked any number of times. In the third case the
      // advert due at 0 is not shown, so 50 is still due; showing it then holds back 139 (89 s
      // later) and lets 140 through (90 s).
      if (s.showIt && pacing.due()) pacing.shown();
    }
  }
}

// One pacing object is handed to both services, so an advert of either kind holds back the other:
// the interstitial at 10 blocks the video until 100, and the video shown at 100 blocks
// interstitials in turn.
TEST(AdvertPacing, TheTwoKindsShareOneGapAndAHeldBackAdvertIsNotReady) {
  double now = 10;
  auto pacing = std::make_shared<AdvertPacing>([&now] { return now; }, 90);
  Log log;
  LocalVideoAdService video(log, true);
  LocalInterstitialService interstitials(log, true);
  video.initialise("1234567", true);
  video.setPacing(pacing);
  interstitials.setPacing(pacing);
  int cards = 0;
  video.setPresenter([&](const std::string&) { ++cards; });
  interstitials.setPresenter([&](const std::string&) { ++cards; });

  ASSERT_TRUE(interstitials.ready());
  interstitials.show();
  EXPECT_FALSE(video.isReady()) << "a video right after an interstitial";
  // The counts at the end prove this call did nothing: the video's shown() is 1 and the cards are
  // 2, both reached without it.
  video.show();  // asked for anyway: nothing shows
  now = 99.9;
  EXPECT_FALSE(interstitials.ready());
  EXPECT_TRUE(interstitials.loaded()) << "loaded, only held back";
  now = 100;
  ASSERT_TRUE(video.isReady());
  video.show();
  EXPECT_FALSE(interstitials.ready());
  EXPECT_EQ(video.shown(), 1);
  EXPECT_EQ(interstitials.shown(), 1);
  EXPECT_EQ(cards, 2);
}

// The process id in the folder's name keeps test processes running side by side out of each
// other's files.
class AdSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(root); }
  void TearDown() override { std::filesystem::remove_all(root); }
  AdSettings readWith(const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before read() opens it. Opening also truncates, so each case replaces the text of the
    // last.
    std::ofstream(root / "ads.json") << text;
    return AdSettings::read(root);
  }
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("stuntline-ads-" + std::to_string(::getpid()));
};

TEST_F(AdSettingsFile, TheGapBetweenAdvertsIsReadAndABadOneKeepsTheDefaultWithANote) {
  struct Case {
    std::string text;
    double gap;
    const char* note;  // part of the note, or "" for none
  };
  // Both ends of the range, 0 and 3600, are accepted. A missing key gives the default silently,
  // while a value out of range or of the wrong type gives the default and a note.
  const Case cases[] = {
      {R"({"secondsBetweenAdverts": 45})", 45, ""},
      {R"({"secondsBetweenAdverts": 0})", 0, ""},
      {R"({"secondsBetweenAdverts": 3600})", 3600, ""},
      {R"({"cardSeconds": 2})", 90, ""},
      {R"({"secondsBetweenAdverts": -1})", 90, "not -1; using 90"},
      {R"({"secondsBetweenAdverts": 3601})", 90, "from 0 to 3600"},
      {R"({"secondsBetweenAdverts": "90"})", 90, "not \"90\""},
      {R"({"secondsBetweenAdverts": null})", 90, "not null"},
      {R"({"secondsBetweenAdverts": ")" + std::string(500, 'x') + R"("})", 90, "xxx..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const AdSettings s = readWith(c.text);
    EXPECT_EQ(s.secondsBetweenAdverts, c.gap);
    if (*c.note == '\0') {
      EXPECT_TRUE(s.notes.empty());
      continue;
    }
    // Fatal on purpose: the checks below index notes[0], which must exist.
    ASSERT_EQ(s.notes.size(), 1u);
    EXPECT_NE(s.notes[0].find("content/ads.json: \"secondsBetweenAdverts\" needs a number of seconds"),
              std::string::npos)
        << s.notes[0];
    EXPECT_NE(s.notes[0].find(c.note), std::string::npos) << s.notes[0];
    EXPECT_LT(s.notes[0].size(), 200u) << "a long value is cut short";
  }
}

// SetUp has made the folder but no ads.json in it, and that absence is not reported as a bad
// setting.
TEST_F(AdSettingsFile, NoFileMeansTheUsualGap) {
  const AdSettings s = AdSettings::read(root);
  EXPECT_EQ(s.secondsBetweenAdverts, 90);
  EXPECT_TRUE(s.notes.empty());
}

}  // namespace
}  // namespace stuntline
