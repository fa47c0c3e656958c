// A player's way through the garage, played headless through the sim binary as a user runs it: the
// menu, a drag to a coin-priced vehicle, buying it, PLAY, a run with it to game over, and a relaunch
// that finds the coins and the choice kept.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/fixtures.h"
#include "common/sim_runner.h"
#include "platform/store/store.h"

namespace sk::test {
namespace {

using nlohmann::json;

const json* objectAt(const json& dump, const std::string& path) {
  for (const json& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

const json* fieldsOf(const json* object, const std::string& type) {
  if (!object) return nullptr;
  for (const json& c : (*object)["components"])
    if (c["type"] == type) return &c["fields"];
  return nullptr;
}

int storedInt(const json& dump, const std::string& key) {
  return dump["store"].contains(key) ? dump["store"][key]["value"].get<int>() : 0;
}

TEST(GarageSim, BuyADraggedVehicleRunWithItAndFindItKeptAfterARelaunch) {
  TempDir dir;
  const std::string store = dir.file("save.db");
  {
    auto seed = platform::Store::open(store, [](const std::string&) {});
    ASSERT_NE(seed, nullptr);
    seed->setInt("Money", 100);
    seed->commit();
  }
  // A drag of 120 px to the left in two quick steps brings the next vehicle (60 coins) to the centre.
  dir.write("play.json", R"([
    {"at": 0.50, "do": "pointer", "phase": "down", "x": 640, "y": 300},
    {"at": 0.53, "do": "pointer", "phase": "move", "x": 580, "y": 300},
    {"at": 0.56, "do": "pointer", "phase": "move", "x": 520, "y": 300},
    {"at": 0.59, "do": "pointer", "phase": "up", "x": 520, "y": 300},
    {"at": 1.50, "do": "dump", "file": ")" + dir.file("menu.json") + R"("},
    {"at": 1.60, "do": "click", "path": "Canvas/Actions/Buy"},
    {"at": 2.00, "do": "click", "path": "Canvas/Actions/Play"},
    {"at": 2.50, "do": "click", "path": "Canvasmenu/StartPanel/Start"},
    {"at": 4.00, "do": "dump", "file": ")" + dir.file("run.json") + R"js("},
    {"at": 4.10, "do": "call", "path": "PlayerCar1(Clone)", "component": "RuvoCar", "action": "ChangeHealth", "arg": -100}
  ])js");
  // The menu by name: whatever the app shows before it, the garage is where this player starts.
  ASSERT_EQ(runSim("--scene StartMenu --store " + store + " --seconds 20 --script " + dir.file("play.json") +
                   " --dump " + dir.file("end.json")),
            0);

  const json menu = readJson(dir.file("menu.json"));
  ASSERT_TRUE(menu.is_object());
  EXPECT_EQ(menu["scene"], "StartMenu");
  const json* scroller = fieldsOf(objectAt(menu, "Carousel"), "CharacterScroller");
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ((*scroller)["currentCharacter"], "Carousel/PlayerCar1(Clone)");
  const json* centred = objectAt(menu, "Carousel/PlayerCar1(Clone)");
  ASSERT_NE(centred, nullptr);
  EXPECT_EQ((*centred)["position"][0], 0.0) << "exactly on the centre";
  EXPECT_EQ((*objectAt(menu, "Canvas/Actions/Buy"))["shown"], true);

  const json run = readJson(dir.file("run.json"));
  ASSERT_TRUE(run.is_object());
  EXPECT_EQ(run["scene"], "RuvoGame");
  const json* car = objectAt(run, "PlayerCar1(Clone)");
  ASSERT_NE(car, nullptr) << "the run uses the bought vehicle's template";
  EXPECT_EQ((*car)["tag"], "Player");
  const json* stats = fieldsOf(car, "RuvoCar");
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ((*stats)["speed"], 11.0);
  EXPECT_EQ((*stats)["rotateSpeed"], 220.0);
  EXPECT_EQ(storedInt(run, "MOLTA_CURRENT_CHARACTER"), 1);
  EXPECT_EQ(storedInt(run, "Money"), 40) << "100 less the price, stored at the purchase";
  // It drove at its own speed: 11 units a second since it was placed on the first frame of the scene.
  EXPECT_NEAR((*car)["position"][2].get<double>(), 11 * 1.97, 0.5);

  const json end = readJson(dir.file("end.json"));
  ASSERT_TRUE(end.is_object());
  const json* gc = fieldsOf(objectAt(end, "GameController"), "RuvoGameController");
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ((*gc)["isGameOver"], true);
  const int coins = storedInt(end, "Money");
  EXPECT_GE(coins, 40) << "the price paid once, plus what the run collected";
  EXPECT_EQ(storedInt(end, "PLAYERCAR1(CLONE)"), 1);

  // A relaunch opens the menu on the bought vehicle, with the coins kept.
  ASSERT_EQ(runSim("--scene StartMenu --store " + store + " --seconds 1 --dump " + dir.file("again.json")), 0);
  const json again = readJson(dir.file("again.json"));
  ASSERT_TRUE(again.is_object());
  EXPECT_EQ(again["scene"], "StartMenu");
  EXPECT_EQ(storedInt(again, "Money"), coins);
  EXPECT_EQ(storedInt(again, "MOLTA_CURRENT_CHARACTER"), 1);
  const json* relaunched = fieldsOf(objectAt(again, "Carousel"), "CharacterScroller");
  ASSERT_NE(relaunched, nullptr);
  EXPECT_EQ((*relaunched)["currentCharacter"], "Carousel/PlayerCar1(Clone)");
  const json* amount = fieldsOf(objectAt(again, "Canvas/Coins/Amount"), "Text");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ((*amount)["text"], std::to_string(coins));
  EXPECT_EQ((*objectAt(again, "Canvas/Actions/Play"))["shown"], true) << "bought: PLAY, not BUY";
}

}  // namespace
}  // namespace sk::test
