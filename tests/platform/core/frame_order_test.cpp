// The frame's order where it is easy to get wrong: timed actions and routine resumptions that fall
// due in one frame run in the order they fall due (ties in the order they were asked), between the
// updates and the late updates; focus, pause, advertisement events and finished web requests are
// handed over in the input step, before anything of the frame runs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/fixtures.h"
#include "common/http_server.h"
#include "platform/physics/physics.h"
#include "platform/core/routine.h"
#include "platform/sdk/sdk.h"
#include "platform/web/web.h"

namespace sk::test {
namespace {

// Writes what it sees to the app's CallLog: its routines' resumptions, the advertisement events and
// whether a web request is done, at update and at late update.
class Watcher : public Component {
 public:
  std::shared_ptr<WebRequest> request;

  Routine waitThenNote(float seconds, std::string name) {
    co_await WaitSeconds{seconds};
    note(name);
  }
  void onUpdate() override {
    for (const AdEvent& e : app().adEvents()) note("ad " + std::string(adEventName(e.kind)));
    if (request) note(request->done() ? "update: done" : "update: waiting");
  }
  void onLateUpdate() override {
    if (request) note(request->done() ? "late: done" : "late: waiting");
  }
  void onFocus(bool f) override { note(f ? "focus" : "blur"); }
  static void reflect(Reflect<Watcher>&) {}

 private:
  void note(const std::string& what) { app().shared<CallLog>().add("w:" + what); }
};

std::unique_ptr<App> appWithWatcher() {
  return std::make_unique<App>(AppConfig{.loadTemplates = false}, [](ClassRegistry& r) {
    registerTestClasses(r);
    r.add<Watcher>("Watcher");
  });
}

std::vector<std::string> callsOf(App& app) { return app.shared<CallLog>().calls; }

TEST(FrameOrder, TimersAndRoutinesDueInOneFrameRunInTheOrderTheyFallDue) {
  auto app = appWithWatcher();
  Object& o = app->createObject("O");
  auto& r = o.addComponent<Recorder>();
  auto& w = o.addComponent<Watcher>();
  app->frame();
  app->shared<CallLog>().clear();
  // All fall due within the next frame (1/30 s).
  r.invoke("Say", 0.02f, std::string("third"));
  r.invoke("Say", 0.01f, std::string("first"));
  w.startRoutine(w.waitThenNote(0.015f, "second"));
  r.invoke("Say", 0.01f, std::string("first again"));  // a tie: in the order asked
  w.startRoutine(w.waitThenNote(0.03f, "last"));
  app->frame();
  EXPECT_EQ(callsOf(*app), (std::vector<std::string>{"r:update", "r:Say first", "r:Say first again", "w:second",
                                                     "r:Say third", "w:last", "r:late"}));
}

TEST(FrameOrder, FocusAndPauseReachComponentsBeforeTheFramesStartsAndUpdates) {
  auto app = appWithWatcher();
  app->createObject("O").addComponent<Recorder>();
  app->shared<CallLog>().clear();
  app->reportFocus(false);
  app->reportPause(true);
  app->frame();
  EXPECT_EQ(callsOf(*app), (std::vector<std::string>{"r:blur", "r:pause", "r:start", "r:update", "r:late"}));
  app->shared<CallLog>().clear();
  app->reportPause(false);
  app->reportFocus(true);
  app->frame();
  EXPECT_EQ(callsOf(*app), (std::vector<std::string>{"r:focus", "r:resume", "r:update", "r:late"}));
}

TEST(FrameOrder, AdvertisementEventsAndTheirFocusChangesAreHandedOverForOneFrame) {
  auto app = appWithWatcher();
  auto ads = std::make_unique<ScriptedAds>();
  ScriptedAds& scripted = *ads;
  app->setAds(std::move(ads));
  // Held on screen between two frames, so that it takes the focus (one that opens and closes within
  // the show call never does).
  scripted.script(AdFormat::Rewarded, AdScript::PayOnDemand);
  app->createObject("O").addComponent<Watcher>();
  app->frame();
  app->ads().load(AdFormat::Rewarded, "unit");
  app->ads().show(AdFormat::Rewarded);
  scripted.pay();
  scripted.close();
  app->shared<CallLog>().clear();
  app->frame();
  // The overlay took the focus and gave it back before the frame's updates saw the events.
  EXPECT_EQ(callsOf(*app), (std::vector<std::string>{"w:blur", "w:focus", "w:ad Loaded", "w:ad Opened",
                                                     "w:ad Rewarded", "w:ad Closed"}));
  app->shared<CallLog>().clear();
  app->frame();
  EXPECT_TRUE(callsOf(*app).empty()) << "each event is handed over once";
}

TEST(FrameOrder, AWebRequestFinishesInTheInputStepNeverWithinTheFramesUpdates) {
  HttpServer server;
  auto app = appWithWatcher();
  auto& w = app->createObject("O").addComponent<Watcher>();
  w.request = app->web().get(server.url("/good"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!w.request->done() && std::chrono::steady_clock::now() < deadline) {
    app->frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the network runs in real time
  }
  ASSERT_TRUE(w.request->ok()) << w.request->error();
  const std::vector<std::string> calls = callsOf(*app);
  ASSERT_GE(calls.size(), 2u);
  for (std::size_t i = 0; i + 1 < calls.size(); i += 2) {
    const bool doneAtUpdate = calls[i] == "w:update: done";
    EXPECT_EQ(calls[i + 1], doneAtUpdate ? "w:late: done" : "w:late: waiting") << "frame " << i / 2;
  }
  EXPECT_EQ(calls[calls.size() - 2], "w:update: done");
}

// The update passes skip classes without updates of their own; what a class inherits counts.
class Updating : public Component {
 public:
  void onUpdate() override { app().shared<CallLog>().add(object().name() + ":update"); }
  void onLateUpdate() override { app().shared<CallLog>().add(object().name() + ":late"); }
};
class InheritsUpdates final : public Updating {};
class Quiet final : public Component {};
class HidesItsUpdate final : public Component {
  void onUpdate() override { app().shared<CallLog>().add(object().name() + ":hidden update"); }
};
static_assert(ownedHooks<InheritsUpdates>() == (kHookUpdate | kHookLateUpdate));
static_assert(ownedHooks<Quiet>() == 0);
static_assert((ownedHooks<HidesItsUpdate>() & kHookUpdate) != 0);
static_assert(ownedHooks<BoxCollider>() == 0);
static_assert(ownedHooks<Recorder>() == kAllHooks);

TEST(FrameOrder, UpdatesReachEveryClassWithUpdatesOfItsOwnOrInheritedInCreationOrder) {
  auto app = std::make_unique<App>(AppConfig{.loadTemplates = false}, [](ClassRegistry& r) {
    r.add<InheritsUpdates>("InheritsUpdates");
    r.add<Quiet>("Quiet");
    r.add<HidesItsUpdate>("HidesItsUpdate");
  });
  Object& a = app->createObject("A");
  a.addComponent<Quiet>();
  a.addComponent<InheritsUpdates>();
  app->createObject("B").addComponent<HidesItsUpdate>();
  Object& c = app->createObject("C");
  c.addComponent<Quiet>();
  app->frame();
  c.addComponent<InheritsUpdates>();  // joins the passes from its first frame on
  app->shared<CallLog>().clear();
  app->frame();
  EXPECT_EQ(callsOf(*app), (std::vector<std::string>{"A:update", "B:hidden update", "C:update", "A:late", "C:late"}));
}

}  // namespace
}  // namespace sk::test
