// The frame loop: hook order across frames, physics step counts, frames run unseen,
// sequences, and hooks that create, destroy or fail.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Engine.hpp"
#include "testing/Recorder.hpp"

namespace stuntline::test {
namespace {

std::vector<std::string> only(const Journal& j, const std::string& what) {
  std::vector<std::string> out;
  std::copy_if(j.begin(), j.end(), std::back_inserter(out),
               [&](const std::string& s) { return s.find(what) != std::string::npos; });
  return out;
}

TEST(FrameLoop, CreationAtOnceThenFirstFrameBeforeStepsAndTicks) {
  Engine e;
  Journal j;
  auto o = e.createObject("a");
  o->addComponent<Recorder>(&j);
  EXPECT_EQ(j, Journal{"r:create@0"});  // at once, inside addComponent
  e.runFrame(0.02);
  e.runFrame(0.02);
  EXPECT_EQ(j, (Journal{"r:create@0", "r:first@1", "r:step@1", "r:tick@1", "r:step@2", "r:tick@2"}));
}

TEST(FrameLoop, CreationWaitsForAnInactiveObject) {
  Engine e;
  Journal j;
  auto parent = e.createObject("parent");
  parent->setActive(false);
  auto child = e.createObject("child", parent.get());
  child->addComponent<Recorder>(&j);
  e.runFrame(0.02);
  EXPECT_TRUE(j.empty());
  parent->setActive(true);
  EXPECT_EQ(j, Journal{"r:create@1"});
  e.runFrame(0.02);
  EXPECT_EQ(only(j, "first"), Journal{"r:first@2"});
}

TEST(FrameLoop, PhysicsStepsPerFrame) {
  struct Case {
    double delta, fixed, scale;
    int frames;
    int steps;
  };
  const Case cases[] = {
      {0.02, 0.02, 1, 10, 10},      // one a frame
      {1.0 / 60, 0.02, 1, 60, 50},  // 60 fps over one second: 50 steps
      {1.0 / 40, 0.02, 1, 40, 50},  // 40 fps: alternately one and two
      {0.02, 0.02, 0.5, 10, 5},     // half speed
      {0.02, 0.02, 1e-6, 100, 0},   // paused
      {1.0, 0.02, 1, 1, 12},        // a 1 s stall runs at most 0.25 s of steps
      {0.1, 0.02, 4, 1, 12},        // fast-forward is capped the same way
  };
  for (const auto& c : cases) {
    Engine e;
    e.time().setFixedStep(c.fixed);
    e.time().setTimeScale(c.scale);
    Journal j;
    e.createObject("a")->addComponent<Recorder>(&j);
    for (int i = 0; i < c.frames; ++i) e.runFrame(c.delta);
    EXPECT_EQ(static_cast<int>(only(j, "step").size()), c.steps)
        << "delta " << c.delta << " fixed " << c.fixed << " scale " << c.scale;
    EXPECT_EQ(static_cast<int>(only(j, "tick").size()), c.frames);
  }
}

// A clock that asks for a given number of unseen frames before each shown one, and notes
// the real seconds each frame was given.
class UnseenClock : public FrameClock {
 public:
  std::vector<int> unseen;  // per shown frame, in order; none left: 0
  std::vector<double> given;
  std::size_t asked = 0;
  double frameSeconds(Engine&, double realSeconds) override {
    given.push_back(realSeconds);
    return realSeconds;
  }
  int unseenFrames(Engine&) override { return asked < unseen.size() ? unseen[asked++] : 0; }
};

TEST(FrameLoop, FramesTheClockAsksForRunUnseenBeforeTheShownOne) {
  Engine e;
  auto clock = std::make_shared<UnseenClock>();
  clock->unseen = {3, 0, 1};
  e.setFrameClock(clock);
  std::vector<bool> shown;
  e.createObject("a")->addComponent<Recorder>()->onTickDo = [&](Recorder& r) {
    shown.push_back(r.engine().frameShown());
  };
  for (int i = 0; i < 3; ++i) e.runFrame(0.05);
  EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, true, false, true}));
  EXPECT_EQ(e.time().frameCount(), 7u);
  // Unseen frames run the target frame time; the shown one the real seconds given.
  const double t = e.time().targetFrameSeconds();
  EXPECT_EQ(clock->given, (std::vector<double>{t, t, t, 0.05, 0.05, t, 0.05}));
  EXPECT_TRUE(e.frameShown());
}

TEST(FrameLoop, ObjectsMadeAndDestroyedInsideHooks) {
  Engine e;
  Journal j;
  auto maker = e.createObject("maker")->addComponent<Recorder>(&j, "maker");
  Handle<SceneObject> made;
  maker->onTickDo = [&](Recorder& self) {
    if (self.engine().time().frameCount() == 1) {
      made = self.engine().createObject("made");
      made->addComponent<Recorder>(&j, "made")->note("after-add");
    }
    if (self.engine().time().frameCount() == 3) {
      self.engine().destroy(*made);
      // Still answers until the end of the frame, but no longer exists.
      EXPECT_EQ(made->name(), "made");
      EXPECT_FALSE(made.exists());
    }
  };
  e.runFrame(0.02);
  // Creation ran at once, inside the maker's tick; its first frame waits for frame 2.
  EXPECT_EQ(only(j, "made:"), (Journal{"made:create@1", "made:after-add@1"}));
  e.runFrame(0.02);
  e.runFrame(0.02);
  e.runFrame(0.02);
  // Frame 3: the maker ticks first and destroys it, so it gets no tick from then on.
  EXPECT_EQ(only(j, "made:"), (Journal{"made:create@1", "made:after-add@1", "made:first@2", "made:step@2",
                                       "made:tick@2", "made:step@3"}));
  EXPECT_TRUE(made.empty());
  EXPECT_FALSE(e.findByName("made"));
}

class UsesTarget : public Component {
 public:
  static constexpr std::string_view kTypeName = "UsesTarget";
  Handle<SceneObject> target;
  int ticks = 0;
  void onTick() override {
    ++ticks;
    target->setName("touched");  // throws once the target is gone
  }
};

TEST(FrameLoop, EmptyHandleIsCaughtPerHookAndTheLoopGoesOn) {
  Engine e;
  auto target = e.createObject("target");
  auto user = e.createObject("user")->addComponent<UsesTarget>();
  user->target = target;
  Journal j;
  e.createObject("after")->addComponent<Recorder>(&j);
  e.runFrame(0.02);
  e.destroy(*target);
  e.runFrame(0.02);  // destroyed at the end of this frame
  EXPECT_TRUE(user->target.empty());
  e.runFrame(0.02);
  e.runFrame(0.02);
  EXPECT_EQ(user->ticks, 4);
  EXPECT_EQ(only(j, "tick").size(), 4u);  // the later component kept ticking
  const auto errors = std::count_if(e.log().lines().begin(), e.log().lines().end(), [](const std::string& l) {
    return l.find("UsesTarget on 'user' in frame tick: empty handle") != std::string::npos;
  });
  EXPECT_EQ(errors, 2);
}

// A service that notes each phase it takes part in, then runs `alsoDo` for that phase.
class PhaseNotes : public Service {
 public:
  PhaseNotes(Journal& j, std::string name) : journal(j), label(std::move(name)) {}
  Journal& journal;
  std::string label;
  std::function<void(Engine&, std::string_view)> alsoDo;

  void inputPhase(Engine& e) override { note(e, "input"); }
  void networkPhase(Engine& e) override { note(e, "network"); }
  void physicsStep(Engine& e, double) override { note(e, "physics"); }
  void latePhase(Engine& e) override { note(e, "late"); }
  void drawPhase(Engine& e) override { note(e, "draw"); }
  void endOfFrame(Engine& e) override { note(e, "end"); }

 private:
  void note(Engine& e, std::string_view phase) {
    journal.push_back(label + ":" + std::string(phase) + "@" + std::to_string(e.time().frameCount()));
    if (alsoDo) alsoDo(e, phase);
  }
};

TEST(FrameLoop, ServicesAddedDuringAFrameTakePartFromTheNextFrame) {
  for (const std::string_view phase : {"input", "network", "physics", "tick", "late", "draw", "end"}) {
    Engine e;
    Journal j;
    auto& host = e.addService(std::make_shared<PhaseNotes>(j, "host"));
    e.addService(std::make_shared<PhaseNotes>(j, "tail"));  // walked after the host
    auto ticker = e.createObject("ticker")->addComponent<Recorder>();
    bool added = false;
    // Four at once, so that the service list has to grow while a phase walks it.
    auto addInPhase = [&](Engine& engine, std::string_view now) {
      if (now != phase || added) return;
      added = true;
      for (int i = 0; i < 4; ++i) {
        auto& s = engine.addService(std::make_shared<PhaseNotes>(j, "added" + std::to_string(i)));
        EXPECT_EQ(engine.service<PhaseNotes>(), &s);  // found at once
      }
    };
    host.alsoDo = addInPhase;
    ticker->onTickDo = [&](Recorder& r) { addInPhase(r.engine(), "tick"); };
    e.runFrame(0.02);
    e.runFrame(0.02);
    ASSERT_TRUE(added) << phase;
    for (const std::string label : {"added0", "added3"})
      EXPECT_EQ(only(j, label + ":"), (Journal{label + ":input@2", label + ":network@2", label + ":physics@2",
                                               label + ":late@2", label + ":draw@2", label + ":end@2"}))
          << "added in phase " << phase;
    EXPECT_EQ(only(j, "host:").size(), 12u);
    EXPECT_EQ(only(j, "tail:").size(), 12u);
  }
}

// Overrides that call the hook they override, on the base directly and through a class
// in between that leaves the hooks alone.
class CallsComponentHooks : public Component {
 public:
  static constexpr std::string_view kTypeName = "CallsComponentHooks";
  Journal calls;
  void onTick() override {
    Component::onTick();
    calls.push_back("tick");
  }
  void onPhysicsStep() override {
    Component::onPhysicsStep();
    calls.push_back("step");
  }
  void onLateWork() override {
    Component::onLateWork();
    calls.push_back("late");
  }
  void onIkPass() override {
    Component::onIkPass();
    calls.push_back("ik");
  }
  void onInterfacePass() override {
    Component::onInterfacePass();
    calls.push_back("interface");
  }
};

class LeavesHooksAlone : public Component {};

class CallsInheritedHooks : public LeavesHooksAlone {
 public:
  static constexpr std::string_view kTypeName = "CallsInheritedHooks";
  Journal calls;
  void onTick() override {
    LeavesHooksAlone::onTick();
    calls.push_back("tick");
  }
  void onIkPass() override {
    LeavesHooksAlone::onIkPass();
    calls.push_back("ik");
  }
};

TEST(FrameLoop, OverridesThatCallTheBaseHookKeepRunning) {
  Engine e;
  auto direct = e.createObject("direct")->addComponent<CallsComponentHooks>();
  auto inherited = e.createObject("inherited")->addComponent<CallsInheritedHooks>();
  for (int i = 0; i < 3; ++i) e.runFrame(0.02);
  const Journal frame = {"step", "tick", "late", "ik", "interface"};
  Journal three;
  for (int i = 0; i < 3; ++i) three.insert(three.end(), frame.begin(), frame.end());
  EXPECT_EQ(direct->calls, three);
  EXPECT_EQ(inherited->calls, (Journal{"tick", "ik", "tick", "ik", "tick", "ik"}));
}

TEST(FrameLoop, HooksLeftAsTheBaseHasThemAreSkipped) {
  Engine e;
  auto o = e.createObject("o");
  struct Case {
    Handle<Component> component;
    std::vector<bool> runs;  // tick, physics step, late work, IK pass, interface pass
  };
  const Case cases[] = {
      {o->addComponent<Recorder>(), {true, true, false, false, false}},
      {o->addComponent<CallsComponentHooks>(), {true, true, true, true, true}},
      {o->addComponent<CallsInheritedHooks>(), {true, false, false, true, false}},
      {o->addComponent<UsesTarget>(), {true, false, false, false, false}},
      {o->addComponent<LeavesHooksAlone>(), {false, false, false, false, false}},
      // Made without its type at hand: every hook runs.
      {o->attach(std::make_shared<LeavesHooksAlone>(), "LeavesHooksAlone"), {true, true, true, true, true}},
  };
  const Component::FrameHook hooks[] = {Component::kTickHook, Component::kPhysicsHook, Component::kLateHook,
                                        Component::kIkHook, Component::kInterfaceHook};
  for (const auto& c : cases)
    for (std::size_t h = 0; h < std::size(hooks); ++h)
      EXPECT_EQ(c.component->runsFrameHook(hooks[h]), c.runs[h]) << c.component->typeName() << " hook " << h;
}

class Waiter : public Component {
 public:
  static constexpr std::string_view kTypeName = "Waiter";
  Journal* journal = nullptr;
  double seconds = 0.1;
  std::shared_ptr<AsyncOperation> op;

  Sequence run() {
    note("start");
    co_await nextFrame();
    note("frame");
    co_await waitSeconds(seconds);
    note("seconds");
    if (op) {
      co_await waitFor(op);
      note("op");
    }
  }
  void note(const std::string& s) {
    journal->push_back(s + "@" + std::to_string(engine().time().frameCount()));
  }
  void onCreate() override {
    offerSequence("Run", [this] { return run(); });
  }
};

TEST(Sequences, ResumeAfterTheirWaits) {
  Engine e;
  Journal j;
  auto w = e.createObject("w")->addComponent<Waiter>();
  w->journal = &j;
  w->seconds = 0.1;  // five frames of 0.02 s
  w->op = std::make_shared<AsyncOperation>();
  e.runFrame(0.02);
  ASSERT_TRUE(w->startSequence("Run"));  // runs at once to its first wait
  EXPECT_EQ(j, Journal{"start@1"});
  for (int i = 0; i < 7; ++i) e.runFrame(0.02);
  EXPECT_EQ(j, (Journal{"start@1", "frame@2", "seconds@7"}));
  w->op->done = true;
  e.runFrame(0.02);
  EXPECT_EQ(j.back(), "op@9");
  EXPECT_EQ(e.runningSequenceCount(), 0u);
  EXPECT_FALSE(w->startSequence("Missing"));
  EXPECT_TRUE(e.log().contains("offers no sequence 'Missing'"));
}

TEST(Sequences, StopWithDeactivationAndDestruction) {
  Engine e;
  Journal j;
  auto o = e.createObject("w");
  auto w = o->addComponent<Waiter>();
  w->journal = &j;
  w->startSequence("Run");
  o->setActive(false);
  o->setActive(true);
  for (int i = 0; i < 10; ++i) e.runFrame(0.02);
  EXPECT_EQ(j, Journal{"start@0"});

  w->startSequence("Run");
  e.destroy(*o);
  for (int i = 0; i < 10; ++i) e.runFrame(0.02);
  EXPECT_EQ(j, (Journal{"start@0", "start@10"}));
  EXPECT_EQ(e.runningSequenceCount(), 0u);
}

TEST(Sequences, TinyWaitWhilePausedLastsAboutOneRealSecond) {
  Engine e;
  Journal j;
  auto w = e.createObject("w")->addComponent<Waiter>();
  w->journal = &j;
  w->seconds = 1e-6;
  e.time().setTimeScale(1e-6);
  w->startSequence("Run");
  int frames = 0;
  while (j.size() < 3 && frames < 1000) {
    e.runFrame(1.0 / 60);
    ++frames;
  }
  // One frame for the frame wait, then ~60 frames of 1/60 s real time.
  EXPECT_NEAR(frames, 61, 2);
}

}  // namespace
}  // namespace stuntline::test
