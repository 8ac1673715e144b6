// Audio sources against the recording device, the fallback to it, rolloff, silencing, and
// the checks that stop a content load at a missing or broken clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/audio/AudioModule.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/RecordingAudioDevice.hpp"
#include "platform/audio/Rolloff.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;
using Kind = RecordingAudioDevice::Event::Kind;

// The recording device, also keeping the last gain given to each voice.
class GainDevice : public RecordingAudioDevice {
 public:
  using RecordingAudioDevice::RecordingAudioDevice;
  // Each gain overwrites the voice's last one and goes no further than this map, so the number of
  // entries is the number of voices that were ever given a gain.
  void setGain(VoiceId voice, float gain) override { gains[voice] = gain; }
  std::map<VoiceId, float> gains;
};

// A content folder of its own with one short clip, sounds/beep.wav.
class AudioTest : public ::testing::Test {
 protected:
  // The folder carries the running test's name, so different tests run at the same time in
  // separate processes don't write over each other's clips.
  void SetUp() override {
    root =
        fs::temp_directory_path() /
        ("stuntline-audio-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that died before TearDown leaves its folder behind, and its old clips and scenes would
    // count as content here.
    fs::remove_all(root);
    fs::create_directories(root / "sounds");
    fs::create_directories(root / "scenes");
    AudioClip beep;
    beep.sampleRate = 8000;
    beep.samples.assign(800, 1000);  // 0.1 s
    writeWav(root / "sounds/beep.wav", beep);
    auto owned = std::make_unique<GainDevice>([this](const std::string& l) { engine.log().write(l); });
    // Taken before the move below, which leaves the unique pointer empty. The device itself stays
    // where it is, so the tests can go on reading its events and gains through this pointer.
    device = owned.get();
    service = &engine.addService(std::make_shared<AudioService>(std::move(owned), root));
  }
  void TearDown() override { fs::remove_all(root); }

  // The flag and the clip are set before the source is attached, because with playOnAwake it
  // starts without a call to play() or a frame being run. The object's name is the voice name seen
  // in events and log lines.
  AudioSource& source(bool playOnAwake, const char* name = "Engine") {
    auto o = engine.createObject(name);
    auto s = std::make_shared<AudioSource>();
    s->setPlayOnAwake(playOnAwake);
    s->setClip({"sounds/beep.wav"});
    o->attach(s, AudioSource::kTypeName);
    return *s;
  }

  fs::path root;
  Engine engine;
  GainDevice* device = nullptr;
  AudioService* service = nullptr;
};

TEST_F(AudioTest, RecordingDeviceSeesPlayPitchAndStopInOrder) {
  AudioSource& s = source(false);
  s.play();
  s.setPitch(1.5f);
  s.setPitch(1.501f);  // the same to two decimals: not a change worth a line
  s.setPitch(0.5f);
  s.stop();
  const auto& ev = device->events();
  // Five calls follow play() and setPitch alike into four events: the play, 1.5, 0.5 and the stop.
  // 1.501 rounds to the 1.50 already reported and adds none.
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].kind, Kind::Play);
  EXPECT_EQ(ev[0].clip, "sounds/beep.wav");
  EXPECT_EQ(ev[1].kind, Kind::Pitch);
  EXPECT_FLOAT_EQ(ev[1].pitch, 1.5f);
  EXPECT_EQ(ev[2].kind, Kind::Pitch);
  EXPECT_FLOAT_EQ(ev[2].pitch, 0.5f);
  EXPECT_EQ(ev[3].kind, Kind::Stop);
  EXPECT_TRUE(engine.log().contains("audio: play Engine sounds/beep.wav"));
  EXPECT_TRUE(engine.log().contains("audio: pitch Engine 1.50"));
  EXPECT_TRUE(engine.log().contains("audio: stop Engine"));
}

TEST_F(AudioTest, APitchGlideIsLoggedInAudibleStepsOnly) {
  AudioSource& s = source(false);
  s.play();
  // The pitch climbs from 1.01 to 1.50 in 50 calls. With the jump after it, the bounds below allow
  // four to six events, so three to five for the glide: about one for every 10 to 17 calls.
  for (int i = 1; i <= 50; ++i) s.setPitch(1 + 0.01f * static_cast<float>(i));  // the throttle's glide
  s.setPitch(0.5f);                                                             // a jump shows at once
  std::vector<float> logged;
  for (const auto& e : device->events())
    if (e.kind == Kind::Pitch) logged.push_back(e.pitch);
  ASSERT_GE(logged.size(), 4u);
  EXPECT_LE(logged.size(), 6u) << "50 small steps of 0.01";
  EXPECT_FLOAT_EQ(logged.back(), 0.5f);
  // The log must hold a line for each pitch event and no more, so the thinning has to apply to
  // both alike.
  const auto lines =
      std::count_if(engine.log().lines().begin(), engine.log().lines().end(),
                    [](const auto& l) { return l.find("audio: pitch Engine") != std::string::npos; });
  EXPECT_EQ(static_cast<std::size_t>(lines), logged.size());
}

TEST_F(AudioTest, SilencedSourcesPlayOnAtNoGainAndComeBackAtTheirVolume) {
  AudioSource& s = source(false);
  s.setLoop(true);
  s.setVolume(0.8f);
  s.play();
  service->setSilenced(true);
  // The gain is read only after a frame, so the test doesn't depend on whether the switch acts at
  // once or at the next update.
  engine.runFrame(1.0 / 60);
  ASSERT_EQ(device->gains.size(), 1u);
  // The id is kept to check later that this same voice, not a newly started one, gets its gain
  // back.
  const VoiceId voice = device->gains.begin()->first;
  EXPECT_EQ(device->gains[voice], 0.0f);
  EXPECT_TRUE(s.isPlaying());  // what plays is as ever; only nothing is heard
  service->setSilenced(false);
  engine.runFrame(1.0 / 60);
  // The volume isn't set again after the silence, so the source must remember its 0.8 apart from
  // the 0 sent to the device.
  EXPECT_FLOAT_EQ(device->gains[voice], 0.8f);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioTest, PlayRestartsAndAClipEndsUnlessItLoops) {
  AudioSource& once = source(true, "Coin");
  AudioSource& looped = source(false, "Loop");
  looped.setLoop(true);
  looped.play();
  once.play();  // playing already: starts again from the beginning
  // Coin on awake, Loop, then Coin again. A restart reports a second Play with no Stop before it.
  ASSERT_EQ(device->events().size(), 3u);
  EXPECT_EQ(device->events()[2].voice, "Coin");
  EXPECT_TRUE(once.isPlaying());
  // Ten frames make 10/60 = 0.167 s, well past the clip's end, so the result doesn't hang on the
  // rounding of a single frame.
  for (int i = 0; i < 10; ++i) engine.runFrame(1.0 / 60);  // longer than the 0.1 s clip
  EXPECT_FALSE(once.isPlaying());
  EXPECT_TRUE(looped.isPlaying());
}

TEST_F(AudioTest, DeactivatingStopsOnlyWhatPlays) {
  AudioSource& idle = source(false, "Idle");
  AudioSource& on = source(true, "On");
  // The idle source goes first: a stop reported for it would make three events and put its name at
  // index 1.
  idle.object().setActive(false);
  on.object().setActive(false);
  ASSERT_EQ(device->events().size(), 2u);  // play on awake, then one stop
  EXPECT_EQ(device->events()[1].kind, Kind::Stop);
  EXPECT_EQ(device->events()[1].voice, "On");
}

TEST(AudioDeviceChoice, HeadlessRecordsSilentlyAndAMissingOutputFallsBackWithOneLine) {
  Log headlessLog;
  auto headless = AudioService::openDevice(true, headlessLog);
  EXPECT_EQ(headless->name(), "recording");
  EXPECT_TRUE(headlessLog.lines().empty());

  // OpenAL Soft only tries the backends named here; a name it does not know leaves it none.
  ::setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
  // A log of its own, so that the single line counted below can come only from the fallback.
  Log log;
  auto fallback = AudioService::openDevice(false, log);
  ::unsetenv("ALSOFT_DRIVERS");
  // The headless choice gives a device of the same name; the log line is what tells a player's
  // missing output from a silent run asked for. The driver variable is unset before these checks,
  // as a failed ASSERT returns at once and would leave it set for later tests.
  EXPECT_EQ(fallback->name(), "recording");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("sounds go to the log only"), std::string::npos);
}

TEST(Rolloff, LinearAndLogarithmicAttenuation) {
  struct Case {
    RolloffMode mode;
    float distance, expected;
  } cases[] = {
      {RolloffMode::Linear, 0, 1},          {RolloffMode::Linear, 2, 1},
      {RolloffMode::Linear, 6, 0.5f},       {RolloffMode::Linear, 10, 0},
      {RolloffMode::Linear, 50, 0},         {RolloffMode::Logarithmic, 1, 1},
      {RolloffMode::Logarithmic, 2, 1},     {RolloffMode::Logarithmic, 8, 0.25f},
      {RolloffMode::Logarithmic, 99, 0.2f},
  };
  // The range runs from 2 to 10. Linear falls evenly between them: at 6 it is 1 - (6 - 2) / 8 =
  // 0.5. Logarithmic is 2 / distance, so 0.25 at 8, and stops falling at 10, which is why 99 still
  // gives 2 / 10 = 0.2. Nearer than 2 both stay at full gain.
  for (const auto& c : cases)
    EXPECT_NEAR(rolloffGain(c.mode, c.distance, 2, 10), c.expected, 1e-6) << "distance " << c.distance;
  RolloffMode m{};
  EXPECT_TRUE(parseRolloffMode("linear", m));
  EXPECT_EQ(m, RolloffMode::Linear);
  // Mode names must match in case.
  EXPECT_FALSE(parseRolloffMode("Linear", m));
}

TEST_F(AudioTest, ClipsComeFromTheFirstContentFolderThatHoldsThem) {
  // The suffix is added to the folder's name, which makes this a sibling of the root and not a
  // folder inside it. TearDown doesn't reach it, so the test removes it itself.
  const fs::path generated = root.string() + "-generated";
  fs::create_directories(generated / "sounds");
  AudioClip made;
  made.sampleRate = 8000;
  made.samples.assign(400, 7);
  writeWav(generated / "sounds/made.wav", made);
  // The same name in both folders with different lengths: 400 samples here, 800 in the root. The
  // length alone shows which file was read.
  writeWav(generated / "sounds/beep.wav", made);
  // This local service hides the fixture's member of the same name, which knows only the root.
  AudioService service(std::make_unique<RecordingAudioDevice>([](const std::string&) {}),
                       ContentFolders(root, {generated}));
  EXPECT_EQ(service.clip("sounds/made.wav")->samples.size(), 400u);
  EXPECT_EQ(service.clip("sounds/beep.wav")->samples.size(), 800u);  // the content folder's
  EXPECT_THROW(service.clip("sounds/none.wav"), AudioClipError);
  fs::remove_all(generated);
}

TEST_F(AudioTest, WavRoundTripAndBrokenFilesNameThemselves) {
  const AudioClip back = readWav(root / "sounds/beep.wav");
  EXPECT_EQ(back.sampleRate, 8000);
  EXPECT_EQ(back.samples.size(), 800u);
  EXPECT_EQ(back.samples[10], 1000);

  std::ofstream(root / "sounds/text.wav") << "hello";
  auto bytes = std::ifstream(root / "sounds/beep.wav", std::ios::binary);
  std::string head(40, '\0');
  bytes.read(head.data(), 40);
  // In the plain WAV layout the first 36 bytes end just before the data chunk. The chunk written
  // here claims 0x7f7f7f7f bytes, about 2 GB, and none follow, so a reader that believes the size
  // would run past the end or allocate far too much.
  std::ofstream(root / "sounds/cut.wav", std::ios::binary)
      << head.substr(0, 36) << "data" << std::string(4, '\x7f');
  for (const char* name : {"sounds/text.wav", "sounds/cut.wav", "sounds/none.wav"}) {
    try {
      readWav(root / name);
      // Without this a file that is read with no exception would let the test pass.
      ADD_FAILURE() << name << " was read";
    } catch (const AudioClipError& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

TEST_F(AudioTest, AContentLoadStopsAtAMissingOrUnreadableClip) {
  ComponentRegistry registry;
  // An engine apart from the fixture's, which already has an audio service, so that installAudio
  // sets up the audio this content load uses.
  Engine world;
  Content content(world, registry, root);
  installAudio(world, registry, content, true);
  std::ofstream(root / "sounds/bad.wav") << "not a sound";
  // Every call rewrites the same scene file. The temporary stream closes at the end of the
  // statement, so the text is on disk before buildScene reads it.
  auto scene = [&](const char* clip) {
    std::ofstream(root / "scenes/S.json")
        << R"({"objects":[{"name":"Speaker","components":[{"type":"AudioSource","clip":")" << clip
        << R"("}]}]})";
  };
  // The sound clip comes first to show that the scene itself loads; the failures below then come
  // from the clip alone.
  scene("sounds/beep.wav");
  EXPECT_EQ(content.buildScene("S").size(), 1u);
  // The expected messages give the path under "content/", although the folder here is a temporary
  // one with another name.
  for (auto [clip, why] :
       {std::pair{"sounds/missing.wav", "missing file content/sounds/missing.wav"},
        std::pair{"sounds/bad.wav", "unreadable file content/sounds/bad.wav: not a WAV"}}) {
    scene(clip);
    try {
      content.buildScene("S");
      ADD_FAILURE() << clip << " loaded";
    } catch (const SceneLoadError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(why), std::string::npos) << what;
      EXPECT_NE(what.find("Speaker"), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace stuntline
