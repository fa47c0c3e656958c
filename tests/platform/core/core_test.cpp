// The object model, lifecycle and frame order on tiny fixtures.
#include <gtest/gtest.h>

#include "common/fixtures.h"
#include "common/row_name.h"

namespace sk::test {
namespace {

TEST(Lifecycle, OrderOfFirstFrameAndRemoval) {
  auto app = makeApp();
  Object& o = app->createObject("A");
  o.addComponent<Recorder>().label = "a";
  auto& log = app->shared<CallLog>();
  // The label is set after attach, so the first two calls carry the default label.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"r:create", "r:enable"}));
  log.clear();
  app->frame();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"a:start", "a:update", "a:late"}));
  log.clear();
  // The handle is taken before the removal, because the plain reference o must not be used once
  // the object is gone.
  ObjectRef ref = o.ref();
  o.destroy();
  EXPECT_TRUE(ref);  // still answers until the end of the frame
  // destroy() only marks the object: it still gets its update and late calls in this frame, and
  // the disable and destroy calls follow at the frame's end.
  app->frame();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"a:update", "a:late", "a:disable", "a:destroy"}));
  EXPECT_FALSE(ref);
}

// One combination of the two switches, with the full list of calls expected after two frames.
struct StateCase {
  const char* name;
  bool objectActive;
  bool componentEnabled;
  std::vector<std::string> afterTwoFrames;
};

class LifecycleStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(LifecycleStates, CallbacksDependOnShownAndEnabled) {
  const StateCase& c = GetParam();
  auto app = makeApp();
  Object& o = app->createObject("A");
  // Set before the component is attached, because a hidden object holds back even the create and
  // enable calls.
  o.setActive(c.objectActive);
  auto& r = o.addComponent<Recorder>();
  // The component was attached switched on, so for a shown object create and enable have already
  // run, and switching off adds a disable call. The start call waits for a frame, so it never
  // comes.
  r.setEnabled(c.componentEnabled);
  // Two frames, so that the list also shows start running once while update and late repeat.
  app->runFrames(2);
  EXPECT_EQ(app->shared<CallLog>().calls, c.afterTwoFrames) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LifecycleStates,
    ::testing::Values(
        StateCase{"shown and enabled", true, true,
                  {"r:create", "r:enable", "r:start", "r:update", "r:late", "r:update", "r:late"}},
        StateCase{"switched off", true, false, {"r:create", "r:enable", "r:disable"}},
        StateCase{"hidden", false, true, {}}),
    [](const auto& info) { return std::string(info.param.objectActive ? "Shown" : "Hidden") +
                                  (info.param.componentEnabled ? "Enabled" : "Disabled"); });

TEST(Lifecycle, SwitchingOnLaterStartsInTheNextFrame) {
  auto app = makeApp();
  Object& o = app->createObject("A");
  o.setActive(false);
  auto& r = o.addComponent<Recorder>();
  app->frame();
  auto& log = app->shared<CallLog>();
  EXPECT_TRUE(log.calls.empty());
  o.setActive(true);  // first shown: onCreate then onEnable at once
  EXPECT_EQ(log.calls, (std::vector<std::string>{"r:create", "r:enable"}));
  log.clear();
  app->frame();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"r:start", "r:update", "r:late"}));
  log.clear();
  r.setEnabled(false);
  // After the switch-off this frame adds no update or late call, which leaves the disable call
  // alone in the log.
  app->frame();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"r:disable"}));
}

TEST(Lifecycle, HiddenParentHidesChildrenFromSearches) {
  auto app = makeApp();
  Object& parent = app->createObject("P");
  Object& child = app->createObject("C", &parent);
  child.setTag("Player");
  child.addComponent<Recorder>();
  EXPECT_EQ(app->findWithTag("Player"), &child);
  EXPECT_NE(app->findComponent<Recorder>(), nullptr);
  // Hiding the parent leaves the child's own flag set. shown() also depends on the parents,
  // activeSelf() does not, and searches across the app go by shown().
  parent.setActive(false);
  EXPECT_FALSE(child.shown());
  EXPECT_TRUE(child.activeSelf());
  EXPECT_EQ(app->findWithTag("Player"), nullptr);
  EXPECT_EQ(app->findComponent<Recorder>(), nullptr);
  EXPECT_EQ(parent.findChild("C"), &child);  // lookups on one object still see hidden children
  EXPECT_EQ(app->shared<CallLog>().calls.back(), "r:disable");
}

TEST(Copies, RemapInternalReferencesAndRunCreateAtOnce) {
  auto app = makeApp();
  Object& outside = app->createObject("Outside");
  Object& tmpl = app->createTemplate("Car");
  Object& body = app->createTemplateChild(tmpl, "Base");
  auto& top = tmpl.addComponent<Recorder>();
  auto& inner = body.addComponent<Recorder>();
  // Two references into the template and one out of it. In a copy the first two must lead to the
  // copy's own parts, while the one to outside must stay as it is; otherwise copies would act on
  // the template.
  top.other = body.ref();
  top.peer = Ref<Recorder>(&inner);
  inner.other = outside.ref();
  tmpl.setLocalPosition({1, 2, 3});
  auto& log = app->shared<CallLog>();
  EXPECT_TRUE(log.calls.empty());  // templates get no callbacks

  Object& copy = app->instantiate(tmpl, {.position = Vec3(5, 0, 0)});
  // All four calls are there when instantiate returns, with no frame run: one pair for the top
  // object and one for its child.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"r:create", "r:enable", "r:create", "r:enable"}));
  EXPECT_EQ(copy.name(), "Car(Clone)");
  EXPECT_EQ(copy.position(), Vec3(5, 0, 0));
  EXPECT_EQ(copy.parent(), nullptr);
  auto* copyTop = copy.getComponent<Recorder>();
  Object* copyBody = copy.findChild("Base");
  ASSERT_NE(copyBody, nullptr);
  EXPECT_EQ(copyTop->other.get(), copyBody);
  EXPECT_EQ(copyTop->peer.get(), copyBody->getComponent<Recorder>());
  EXPECT_EQ(copyBody->getComponent<Recorder>()->other.get(), &outside);
  EXPECT_EQ(top.other.get(), &body);  // the template is untouched
  Object& second = app->instantiate(tmpl);
  EXPECT_EQ(second.position(), Vec3(1, 2, 3));  // the template's own placement
  // The copies carry the default tag as well; the search gives the oldest object that has it.
  EXPECT_EQ(app->findWithTag("Untagged"), &outside);
}

TEST(Removal, DelayedRemovalAtFirstFrameEndAfterDelay) {
  auto app = makeApp();  // 1/30 s frames
  Object& o = app->createObject("A");
  ObjectRef ref = o.ref();
  o.destroy(0.1f);
  o.destroy(5.0f);  // asking again later is harmless: the earliest wins
  int frames = 0;
  // The limit of 100 keeps the test from hanging if the removal never comes.
  while (ref && frames < 100) {
    app->frame();
    ++frames;
  }
  EXPECT_EQ(frames, 3);  // 0.1 s has passed at the end of the third frame
}

TEST(Removal, ChildrenGoWithTheirParentAndHandlesEmpty) {
  auto app = makeApp();
  Object& p = app->createObject("P");
  Object& c = app->createObject("C", &p);
  auto& rc = c.addComponent<Recorder>();
  // Handles to the component and to its object are both taken, since both must turn empty when the
  // parent goes, though neither was removed by name.
  Ref<Recorder> handle(&rc);
  ObjectRef child = c.ref();
  p.destroy();
  app->frame();
  EXPECT_FALSE(child);
  EXPECT_FALSE(handle);
  EXPECT_EQ(handle.get(), nullptr);
  EXPECT_EQ(app->liveObjectCount(), 0u);
}

// --- timed actions ---

struct TimerFixture : ::testing::Test {
  std::unique_ptr<App> app = makeApp();
  Recorder* r = nullptr;
  // One frame runs before each test so that the start call is over, and the log is then cleared;
  // what follows comes from the test alone.
  void SetUp() override {
    r = &app->createObject("T").addComponent<Recorder>();
    app->frame();
    app->shared<CallLog>().clear();
  }
  // Returns the growth of the counter and not its value, so that earlier ticks do not count when a
  // test measures twice.
  int ticksAfter(float seconds) {
    const int before = r->counter;
    runSeconds(*app, seconds);
    return r->counter - before;
  }
};

// Schedules of one name are not merged: each ticks at 1, 2 and 3 s, which makes 6.
TEST_F(TimerFixture, TwoSchedulesOfOneNameTickTwice) {
  r->invokeRepeating("Tick", 1, 1);
  r->invokeRepeating("Tick", 1, 1);
  EXPECT_EQ(ticksAfter(3.0f), 6);
}

TEST_F(TimerFixture, CancelRemovesEveryScheduleOfThatNameOnly) {
  r->invokeRepeating("Tick", 0.5f, 0.5f);
  r->invokeRepeating("Tick", 0.5f, 0.5f);
  r->invoke("Add", 2.0f, 10);
  EXPECT_TRUE(r->isInvoking("Tick"));
  r->cancelInvoke("Tick");
  EXPECT_FALSE(r->isInvoking("Tick"));
  EXPECT_TRUE(r->isInvoking("Add"));
  // The two cancelled schedules would have added 6 each; the growth of 10 is the single "Add" call
  // with its argument.
  EXPECT_EQ(ticksAfter(3.0f), 10);
}

TEST_F(TimerFixture, TimeScaleFreezesAndSlowsThem) {
  r->invokeRepeating("Tick", 1, 1);
  app->setTimeScale(0);
  EXPECT_EQ(ticksAfter(5.0f), 0);
  app->setTimeScale(0.5f);
  app->frame();  // the new scale applies from the next frame
  // 4 s at half speed are 2 s of game time, which brings the ticks due at 1 and 2 s. The frame run
  // just before adds a little game time on top.
  EXPECT_EQ(ticksAfter(4.0f), 2);
}

TEST_F(TimerFixture, DelayZeroRunsInALaterFrame) {
  // A delay of 0 does not run the action inside invoke itself: the counter is still 0 until a
  // frame has run.
  r->invoke("Tick", 0);
  EXPECT_EQ(r->counter, 0);
  app->frame();
  EXPECT_EQ(r->counter, 1);
}

TEST_F(TimerFixture, HidingOrSwitchingOffDoesNotCancelButRemovalDoes) {
  r->invokeRepeating("Tick", 0.1f, 0.1f);
  r->setEnabled(false);
  r->object().setActive(false);
  // One second holds about ten ticks 0.1 s apart; asking for more than 8 leaves room for rounding
  // to whole frames.
  EXPECT_GT(ticksAfter(1.0f), 8);
  ObjectRef o = r->objectRef();
  // The pointer r must not be used after the removal, so a handle is taken while the component
  // still lives.
  Ref<Recorder> h(r);
  o->setActive(true);
  o->destroy();
  app->runFrames(30);
  EXPECT_FALSE(h);
}

TEST_F(TimerFixture, UnknownActionLogsOneLine) {
  // The name is looked up when the action is scheduled, so the line is in the log without a frame
  // being run.
  r->invoke("Nope", 0.1f);
  EXPECT_TRUE(app->log().contains("Recorder: no action named \"Nope\" to schedule"));
}

// --- messages ---

struct RoundCase {
  float given;
  int expected;
};
class MessageRounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(MessageRounding, FloatToIntRoundsHalfToEven) {
  auto app = makeApp();
  Object& o = app->createObject("M");
  auto& r = o.addComponent<Recorder>();
  EXPECT_TRUE(o.sendMessage("Add", GetParam().given));
  EXPECT_EQ(r.counter, GetParam().expected);
}

// Halves go to the even neighbour: 1.5 and 2.5 both give 2, and -0.5 gives 0. The index is part of
// each name because two rows expect 2, and GoogleTest needs unique names.
INSTANTIATE_TEST_SUITE_P(Table, MessageRounding,
                         ::testing::Values(RoundCase{1.2f, 1}, RoundCase{1.5f, 2}, RoundCase{2.5f, 2},
                                           RoundCase{-0.5f, 0}, RoundCase{-1.5f, -2}, RoundCase{3.7f, 4}),
                         [](const auto& info) { return "Row" + std::to_string(info.index) + "To" + numberName(info.param.expected); });

TEST(Messages, ReachEveryComponentWithTheActionEvenSwitchedOff) {
  auto app = makeApp();
  Object& o = app->createObject("M");
  auto& a = o.addComponent<Recorder>();
  auto& b = o.addComponent<Recorder>();
  o.addComponent<Idle>();
  b.setEnabled(false);
  // b is switched off and still gets the text: a message does not look at the enabled switch. The
  // result says whether a component had the action, so an unknown name gives false.
  EXPECT_TRUE(o.sendMessage("Say", std::string("hi")));
  EXPECT_EQ(a.text, "hi");
  EXPECT_EQ(b.text, "hi");
  EXPECT_FALSE(o.sendMessage("NoSuchAction"));
}

// --- routines ---

class Walker : public Component {
 public:
  std::vector<std::string> steps;
  RoutineId inner;
  // Notes each stage it passes, so a test can see how far it has come. gap is taken by value and
  // so lives in the coroutine itself, still valid after the caller has returned.
  Routine Walk(float gap) {
    steps.push_back("begin");
    co_await WaitSeconds{gap};
    steps.push_back("after wait");
    co_await NextFrame{};
    steps.push_back("after frame");
  }
  Routine Outer() {
    // startRoutine runs Walk up to its first wait before it returns, so "begin" is noted before
    // Outer itself waits. The id kept in inner is what the wait needs to find that routine.
    inner = startRoutine(Walk(0.5f));
    co_await WaitRoutine{inner.index, inner.generation};
    steps.push_back("outer done");
  }
  // Has no co_await of its own, so it is a plain function handing on Walk's routine. As a
  // registered action it is reached by sendMessage, which starts the routine it returns.
  Routine Go(float gap) { return Walk(gap); }
  static void reflect(Reflect<Walker>& r) { r.action("Go", &Walker::Go); }
};

struct RoutineFixture : ::testing::Test {
  // The app is built here with Walker registered, which this fixture needs to attach it, and with
  // no templates loaded.
  std::unique_ptr<App> app = std::make_unique<App>(AppConfig{.loadTemplates = false}, [](ClassRegistry& r) {
    r.add<Walker>("Walker");
  });
  Walker* w = nullptr;
  void SetUp() override { w = &app->createObject("W").addComponent<Walker>(); }
};

TEST_F(RoutineFixture, RunsAtOnceToFirstWaitThenOnGameTime) {
  w->startRoutine(w->Walk(0.5f));
  EXPECT_EQ(w->steps, (std::vector<std::string>{"begin"}));
  // 14 frames of 1/30 s come to about 0.47 s, still short of the 0.5 s wait; the 15th frame
  // completes it.
  app->runFrames(14);
  EXPECT_EQ(w->steps.size(), 1u);
  app->frame();  // time 0.5
  EXPECT_EQ(w->steps.back(), "after wait");
  app->frame();
  EXPECT_EQ(w->steps.back(), "after frame");
}

TEST_F(RoutineFixture, StartedByAMessageRunsToFirstWait) {
  w->object().sendMessage("Go", 1.0f);
  EXPECT_EQ(w->steps, (std::vector<std::string>{"begin"}));
}

TEST_F(RoutineFixture, WaitsForAnotherRoutine) {
  w->startRoutine(w->Outer());
  // Walk needs 15 frames for its 0.5 s and one more for NextFrame; 20 leave room for Outer to
  // notice that it has ended.
  app->runFrames(20);
  EXPECT_EQ(w->steps, (std::vector<std::string>{"begin", "after wait", "after frame", "outer done"}));
}

TEST_F(RoutineFixture, HidingStopsItAndTimeScaleZeroFreezesIt) {
  w->startRoutine(w->Walk(0.2f));
  app->setTimeScale(0);
  // 30 frames would be 1 s at full speed, far more than the 0.2 s wait, so just the time scale
  // holds the routine back.
  app->runFrames(30);
  EXPECT_EQ(w->steps.size(), 1u);
  // Hiding ends the routine for good: after showing the object again and a full second of game
  // time it still has not moved past its first wait.
  w->object().setActive(false);
  app->setTimeScale(1);
  w->object().setActive(true);
  app->runFrames(30);
  EXPECT_EQ(w->steps.size(), 1u);
}

TEST(Time, FirstFrameNominalLongFramesCappedScaleFromNextFrame) {
  auto app = makeApp();
  app->frame(5.0);  // the first frame has the nominal time whatever it was
  EXPECT_FLOAT_EQ(app->deltaTime(), 1.0f / 30);
  app->frame(5.0);
  // The cap applies from the second frame on: the 5 s are cut to 1/3 s.
  EXPECT_FLOAT_EQ(app->deltaTime(), 1.0f / 3);
  app->setTimeScale(0.5f);
  EXPECT_FLOAT_EQ(app->timeScale(), 0.5f);
  // timeScale() already gives 0.5, but the delta times change with the next frame: 0.1 s real and
  // 0.1 * 0.5 = 0.05 s of game time.
  app->frame(0.1);
  EXPECT_FLOAT_EQ(app->deltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(app->unscaledDeltaTime(), 0.1f);
}

TEST(SharedValues, LiveForOneAppRun) {
  struct Counter {
    int n = 0;
  };
  auto a = makeApp();
  a->shared<Counter>().n = 5;
  EXPECT_EQ(a->shared<Counter>().n, 5);
  // a is still alive here, so a count of 0 shows that the value belongs to one app and is not
  // global.
  auto b = makeApp();
  EXPECT_EQ(b->shared<Counter>().n, 0);
}

TEST(Transform, EulerRoundTripAndParentKeepsWorldPlacement) {
  auto app = makeApp();
  Object& a = app->createObject("A");
  // Angles are read back from 0 up to 360, so -30 returns as 330.
  a.setEulerAngles({10, 200, -30});
  const Vec3 e = a.eulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 200, 1e-3);
  EXPECT_NEAR(e.z, 330, 1e-3);
  Object& p = app->createObject("P");
  p.setPosition({10, 0, 0});
  p.setEulerAngles({0, 90, 0});
  a.setPosition({1, 2, 3});
  // The parent is moved and turned, so keeping a in place means its local placement has to be
  // worked out anew.
  a.setParent(&p);
  EXPECT_NEAR(glm::length(a.position() - Vec3(1, 2, 3)), 0, 1e-4);
  // Positive yaw turns clockwise seen from above: forward becomes +x.
  EXPECT_NEAR(glm::length(p.forward() - Vec3(1, 0, 0)), 0, 1e-5);
  // Sets the world rotation, not the one relative to the parent, which is turned by 90. translate
  // goes along the object's own axes, so this step raises z from 3 to 4; with a local rotation it
  // would have moved along x.
  a.setEulerAngles({0, 0, 0});
  a.translate({0, 0, 1});
  EXPECT_NEAR(glm::length(a.position() - Vec3(1, 2, 4)), 0, 1e-4);
}

}  // namespace
}  // namespace sk::test

namespace sk::test {
namespace {

TEST(Searches, TagsInCreationOrderAfterRetaggingAndRemoval) {
  auto app = makeApp();
  Object& a = app->createObject("A");
  Object& b = app->createObject("B");
  Object& c = app->createObject("C");
  c.setTag("Enemy");
  a.setTag("Enemy");  // retagged later, still the oldest
  EXPECT_EQ(app->findAllWithTag("Enemy"), (std::vector<Object*>{&a, &c}));
  EXPECT_EQ(app->findWithTag("Enemy"), &a);
  a.setActive(false);
  EXPECT_EQ(app->findWithTag("Enemy"), &c);
  // b and c are counted and the hidden a is not, which gives 2.
  b.setTag("Enemy");
  EXPECT_EQ(app->countWithTag("Enemy"), 2u);
  c.destroy();
  app->frame();
  EXPECT_EQ(app->findAllWithTag("Enemy"), (std::vector<Object*>{&b}));
  // All three objects were given another tag, so none is left under the default one.
  EXPECT_EQ(app->findWithTag("Untagged"), nullptr);
}

}  // namespace
}  // namespace sk::test
