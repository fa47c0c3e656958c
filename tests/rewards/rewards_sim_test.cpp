// The daily calendar end to end through the sim binary, as a player meets it on two days: launch and
// claim day 1, come back 25 hours later on the same store and claim day 2.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "common/fixtures.h"
#include "common/http_server.h"
#include "common/sim_runner.h"

namespace sk::test {
namespace {

// Runs the sim program with scripted clicks and a set start time, then judges it by what it leaves
// behind: the JSON dump of objects and store, the log, or the requests a local HTTP server
// received. The helpers search a dump's objects by path. This one returns a pointer into the dump,
// which must therefore outlive it, or null when nothing matches. Exit codes and parsed dumps are
// checked before any value is read.
const nlohmann::json* component(const nlohmann::json& dump, const std::string& path, const std::string& type) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path)
      for (const auto& c : o["components"])
        if (c["type"] == type) return &c;
  return nullptr;
}

TEST(RewardsSim, ClaimDayOneThenDayTwoTwentyFiveHoursLater) {
  TempDir dir;
  // The click comes one second into the run, which leaves another second of the two for the claim
  // to take effect.
  dir.write("claim.json", R"([{"at": 1.0, "do": "click", "path": "DailyRewards/Calendar/Box/Claim"}])");
  // Both runs share these options, and the common store file is what carries the first claim over
  // to the second run. The empty address selects the device clock, so --clock decides the day.
  const std::string common = " --scene StartMenu --seconds 2 --world-clock '' --store " + dir.file("save.db") +
                             " --script " + dir.file("claim.json");
  ASSERT_EQ(runSim(common + " --clock 2026-12-23T10:00:00+01:00 --dump " + dir.file("day1.json")), 0);
  const auto day1 = readJson(dir.file("day1.json"));
  ASSERT_FALSE(day1.is_discarded());
  EXPECT_EQ(day1["store"]["Money"]["value"], 10);
  EXPECT_EQ(day1["store"]["LastReward"]["value"], 1);
  const std::string first = day1["store"]["LastRewardTime"]["value"];
  // The first 19 characters reach to the seconds: a start at 10:00:00 plus the click at 1.0 s. The
  // fraction is left out of the check.
  EXPECT_EQ(first.substr(0, 19), "2026-12-23T10:00:01");
  // A point and seven digits follow the first 19 characters, so the offset begins at 27.
  EXPECT_EQ(first.substr(27), "+01:00");

  // Starts 25 hours after the first run, inside the window from 24 to 48 hours in which the streak
  // continues.
  ASSERT_EQ(runSim(common + " --clock 2026-12-24T11:00:00+01:00 --dump " + dir.file("day2.json") + " --log " +
                   dir.file("day2.log")),
            0);
  const auto day2 = readJson(dir.file("day2.json"));
  ASSERT_FALSE(day2.is_discarded());
  EXPECT_EQ(day2["store"]["Money"]["value"], 30);
  EXPECT_EQ(day2["store"]["MY_REWARD_KEY"]["value"], 30);
  EXPECT_EQ(day2["store"]["LastReward"]["value"], 2);
  const std::string second = day2["store"]["LastRewardTime"]["value"];
  EXPECT_EQ(second.substr(0, 19), "2026-12-24T11:00:01");
  EXPECT_EQ(day2["store"]["DebugTime"]["value"], 0);
  const auto* daily = component(day2, "DailyRewards", "DailyRewards");
  // Has to stop the test on null, as the next check dereferences the pointer.
  ASSERT_NE(daily, nullptr);
  EXPECT_EQ((*daily)["fields"]["availableReward"], 0);
  std::ifstream log(dir.file("day2.log"));
  const std::string lines((std::istreambuf_iterator<char>(log)), {});
  // Shows that day 2 was offered, which the dump cannot tell because it is written after the
  // claim.
  EXPECT_NE(lines.find("ID 0 Player can claim prize 2"), std::string::npos);
  EXPECT_NE(lines.find("No world-clock address is set: the reward timers use the device clock"), std::string::npos);
}

bool shownIn(const nlohmann::json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return o["shown"];
  // A path that is not in the dump also counts as not shown.
  return false;
}

// The game scene's calendar leaves the opening to its prompt, so the start button stays free.
TEST(RewardsSim, TheGiftPromptShowsOverTheGameMenuUntilTheRunStarts) {
  TempDir dir;
  // The dump at 1.0 s catches the menu before the click at 1.2 s starts the run. The state after
  // it comes from the --dump option below.
  dir.write("script.json", R"([
    {"at": 1.0, "do": "dump", "file": ")" + dir.file("menu.json") + R"("},
    {"at": 1.2, "do": "click", "path": "Canvasmenu/StartPanel/Start"}
  ])");
  ASSERT_EQ(runSim("--scene RuvoGame --seconds 2 --world-clock '' --clock 2026-12-23T10:00:00+01:00 --script " +
                   dir.file("script.json") + " --dump " + dir.file("run.json")),
            0);
  const auto menu = readJson(dir.file("menu.json"));
  const auto run = readJson(dir.file("run.json"));
  EXPECT_FALSE(shownIn(menu, "DailyRewards/Calendar"));
  EXPECT_TRUE(shownIn(menu, "DailyRewards/Prompt"));
  EXPECT_TRUE(shownIn(menu, "DailyRewards/Overlay"));
  EXPECT_FALSE(shownIn(run, "DailyRewards/Prompt"));
  EXPECT_FALSE(shownIn(run, "DailyRewards/Overlay"));
}

// sim frames do not wait for the network, so this checks the asking, not the answer.
TEST(RewardsSim, TheWorldClockOptionSetsTheAddress) {
  // Created before the sim starts, so that the address in its options already has a server behind
  // it.
  HttpServer server;
  TempDir dir;
  ASSERT_EQ(runSim("--scene StartMenu --seconds 1 --clock 2026-12-23T10:00:00+01:00 --world-clock " +
                   server.url("/clock") + " --log " + dir.file("log.txt")),
            0);
  std::ifstream log(dir.file("log.txt"));
  const std::string lines((std::istreambuf_iterator<char>(log)), {});
  // The first test expects this same line when the address is empty, so its absence here shows
  // that the option was taken up.
  EXPECT_EQ(lines.find("No world-clock address is set"), std::string::npos);
  const auto paths = server.requestedPaths();
  // Guards the access to paths[0] below.
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths[0], "/clock");
}

}  // namespace
}  // namespace sk::test
