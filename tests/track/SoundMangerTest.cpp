// The sound-effect player against the recording device: which sources each effect plays or
// stops, in order, and that nothing at all happens unless the stored "SOUND" is "ON".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/audio/RecordingAudioDevice.hpp"
#include "platform/prefs/MemoryPreferenceStore.hpp"
#include "track/SoundManger.hpp"
#include "track/SoundMangerBikeSounds.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;
using Kind = RecordingAudioDevice::Event::Kind;

// Each test drives a real SoundManger on an object named "Sound", with one child source per effect
// field, so a cue reads "Sound/" plus the child's name. The pointers device and manager are
// borrowed: the audio service owns the device and the scene object holds the player, so manager
// must not be used once "Sound" has been destroyed.
class SoundMangerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so tests running side by side in separate processes do
    // not delete each other's clip.
    root = fs::temp_directory_path() /
           ("stuntline-sfx-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(root / "sounds");
    AudioClip beep;
    beep.sampleRate = 8000;
    // 8000 samples at a rate of 8000 are one second of sound for a single channel.
    beep.samples.assign(8000, 1000);
    writeWav(root / "sounds/beep.wav", beep);
    auto owned = std::make_unique<RecordingAudioDevice>([](const std::string&) {});
    // The raw pointer has to be taken here, because the move into the service two lines down
    // leaves owned empty.
    device = owned.get();
    engine.addService(std::make_shared<AudioService>(std::move(owned), root));
    engine.setPreferences(prefs);

    auto player = engine.createObject("Sound");
    auto sm = std::make_shared<SoundManger>();
    for (auto [name, field] : {std::pair{"engine", &SoundManger::engineSound},
                               {"crack", &SoundManger::crackSound},
                               {"crowd", &SoundManger::crowdSound},
                               {"hit", &SoundManger::hitSound},
                               {"coin", &SoundManger::coinSound},
                               {"stars", &SoundManger::starsSound},
                               {"checkpoint", &SoundManger::checkPointSound},
                               {"tyres", &SoundManger::tireLandSound}}) {
      auto o = engine.createObject(name, player.get());
      auto s = std::make_shared<AudioSource>();
      // A source that started by itself on the first frame would put extra play events ahead of
      // those the tests expect.
      s->setPlayOnAwake(false);
      s->setClip({"sounds/beep.wav"});
      o->attach(s, AudioSource::kTypeName);
      (*sm).*field = Handle<AudioSource>(s);
    }
    // The player is attached only after all eight handles are filled, and the frame that follows
    // lets it register itself as the live instance.
    player->attach(sm, SoundManger::kTypeName);
    engine.runFrame(0.02);
    ASSERT_EQ(SoundManger::instance(engine), sm.get()) << "set on the first frame";
    manager = sm.get();
  }
  void TearDown() override { fs::remove_all(root); }

  // The play and stop events since the set-up, as "play NAME" / "stop NAME".
  std::vector<std::string> cues() const {
    std::vector<std::string> out;
    // Pitch changes are recorded as events too, but they are dropped here so that setting the
    // engine's pitch cannot upset an expected order of cues.
    for (const auto& e : device->events())
      if (e.kind != Kind::Pitch) out.push_back((e.kind == Kind::Play ? "play " : "stop ") + e.voice);
    return out;
  }

  fs::path root;
  Engine engine;
  std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
  RecordingAudioDevice* device = nullptr;
  SoundManger* manager = nullptr;
};

TEST_F(SoundMangerTest, EachEffectPlaysItsSourcesInOrderWhenSoundIsOn) {
  prefs->setString("SOUND", "ON");
  manager->EngineSound();
  manager->CoinSound();
  manager->CoinSound();  // a second coin restarts the clip
  manager->PlayCheckPointSound();
  manager->PlayTireLandSound();
  manager->StarSound();
  manager->GameOverSound();
  // Seven calls make eleven cues: the first six give one play each up to the stars, then come five
  // more. The closing engine stop is expected although the engine was stopped four cues earlier,
  // so a stop is recorded even for a source that is already silent.
  const std::vector<std::string> want{"play Sound/engine",     "play Sound/coin",  "play Sound/coin",
                                      "play Sound/checkpoint", "play Sound/tyres", "play Sound/stars",
                                      "stop Sound/engine",     "play Sound/crack", "play Sound/crowd",
                                      "play Sound/hit",        "stop Sound/engine"};
  EXPECT_EQ(cues(), want);
}

TEST_F(SoundMangerTest, AnythingButOnSilencesEveryEffectStopsIncluded) {
  // The last two values differ from "ON" only in case or by a trailing space, which pins the
  // comparison to an exact match.
  for (const char* setting : {"", "OFF", "on", "ON "}) {
    // The first entry stores nothing, so its pass runs with no "SOUND" key at all. It has to come
    // first, since the later values stay stored.
    if (*setting) prefs->setString("SOUND", setting);
    manager->EngineSound();
    manager->GameOverSound();
    manager->CoinSound();
    manager->StarSound();
    manager->PlayCheckPointSound();
    manager->PlayTireLandSound();
    EXPECT_TRUE(cues().empty()) << "SOUND = '" << setting << "'";
  }
}

TEST_F(SoundMangerTest, TheSettingIsReadAtEveryCall) {
  prefs->setString("SOUND", "ON");
  manager->EngineSound();
  prefs->setString("SOUND", "OFF");
  manager->GameOverSound();  // switching off stops nothing already playing
  // Had the setting been read only once, the game over call would have added its plays and its
  // engine stop to this list.
  EXPECT_EQ(cues(), std::vector<std::string>{"play Sound/engine"});
  EXPECT_TRUE(manager->engineSound->isPlaying());
}

// The bike plays its effects through BikeSounds (it cannot include the track): the service
// reaches the live player, plays what the player itself would, and does nothing once the
// player is gone.
TEST_F(SoundMangerTest, TheBikesEffectsReachTheLivePlayerThroughItsService) {
  prefs->setString("SOUND", "ON");
  SoundMangerBikeSounds bike(engine);
  bike.PlayTireLandSound();
  bike.GameOverSound();
  bike.setEnginePitch(1.75f);
  // The pitch call leaves no trace in this list because cues() filters it out; it is checked on
  // the source itself below.
  const std::vector<std::string> want{"play Sound/tyres", "play Sound/crack", "play Sound/crowd",
                                      "play Sound/hit", "stop Sound/engine"};
  EXPECT_EQ(cues(), want);
  EXPECT_FLOAT_EQ(manager->engineSound->pitch(), 1.75f);

  engine.destroy(*engine.findByName("Sound"));
  engine.runFrame(0.02);  // its sources stop as they go
  // The count is taken after that frame so that the stops of the vanishing sources are not blamed
  // on the bike. It uses the raw events, so a stray pitch change would show as well. "SOUND" is
  // still "ON", which leaves the missing player as the only reason for silence.
  const std::size_t events = device->events().size();
  bike.PlayTireLandSound();
  bike.GameOverSound();
  bike.setEnginePitch(0.5f);
  EXPECT_EQ(device->events().size(), events) << "no player, no sound";
}

}  // namespace
}  // namespace stuntline
