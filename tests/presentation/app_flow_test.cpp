// The whole app headless through the sim binary, as a player meets it: splash, menu, game, pause,
// settings, back to the menu, and what the store holds afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/fixtures.h"

namespace sk::test {
namespace {

int runSim(const std::string& args) {
  const std::string cmd = std::string(SK_BUILD_DIR) + "/src/skerryrun-sim " + args + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

nlohmann::json readJson(const std::string& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

int musicPlayers(const nlohmann::json& dump) {
  int n = 0;
  for (const auto& o : dump["objects"]) n += o["tag"] == "Music" ? 1 : 0;
  return n;
}

TEST(AppFlow, SplashMenuGamePauseSettingsMenuAndTheStoredSettings) {
  TempDir dir;
  const std::string d = dir.path() + "/";
  dir.write("script.json", R"([
    {"at": 2.0, "do": "dump", "file": ")" + d + R"(splash.json"},
    {"at": 3.5, "do": "dump", "file": ")" + d + R"(menu.json"},
    {"at": 3.55, "do": "press", "button": "Cancel"},
    {"at": 3.6, "do": "click", "path": "Canvas/Actions/Play"},
    {"at": 4.5, "do": "click", "path": "Canvasmenu/StartPanel/Start"},
    {"at": 6.5, "do": "click", "path": "gameCanvas/PauseButton"},
    {"at": 7.0, "do": "click", "path": "pauseCanvas/Settings"},
    {"at": 7.2, "do": "dump", "file": ")" + d + R"(settings.json"},
    {"at": 7.5, "do": "click", "path": "SettingsScreen(Clone)/Panel/MusicSwitch"},
    {"at": 7.6, "do": "click", "path": "SettingsScreen(Clone)/Panel/Display/Vsync"},
    {"at": 8.0, "do": "press", "button": "Cancel"},
    {"at": 8.2, "do": "dump", "file": ")" + d + R"(closed.json"},
    {"at": 8.5, "do": "click", "path": "pauseCanvas/Menu"},
    {"at": 8.7, "do": "click", "path": "confirmCanvas/Panel/Yes"},
    {"at": 9.5, "do": "dump", "file": ")" + d + R"(back.json"}
  ])");
  ASSERT_EQ(runSim("--seconds 10 --store " + d + "settings.db --script " + d + "script.json"), 0);

  const auto splash = readJson(d + "splash.json");
  const auto menu = readJson(d + "menu.json");
  const auto settings = readJson(d + "settings.json");
  const auto back = readJson(d + "back.json");
  EXPECT_EQ(splash["scene"], "Splash");
  EXPECT_EQ(menu["scene"], "StartMenu");
  EXPECT_EQ(settings["scene"], "RuvoGame");
  EXPECT_EQ(settings["timeScale"], 0.0);  // the run stays paused under the settings screen
  EXPECT_EQ(settings["ui"]["screen"], "SettingsScreen(Clone)");
  // The back key closed the settings screen only: the run is still paused.
  const auto closed = readJson(d + "closed.json");
  EXPECT_EQ(closed["scene"], "RuvoGame");
  EXPECT_EQ(closed["timeScale"], 0.0);
  EXPECT_NE(closed["ui"]["screen"], "SettingsScreen(Clone)");
  EXPECT_EQ(back["scene"], "StartMenu");
  // One music player in every scene (that it is the splash's own is shown by GlobalMusic's test).
  for (const auto* dump : {&splash, &menu, &settings, &back}) EXPECT_EQ(musicPlayers(*dump), 1);

  // A fresh run reads what the settings screen stored.
  ASSERT_EQ(runSim("--scene StartMenu --seconds 0.1 --store " + d + "settings.db --dump " + d + "after.json"), 0);
  const auto store = readJson(d + "after.json")["store"];
  EXPECT_EQ(store["MusicVolume"]["value"], 0.0);
  EXPECT_EQ(store["SettingsVsync"]["value"], 0);
}

}  // namespace
}  // namespace sk::test
