// A desktop session taped through the front end's own feed (the window's keys, the mapping with the
// player's stored keys, the mouse) plays back in `sim --replay` to the same final dump, with steering
// rebound to other keys: before the session, or in the settings screen during it (which waits for the
// key itself, so the tape must name every key, not only the mapped buttons).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "common/fixtures.h"
#include "common/row_name.h"
#include "common/sim_runner.h"
#include "desktop/frontend/feed.h"
#include "desktop/window/input.h"
#include "game.h"
#include "platform/automation/dump.h"
#include "platform/automation/replay.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "run/keys.h"

namespace sk::test {
namespace {

using nlohmann::json;
namespace keys = run::keys;
using desktop::keyCode;
using desktop::RawInput;

constexpr int kJ = 'J', kL = 'L', kEscape = 256, kEnter = 257;

// The window's side of a session at a fixed 1/30 s: what the player does goes into a RawInput, and
// each frame is fed as the desktop's loop feeds it.
struct Session {
  std::unique_ptr<App> app;
  std::unique_ptr<ReplayRecorder> rec;
  RawInput raw;

  Session(bool dev, const std::function<void(Store&)>& stored) {
    AppConfig config;
    config.seed = 4242;
    config.devMode = dev;
    config.clockStart = ClockReading{std::chrono::system_clock::time_point(std::chrono::seconds(1766484000)), 60};
    app = std::make_unique<App>(config, registerGameClasses);
    app->setAds(std::make_unique<DesktopAds>(DesktopAdsDef{.interstitials = false}));
    stored(app->store());
    rec = std::make_unique<ReplayRecorder>(*app, RecorderDef{.scene = "RuvoGame", .ads = "desktop", .interstitials = false});
    EXPECT_TRUE(app->loadScene("RuvoGame"));
    raw.framebufferSize = {1280, 720};
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      const desktop::MappedInput in = desktop::mapInput(raw, desktop::storedInputMap(app->store()));
      desktop::feedKeys(*rec, raw);
      desktop::feedInput(*rec, in, false);
      rec->frame(1.0 / 30);
      for (auto& k : raw.keys) desktop::clearEdges(k);
      for (auto& [code, k] : raw.otherKeys) desktop::clearEdges(k);
      desktop::clearEdges(raw.mouseButton0);
    }
  }
  void key(int code, bool held) { desktop::setHeld(raw.code(code), held); }
  void tap(int code) {
    key(code, true);
    frames(2);
    key(code, false);
    frames(4);
  }
  // A mouse click in the middle of a shown control.
  void click(const std::string& path) {
    Object* o = app->findObject(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->shown()) << path;
    const UiRect r = o->getComponent<Rect>()->screenRect();
    raw.pointer = {r.x + r.w / 2, r.y + r.h / 2};
    raw.pointerInside = true;
    desktop::setHeld(raw.mouseButton0, true);
    frames(1);
    desktop::setHeld(raw.mouseButton0, false);
    frames(4);
  }
  void hold(int code, int n) {
    key(code, true);
    frames(n);
    key(code, false);
  }
};

struct ReboundCase {
  const char* name;
  bool inSettings;  // rebound in the settings screen during the session, else stored before it
  bool dev = false;  // run with the developer's keys, and Delete pressed at the end (the store goes)
};

void PrintTo(const ReboundCase& c, std::ostream* os) { *os << c.name; }

class ReboundSteering : public ::testing::TestWithParam<ReboundCase> {};

TEST_P(ReboundSteering, SimReplaysTheSessionToItsDump) {
  const bool inSettings = GetParam().inSettings, dev = GetParam().dev;
  Session s(dev, [&](Store& store) {
    store.setInt(std::string(keys::Joystick.name), 1);
    store.setInt(std::string(keys::ControlsHintShown.name), 1);
    if (!inSettings) {
      store.setInt(std::string(keys::KeySteerLeft.name), kJ);
      store.setInt(std::string(keys::KeySteerRight.name), kL);
    }
  });
  s.frames(10);
  s.tap(kEnter);  // the start panel's default control: the run starts
  s.frames(20);
  if (inSettings) {
    s.tap(kEscape);  // pause
    s.click("pauseCanvas/Settings");
    s.click("SettingsScreen(Clone)/Panel/Controls/SteerLeft");
    s.tap(kJ);
    s.click("SettingsScreen(Clone)/Panel/Controls/SteerRight");
    s.tap(kL);
    EXPECT_EQ(storedInt(*s.app, keys::KeySteerLeft.name), kJ);
    EXPECT_EQ(storedInt(*s.app, keys::KeySteerRight.name), kL);
    s.tap(kEscape);  // the settings screen closes
    s.tap(kEscape);  // the run goes on
    ASSERT_FALSE(ui(*s.app).anyScreenOpen());
  }
  s.hold(kJ, 1);
  EXPECT_EQ(s.app->input().axisRaw("Horizontal"), -1.0f) << "J steers left";
  s.hold(kJ, 29);
  s.frames(10);
  s.hold(kL, 45);
  s.frames(15);
  if (dev) {
    s.tap(keyCode(desktop::Key::Delete));
    EXPECT_EQ(storedInt(*s.app, keys::KeySteerLeft.name), 0) << "Delete erased the store";
  }
  const Replay taped = s.rec->replay(dumpApp(*s.app), nullptr);
  int keySteps = 0;
  for (const auto& [frame, step] : taped.input)
    if (step["do"] == "key" && (step["key"] == "J" || step["key"] == "L")) ++keySteps;
  EXPECT_EQ(keySteps, inSettings ? 8 : 4);

  TempDir dir;
  std::string error;
  ASSERT_TRUE(taped.save(dir.file("r.json"), error)) << error;
  std::string out;
  ASSERT_EQ(runSim("--replay " + dir.file("r.json") + " --dump " + dir.file("b.json"), &out), 0) << out;
  const json want = taped.dump, got = readJson(dir.file("b.json"));
  EXPECT_EQ(got["store"], want["store"]);
  EXPECT_TRUE(got == want) << "the replayed dump differs from the recorded one";
}

INSTANTIATE_TEST_SUITE_P(Sessions, ReboundSteering,
                         ::testing::Values(ReboundCase{"stored before", false}, ReboundCase{"in the settings screen", true},
                                           ReboundCase{"developer keys", false, true}),
                         RowName{});

}  // namespace
}  // namespace sk::test
