// A whole run of the real game scene through the headless runner: the player taps Start and then
// leaves the vehicle alone; pursuers spawn, ram it and end the run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "common/fixtures.h"
#include "common/sim_runner.h"

namespace sk::test {
namespace {

using nlohmann::json;

constexpr double kStartAt = 1.0;  // the script taps Start here
constexpr double kSeconds = 75;


const json* objectNamed(const json& dump, const std::string& name) {
  for (const json& o : dump["objects"])
    if (o["name"] == name) return &o;
  return nullptr;
}

json fieldsOf(const json& object, const std::string& type) {
  for (const json& c : object["components"])
    if (c["type"] == type) return c["fields"];
  return json::object();
}

// The pursuers spawn at height 0; a vehicle template standing elsewhere can never be rammed.
bool playerTemplateOnTheGround() {
  const json t = readJson(std::string(SK_SOURCE_DIR) + "/assets/templates/PlayerCar.json");
  return t.is_object() && t.contains("position") && t["position"][1] == 0;
}

class PursuitRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!playerTemplateOnTheGround())
      GTEST_SKIP() << "assets/templates/PlayerCar.json does not stand at height 0, where pursuers spawn";
    dir.write("start.json", R"([{"at": 1.0, "do": "click", "path": "Canvasmenu/StartPanel/Start"},
                               {"at": 8.0, "do": "dump", "file": ")" +
                                dir.file("mid.json") + R"("}])");
  }
  json run(int seed, const std::string& name) {
    const std::string out = dir.file(name);
    EXPECT_EQ(runSim("--scene RuvoGame --seconds " + std::to_string(kSeconds) + " --seed " +
                     std::to_string(seed) + " --script " + dir.file("start.json") + " --dump " + out),
              0);
    return readJson(out);
  }
  TempDir dir;
};

TEST_F(PursuitRun, ALoneDriverIsRammedToGameOverWithTheScoreOfItsSecondsAndBonuses) {
  const json a = run(4, "a.json");
  ASSERT_TRUE(a.is_object());

  const json* gcObj = objectNamed(a, "GameController");
  ASSERT_NE(gcObj, nullptr);
  const json gc = fieldsOf(*gcObj, "RuvoGameController");
  EXPECT_EQ(gc["isGameOver"], true);
  EXPECT_EQ(gc["healthcount"], -1) << "four damaging contacts hid the four health icons";
  EXPECT_EQ((*objectNamed(a, "gameOverCanvas"))["shown"], true);
  EXPECT_EQ(objectNamed(a, "PlayerCar(Clone)"), nullptr);
  EXPECT_FALSE(fieldsOf(*gcObj, "RuvoSpawnOnPoints")["isSpawning"].get<bool>());

  // Early in the run pursuit cars are chasing the player vehicle.
  const json mid = readJson(dir.file("mid.json"));
  const json* player = objectNamed(mid, "PlayerCar(Clone)");
  ASSERT_NE(player, nullptr);
  int near = 0;
  for (const json& o : mid["objects"]) {
    if (o["name"] != "PoliceCar(Clone)") continue;
    const double dx = o["position"][0].get<double>() - (*player)["position"][0].get<double>();
    const double dz = o["position"][2].get<double>() - (*player)["position"][2].get<double>();
    if (std::hypot(dx, dz) < 60) ++near;
  }
  EXPECT_GE(near, 1);

  // The death set the time scale to 0.5 and nothing changed it since: that dates the death.
  ASSERT_EQ(a["timeScale"], 0.5);
  const double deathAt = 2 * a["time"].get<double>() - a["unscaledTime"].get<double>();
  const double survived = deathAt - kStartAt;
  EXPECT_GT(survived, 5);

  // The score: a tick a second of the clock (each worth scorePerSecond), six per kill bonus (each
  // writes its points to the log) and a point per coin (the balance counts them while no rung has
  // paid its banner). A bonus restarts the clock a little early, so each may add one tick. Removed homing missiles start
  // further clock repetitions by design; this seed's run has none before the death.
  int bonusLines = 0;
  for (const json& line : a["log"]) {
    const std::string s = line.get<std::string>();
    if (!s.empty() && s.find_first_not_of("0123456789") == std::string::npos) ++bonusLines;
  }
  EXPECT_EQ(bonusLines % 6, 0);
  const int bonuses = bonusLines / 6;
  EXPECT_GE(bonuses, 1) << "this seed's run has kills during a combo";
  const json& store = a["store"];
  auto stored = [&store](const char* key) {
    return store.contains(key) ? store[key]["value"].get<int>() : 0;
  };
  ASSERT_EQ(stored("Challenge"), 0);
  ASSERT_EQ(stored("ChallengeComplete"), 0);
  const int score = gc["score"].get<int>();
  EXPECT_EQ(stored("RuvoGameHighScore"), score);
  const int perTick = gc["scorePerSecond"].get<int>();
  ASSERT_GT(perTick, 0);
  const int ticks = (score - 6 * bonuses - stored("Money")) / perTick;
  EXPECT_GE(ticks, survived - 1) << "score " << score << ", bonuses " << bonuses << ", survived " << survived;
  EXPECT_LE(ticks, survived + 1 + bonuses)
      << "score " << score << ", bonuses " << bonuses << ", survived " << survived;

  const json b = run(4, "b.json");
  EXPECT_EQ(a, b) << "the same seed gives the same run";
  const json c = run(2, "c.json");
  EXPECT_NE(a["objects"], c["objects"]);
}

}  // namespace
}  // namespace sk::test
