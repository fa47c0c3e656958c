// A whole run through the sim binary: death, a continue bought with an "Again" advertisement, a second
// death, the game-over screen, the best score stored, and the menu reached at full speed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/fixtures.h"
#include "common/sim_runner.h"

namespace sk::test {
namespace {

const nlohmann::json* fields(const nlohmann::json& dump, const std::string& type) {
  for (const auto& o : dump["objects"])
    for (const auto& c : o["components"])
      if (c["type"] == type) return &c["fields"];
  return nullptr;
}

TEST(SimContinue, DeathContinueSecondDeathGameOverAndTheMenuAtFullSpeed) {
  TempDir dir;
  // Deaths at 3 s and 9 s; the offer shows 2.4 s after the first (1.2 s of game time at half speed).
  const auto dumpAt = [&](const char* at, const char* file) {
    return std::string(R"({"at": )") + at + R"(, "do": "dump", "file": ")" + dir.file(file) + R"("},)";
  };
  const std::string kill =
      R"js("do": "call", "path": "PlayerCar(Clone)", "component": "RuvoCar", "action": "ChangeHealth", "arg": -100},)js";
  dir.write("script.json", std::string(R"([
    {"at": 0, "do": "ads", "rewarded": "watch"},
    {"at": 0.5, "do": "click", "path": "Canvasmenu/StartPanel/Start"},
    {"at": 3.0, )") + kill + dumpAt("6.0", "offer.json") + R"(
    {"at": 6.0, "do": "click", "path": "Countdown1/Offer/Watch"},)" +
                                  dumpAt("7.0", "continued.json") + R"({"at": 9.0, )" + kill +
                                  dumpAt("12.5", "over.json") + R"(
    {"at": 13.0, "do": "press", "button": "Cancel"}])");
  ASSERT_EQ(runSim("--scene RuvoGame --seconds 14 --script " + dir.file("script.json") + " --dump " +
                   dir.file("end.json")),
            0);

  const auto offer = readJson(dir.file("offer.json"));
  ASSERT_TRUE(offer.is_object());
  const auto* gc = fields(offer, "RuvoGameController");
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ((*gc)["playerObject"], nullptr) << "the first death removed the vehicle";
  EXPECT_EQ(offer["timeScale"], 0.5);

  const auto continued = readJson(dir.file("continued.json"));
  gc = fields(continued, "RuvoGameController");
  ASSERT_NE(gc, nullptr);
  EXPECT_NE((*gc)["playerObject"], nullptr) << "the continue placed a new vehicle";
  EXPECT_EQ(continued["store"]["check"]["value"], 1);
  EXPECT_EQ(continued["timeScale"], 1.0);
  EXPECT_EQ((*fields(continued, "AdsDirector"))["again1"], false);

  const auto over = readJson(dir.file("over.json"));
  gc = fields(over, "RuvoGameController");
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ((*gc)["isGameOver"], true);
  const int score = (*gc)["score"];
  EXPECT_GT(score, 0);
  EXPECT_EQ(over["store"]["RuvoGameHighScore"]["value"], score);

  const auto end = readJson(dir.file("end.json"));
  EXPECT_EQ(end["scene"], "StartMenu");
  EXPECT_EQ(end["timeScale"], 1.0);
  EXPECT_EQ(end["store"]["RuvoGameHighScore"]["value"], score);
  EXPECT_EQ(end["store"]["GameOverCheck"]["value"], 1);
  // The director came along to the menu.
  EXPECT_NE(fields(end, "AdsDirector"), nullptr);
}

}  // namespace
}  // namespace sk::test
