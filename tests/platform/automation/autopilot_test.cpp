// The headless player of soak runs: it starts runs from the menus by confirming their default
// controls, steers while a run is live, and keeps runs coming after each game over.
#include "platform/automation/autopilot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "common/fixtures.h"
#include "common/row_name.h"
#include "common/sim_runner.h"
#include "platform/core/app.h"
#include "platform/input/input.h"
#include "platform/store/store.h"

namespace sk::test {
namespace {

// The first line of a JSON-lines file; a discarded value when there is none.
nlohmann::json readJsonLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return nlohmann::json::value_t::discarded;
  return nlohmann::json::parse(line, nullptr, false);
}

TEST(Autopilot, PlaysRunAfterRunOnTheGameSceneWithNothingPilingUp) {
  auto app = makeApp();
  ASSERT_TRUE(app->loadTemplateFolder(std::string(SK_ASSET_DIR) + "/templates").empty());
  ASSERT_TRUE(app->loadScene("RuvoGame"));
  // Blind to the pursuers, so that its runs end within the three minutes.
  platform::AutopilotDef blind;
  blind.threatTags.clear();
  blind.obstacleComponents.clear();
  platform::Autopilot pilot(blind);
  std::size_t mostObjects = 0, mostTimers = 0;
  for (int f = 0; f < framesFor(180); ++f) {
    pilot.drive(*app);
    app->frame();
    mostObjects = std::max(mostObjects, app->liveObjectCount());
    mostTimers = std::max(mostTimers, app->pendingTimedActions());
  }
  EXPECT_GE(pilot.runsSeen(), 3);
  EXPECT_GT(app->store().getInt("RuvoGameHighScore", 0), 0);
  EXPECT_LT(mostObjects, 1000u);
  EXPECT_LT(mostTimers, 100u);
}

// Steering away from the pursuers is worth something: on the same seeds, the autopilot's first run
// outlasts that of a driver who starts and never steers.
TEST(Autopilot, OutlastsADriverWhoNeverSteers) {
  TempDir dir;
  dir.write("idle.json", R"([{"at": 0.5, "do": "click", "path": "Canvasmenu/StartPanel/Start"}])");
  for (int seed : {2, 3}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string common = "--scene RuvoGame --until-runs 1 --seed " + std::to_string(seed);
    ASSERT_EQ(runSim(common + " --seconds 120 --script " + dir.file("idle.json") + " --runs " + dir.file("idle.jsonl")),
              0);
    const nlohmann::json idle = readJsonLine(dir.file("idle.jsonl"));
    ASSERT_TRUE(idle.is_object()) << "the idle run did not end within 120 s";
    const double idleEnd = idle["endTime"].get<double>();
    ASSERT_EQ(
        runSim(common + " --autopilot --seconds " + std::to_string(idleEnd + 10) + " --runs " + dir.file("pilot.jsonl")),
        0);
    const nlohmann::json pilot = readJsonLine(dir.file("pilot.jsonl"));
    if (pilot.is_object()) {  // else it is still going
      EXPECT_GT(pilot["endTime"].get<double>() - pilot["startTime"].get<double>(),
                idleEnd - idle["startTime"].get<double>());
    }
  }
}

// One frame's steering on a bare world: the car at the origin heading +z (right is +x), a pickup
// (found by its component) and a pursuer (by its tag) where the case puts them.
struct SteerCase {
  const char* name;
  bool pickup;
  Vec3 pickupAt;
  bool threat;
  Vec3 threatAt;
  float steer;  // the axis the autopilot sets: −1 left, 0 straight on, +1 right
};

class AutopilotSteering : public ::testing::TestWithParam<SteerCase> {};

TEST_P(AutopilotSteering, HeadsForPickupsAheadAndAwayFromNearPursuers) {
  const SteerCase& c = GetParam();
  auto app = makeApp();
  app->createObject("Car").setTag("Player");
  if (c.pickup) {
    Object& coin = app->createObject("Coin");  // untagged, as the game's coins
    coin.setPosition(c.pickupAt);
    coin.addComponent<Idle>();
  }
  if (c.threat) {
    Object& cop = app->createObject("Cop");
    cop.setTag("Enemy");
    cop.setPosition(c.threatAt);
  }
  app->frame();  // the objects go live
  platform::AutopilotDef def;
  def.pickupComponents = {"Idle"};
  platform::Autopilot pilot(def);
  pilot.drive(*app);
  app->frame();  // the axis takes the value at the frame's start
  EXPECT_EQ(app->input().axisRaw(def.steerAxis), c.steer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutopilotSteering,
    ::testing::Values(SteerCase{"nothing around goes straight on", false, {}, false, {}, 0},
                      SteerCase{"pickup ahead right turns right", true, {8, 0, 12}, false, {}, 1},
                      SteerCase{"pickup ahead left turns left", true, {-8, 0, 12}, false, {}, -1},
                      SteerCase{"pickup behind is left alone", true, {8, 0, -12}, false, {}, 0},
                      SteerCase{"near pursuer on the pickups side wins", true, {8, 0, 12}, true, {30, 0, 20}, -1},
                      SteerCase{"pursuer out of range is ignored", true, {8, 0, 12}, true, {150, 0, 20}, 1}),
    RowName{});

}  // namespace
}  // namespace sk::test
