// Replays: a run recorded and played back ends in the same dump, whether sim made it (a script, the
// autopilot, stored values) or a front end fed it uneven frame times and its own input; replays of
// another version or damaged ones are refused with one line.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "common/fixtures.h"
#include "common/http_server.h"
#include "common/row_name.h"
#include "common/sim_runner.h"
#include "game.h"
#include "platform/automation/dump.h"
#include "platform/automation/replay.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "rewards/world_clock.h"

namespace sk::test {
namespace {

using nlohmann::json;

// A run that starts, steers both ways, loses its car (the pursuers' hits, then all the rest at
// once), lets the continue offer run out and restarts from the game-over screen.
constexpr const char* kSteerScript = R"js([
  {"at": 0.5, "do": "click", "path": "Canvasmenu/StartPanel/Start"},
  {"at": 2.0, "do": "axis", "name": "Horizontal", "value": -1},
  {"at": 4.0, "do": "axis", "name": "Horizontal", "value": 1},
  {"at": 5.0, "do": "axis", "name": "Horizontal", "value": 0},
  {"at": 25.0, "do": "call", "path": "PlayerCar(Clone)", "component": "RuvoCar", "action": "ChangeHealth", "arg": -1000.0},
  {"at": 45.0, "do": "press", "button": "Submit"}])js";

struct SimCase {
  const char* name;
  std::string args;  // {dir} is the test's folder
  bool endsARun = true;
};

class SimReplay : public ::testing::TestWithParam<SimCase> {};

std::string expand(std::string s, const TempDir& dir) {
  for (std::size_t at; (at = s.find("{dir}")) != std::string::npos;) s.replace(at, 5, dir.path());
  return s;
}

TEST_P(SimReplay, PlaysBackToTheRecordedDump) {
  TempDir dir;
  dir.write("script.json", kSteerScript);
  const std::string args = expand(GetParam().args, dir);
  ASSERT_EQ(runSim(args + " --record " + dir.file("r.json") + " --dump " + dir.file("a.json") + " --runs " +
                   dir.file("runs-a.jsonl")),
            0);
  std::string out;
  ASSERT_EQ(runSim("--replay " + dir.file("r.json") + " --dump " + dir.file("b.json") + " --runs " +
                       dir.file("runs-b.jsonl"),
                   &out),
            0)
      << out;
  const json recorded = readJson(dir.file("a.json"));
  ASSERT_TRUE(recorded.is_object());
  EXPECT_EQ(readJson(dir.file("b.json")), recorded);
  EXPECT_EQ(readJson(dir.file("r.json"))["dump"], recorded);

  // The same runs, with what ended them.
  std::ifstream a(dir.file("runs-a.jsonl")), b(dir.file("runs-b.jsonl"));
  std::string la, lb;
  int runs = 0;
  while (std::getline(a, la)) {
    ASSERT_TRUE(std::getline(b, lb));
    EXPECT_EQ(la, lb);
    const json run = json::parse(la);
    EXPECT_GT(run["endFrame"].get<int>(), run["startFrame"].get<int>());
    EXPECT_FALSE(run["endedBy"].get<std::string>().empty()) << la;
    ++runs;
  }
  if (GetParam().endsARun) {
    EXPECT_GE(runs, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SimReplay,
    ::testing::Values(SimCase{"scripted steering", "--scene RuvoGame --seconds 50 --seed 1 --script {dir}/script.json"},
                      SimCase{"autopilot from the menu", "--seconds 70 --seed 11 --autopilot --clock 2026-12-23T10:00:00+01:00", false},
                      SimCase{"second vehicle from a store file",
                              "--scene RuvoGame --seconds 50 --vehicle 1 --store {dir}/s.db --script {dir}/script.json",
                              false}),  // its car is PlayerCar1(Clone), which the script's call does not reach
    RowName{});

struct BadCase {
  const char* name;
  std::string edit;  // a JSON merge patch on a good replay
  std::string says;
};

class RefusedReplay : public ::testing::TestWithParam<BadCase> {};

TEST_P(RefusedReplay, SaysWhyInOneLine) {
  TempDir dir;
  ASSERT_EQ(runSim("--scene RuvoGame --seconds 2 --record " + dir.file("r.json")), 0);
  json r = readJson(dir.file("r.json"));
  r.merge_patch(json::parse(GetParam().edit));
  std::ofstream(dir.file("bad.json")) << r.dump();
  std::string out;
  EXPECT_EQ(runSim("--replay " + dir.file("bad.json"), &out), 2);
  EXPECT_NE(out.find(GetParam().says), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedReplay,
    ::testing::Values(BadCase{"another version", R"({"version": "0.0.1"})",
                              "recorded by Skerryrun 0.0.1; this is Skerryrun " SK_VERSION},
                      BadCase{"frame times short", R"({"fps": null, "frameTimesUs": [33333]})",
                              "does not hold one time per frame"},
                      BadCase{"unknown scene", R"({"scene": "Nowhere"})", "\"Nowhere\" is not in this build"},
                      BadCase{"not a replay", R"({"replay": null})", "not a replay"},
                      BadCase{"a later format", R"({"replay": 3})", "format 3 is not one this build reads"},
                      BadCase{"a key of no build", R"({"input": [{"frame": 0, "do": "key", "key": "Hyper", "value": true}]})",
                              "a \"key\" step names \"Hyper\", no key of this build"},
                      BadCase{"a damaged step", R"({"input": [{"frame": 0, "do": "axis", "name": "Horizontal"}]})",
                              "a \"axis\" step needs \"name\" and a number \"value\""},
                      BadCase{"a step of no kind", R"({"input": [{"frame": 0, "do": "teleport"}]})",
                              "an input step does \"teleport\", which this build does not know"}),
    RowName{});

TEST(SimReplayOptions, ARunOptionBesideAReplayIsRefused) {
  std::string out;
  EXPECT_EQ(runSim("--replay x.json --seed 3", &out), 2);
  EXPECT_NE(out.find("--replay brings its own run; --seed cannot go with it"), std::string::npos) << out;
}

// A front end's session: frame times that vary, input that changes between frames, a focus loss,
// a store write and log lines of its own, the desktop's advertisements. Played back from the file's
// JSON into a fresh app, it ends in the same dump.
TEST(FrontEndReplay, UnevenFramesAndTapedInputComeOutTheSame) {
  AppConfig config;
  config.seed = 987654321;
  config.clockStart = ClockReading{std::chrono::system_clock::time_point(std::chrono::seconds(1766484000)), 60};
  App app(config, registerGameClasses);
  app.setAds(std::make_unique<DesktopAds>(DesktopAdsDef{}));
  app.store().setInt("Joystick", 1);
  app.log().write("window: opened");
  ReplayRecorder rec(app, {.scene = "RuvoGame", .ads = "desktop", .interstitials = false});
  ASSERT_TRUE(app.loadScene("RuvoGame"));
  Random jitter(3);
  for (int f = 0; f < 1500; ++f) {
    rec.screen(1280, 720);
    rec.button("Submit", f >= 10 && f < 13);  // the start panel's default control
    rec.axis("Horizontal", (f / 40) % 3 == 0 ? -1.0f : (f / 40) % 3 == 1 ? 1.0f : 0.0f);
    rec.pointer(PointerPhase::Move, {static_cast<float>(f % 7) * 10.5f, 300.25f});
    if (f == 300) rec.focus(false);
    if (f == 330) rec.focus(true);
    if (f == 400) {
      rec.setInt("AnalyticsConsent", 1);
      app.log().write("audio: a line of the front end's");
    }
    rec.frame(1.0 / 60 + jitter.range(-0.004f, 0.004f));
  }
  const Replay taped = rec.replay(dumpApp(app), nullptr);

  Replay read;
  std::string error;
  ASSERT_TRUE(Replay::fromJson(json::parse(taped.toJson().dump()), read, error)) << error;
  ReplayPlayer player(read);
  App again(player.config(), registerGameClasses);
  ASSERT_TRUE(player.begin(again, error)) << error;
  while (!player.finished()) player.step(again);
  const json want = taped.dump, got = dumpApp(again);
  EXPECT_EQ(got["frame"], 1500);
  EXPECT_GT(want["store"].size(), 2u);  // the run wrote its own keys
  EXPECT_EQ(got, want);
}

// A file of the first format (key steps for Delete only, no "dev"), as that build wrote it by hand
// here, plays into the same state as the session it taped, fed to an app directly.
TEST(FrontEndReplay, AFirstFormatFilePlaysAsBefore) {
  constexpr int kFrames = 150;
  AppConfig config;
  config.seed = 77;
  App live(config, registerGameClasses);
  json log = json::array();
  for (const std::string& line : live.log().lines()) log.push_back(line);
  ASSERT_TRUE(live.loadScene("RuvoGame"));
  json input = json::array();
  auto at = [&input](int frame, json step) {
    step["frame"] = frame;
    input.push_back(std::move(step));
  };
  at(0, {{"do", "screen"}, {"width", 800}, {"height", 600}});
  at(10, {{"do", "hold"}, {"button", "Submit"}});
  at(12, {{"do", "release"}, {"button", "Submit"}});
  at(20, {{"do", "key"}, {"key", "Delete"}, {"value", true}});
  at(24, {{"do", "key"}, {"key", "Delete"}, {"value", false}});
  at(40, {{"do", "axis"}, {"name", "Horizontal"}, {"value", -1}});
  at(70, {{"do", "axis"}, {"name", "Horizontal"}, {"value", 1}});
  at(100, {{"do", "axis"}, {"name", "Horizontal"}, {"value", 0}});
  at(110, {{"do", "pointer"}, {"phase", "down"}, {"x", 40}, {"y", 500}});
  at(111, {{"do", "pointer"}, {"phase", "up"}, {"x", 40}, {"y", 500}});
  std::size_t next = 0;
  for (int f = 0; f < kFrames; ++f) {
    for (; next < input.size() && input[next]["frame"] == f; ++next) {
      const json& s = input[next];
      if (s["do"] == "screen") live.input().setScreen(s["width"], s["height"]);
      else if (s["do"] == "hold" || s["do"] == "release") live.input().setButton(s["button"], s["do"] == "hold");
      else if (s["do"] == "key") live.input().setKey(Key::Delete, s["value"]);
      else if (s["do"] == "axis") live.input().setAxisRaw(s["name"], s["value"].get<float>());
      else live.input().setPointer(s["phase"] == "down" ? PointerPhase::Down : PointerPhase::Up, {40, 500});
    }
    live.frame(1.0 / 30);
  }
  const json file = {{"replay", 1},
                     {"version", SK_VERSION},
                     {"seed", 77},
                     {"nominalFrameTime", config.nominalFrameTime},
                     {"scene", "RuvoGame"},
                     {"ads", {{"kind", "scripted"}, {"interstitials", true}}},
                     {"store", json::object()},
                     {"log", log},
                     {"logDropped", 0},
                     {"fps", 30},
                     {"frames", kFrames},
                     {"autopilot", false},
                     {"scriptTail", false},
                     {"input", input},
                     {"dump", dumpApp(live)}};
  TempDir dir;
  dir.write("old.json", file.dump());
  std::string out;
  ASSERT_EQ(runSim("--replay " + dir.file("old.json") + " --dump " + dir.file("b.json"), &out), 0) << out;
  const json got = readJson(dir.file("b.json"));
  EXPECT_EQ(got["frame"], kFrames);
  EXPECT_EQ(got, file["dump"]);
}

// The reward timers' world clock answers when the network has it, some frame or other: the replay
// keeps the answer with the frame that took it and the address asked, and plays it back with no
// server left to ask.
TEST(FrontEndReplay, AWorldClockAnswerComesFromTheTape) {
  Replay taped;
  {
    HttpServer server;
    AppConfig config;
    config.seed = 5;
    config.clockStart = ClockReading{std::chrono::system_clock::time_point(std::chrono::seconds(1766484000)), 60};
    App app(config, registerGameClasses);
    const std::string address = server.url("/good");
    rewards::setWorldClockAddress(app, address);
    ReplayRecorder rec(app, {.scene = "StartMenu", .worldClock = address});
    ASSERT_TRUE(app.loadScene("StartMenu"));
    const rewards::WorldClockBuilder& clock = rewards::worldClockBuilder(app);
    for (int f = 0; f < 20000 && clock.currentState != rewards::State::Initialized &&
                    clock.currentState != rewards::State::FailedToInitialize;
         ++f)
      rec.frame(1.0 / 30);
    ASSERT_EQ(clock.currentState, rewards::State::Initialized) << clock.errorMessage;
    for (int f = 0; f < 30; ++f) rec.frame(1.0 / 30);
    taped = rec.replay(dumpApp(app), nullptr);
  }
  int answers = 0;
  for (const auto& [frame, step] : taped.input)
    if (step["do"] == "web") {
      ++answers;
      EXPECT_EQ(step["text"], std::string(kGoodBody));
    }
  EXPECT_EQ(answers, 1);
  TempDir dir;
  std::string error;
  ASSERT_TRUE(taped.save(dir.file("r.json"), error)) << error;
  std::string out;
  ASSERT_EQ(runSim("--replay " + dir.file("r.json") + " --dump " + dir.file("b.json"), &out), 0) << out;
  const json got = readJson(dir.file("b.json"));
  EXPECT_EQ(got["log"], taped.dump["log"]);
  EXPECT_TRUE(got == taped.dump) << "the replayed dump differs from the recorded one";
}

// The game-over screen offers the replay to keyboards and gamepads too: down from the default control.
TEST(WatchReplayButton, TheFocusReachesItAndItsClickAsksForTheReplay) {
  TempDir dir;
  dir.write("script.json", R"js([
    {"at": 0.5, "do": "click", "path": "Canvasmenu/StartPanel/Start"},
    {"at": 2.0, "do": "call", "path": "PlayerCar(Clone)", "component": "RuvoCar", "action": "ChangeHealth", "arg": -1000.0},
    {"at": 8.0, "do": "click", "path": "Countdown1/Offer/Close"},
    {"at": 8.5, "do": "dump", "file": ")js" + dir.file("over.json") + R"js("},
    {"at": 9.0, "do": "press", "button": "Down"},
    {"at": 9.5, "do": "dump", "file": ")js" + dir.file("down.json") + R"js("}])js");
  ASSERT_EQ(runSim("--scene RuvoGame --seconds 10 --script " + dir.file("script.json")), 0);
  EXPECT_EQ(readJson(dir.file("over.json"))["ui"], json({{"screen", "gameOverCanvas"}, {"focus", "gameOverCanvas/Restart"}}));
  EXPECT_EQ(readJson(dir.file("down.json"))["ui"]["focus"], "gameOverCanvas/WatchReplay");

  // In the app, the click is a request that the front end takes up.
  App app({}, registerGameClasses);
  Script script;
  std::string error;
  ASSERT_TRUE(Script::load(dir.file("script.json"), script, error)) << error;
  ASSERT_TRUE(app.loadScene("RuvoGame"));
  for (int f = 0; f < 270; ++f) {
    script.applyDue(app, f / 30.0, {});
    app.frame();
  }
  Object* button = app.findObject("gameOverCanvas/WatchReplay");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->shown());
  EXPECT_FALSE(app.shared<ReplayRequest>().watch);
  button->getComponent<Button>()->click();
  EXPECT_TRUE(app.shared<ReplayRequest>().watch);
}

}  // namespace
}  // namespace sk::test
