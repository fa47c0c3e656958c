// `skerryrun play` as a player and a test harness meet it: its command line, and screenshots of the
// real game under Xvfb with Mesa's software renderer.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include <stb/stb_image.h>

#include "common/fixtures.h"
#include "common/row_name.h"
#include "common/sim_runner.h"
#include "desktop/frontend/options.h"

namespace sk::test {
namespace {

using desktop::parsePlayOptions;

struct OptionCase {
  std::vector<std::string> args;
  bool ok;
  const char* error;  // the start of the one line, when refused
};
class PlayOptionTable : public ::testing::TestWithParam<OptionCase> {};

TEST_P(PlayOptionTable, ReadsOrRefusesWithOneLine) {
  std::string err;
  const auto o = parsePlayOptions(GetParam().args, err);
  EXPECT_EQ(o.has_value(), GetParam().ok);
  if (!GetParam().ok) {
    EXPECT_EQ(err.rfind(GetParam().error, 0), 0u) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayOptionTable,
    ::testing::Values(OptionCase{{}, true, ""}, OptionCase{{"--fullscreen", "--no-vsync", "--dev"}, true, ""},
                      OptionCase{{"--size", "800x600", "--store", "/tmp/x.db"}, true, ""},
                      OptionCase{{"--screenshot", "a.png", "--seconds", "3", "--script", "s.json"}, true, ""},
                      OptionCase{{"--size", "800by600"}, false, "--size takes"},
                      OptionCase{{"--size", "10x10"}, false, "--size takes"},
                      OptionCase{{"--frobnicate"}, false, "unknown argument --frobnicate"},
                      OptionCase{{"--store"}, false, "missing value after --store"},
                      OptionCase{{"--screenshot", "a.png"}, false, "--screenshot needs --seconds"},
                      OptionCase{{"--seconds", "3"}, false, "--seconds and --script go with --screenshot"},
                      OptionCase{{"--screenshot", "a.png", "--seconds", "-1"}, false, "--seconds takes"},
                      OptionCase{{"--replay", "last-run.json"}, true, ""},
                      OptionCase{{"--replay", "last-run.json", "--seed", "4"}, false, "--replay brings its own run"}),
                         [](const auto& info) {
      std::string words;
      for (const std::string& a : info.param.args) words += a + " ";
      return words.empty() ? std::string("NoArguments") : camelName(words);
    });

std::string playBinary() { return std::string(SK_BUILD_DIR) + "/src/desktop/skerryrun-play"; }


TEST(Play, HelpVersionAndBadArguments) {
  std::string out;
  EXPECT_EQ(runCommand(playBinary() + " --help", &out), 0);
  EXPECT_NE(out.find("usage: skerryrun play"), std::string::npos);
  EXPECT_EQ(runCommand(playBinary() + " -v", &out), 0);
  EXPECT_EQ(out.rfind("skerryrun ", 0), 0u);
  EXPECT_EQ(runCommand(playBinary() + " --bogus", &out), 2);
  EXPECT_EQ(out, "skerryrun play: unknown argument --bogus (try --help)\n");
}

TEST(Play, WithoutADisplayOneLineAndStatusTwo) {
  std::string out;
  EXPECT_EQ(runCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + playBinary() + " --store :memory:", &out), 2);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_NE(out.find("no display"), std::string::npos) << out;
}

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  glm::ivec3 at(int x, int yFromTop) const {
    const unsigned char* p = &rgb[(static_cast<std::size_t>(yFromTop) * w + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

Picture load(const std::string& path) {
  Picture pic;
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &pic.w, &pic.h, &n, 3);
  if (data) pic.rgb.assign(data, data + static_cast<std::size_t>(pic.w) * pic.h * 3);
  stbi_image_free(data);
  return pic;
}

// Takes a screenshot of the game scene under a private X server. The GL driver's own allocations
// are released at unload, which LeakSanitizer cannot follow, so leak checks stay off for this child;
// every other sanitizer check still applies.
class Screenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    if (runCommand("command -v xvfb-run") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  }
  Picture shoot(const std::string& script, double seconds) {
    dir_.write("script.json", script);
    const std::string png = dir_.file("shot" + std::to_string(shots_++) + ".png");
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 1280x720x24' " +
                            playBinary() + " --store :memory: --mute --seed 5 --scene RuvoGame --screenshot " + png +
                            " --seconds " + std::to_string(seconds) + " --script " + dir_.file("script.json");
    std::string out;
    EXPECT_EQ(runCommand(cmd, &out), 0) << out;
    return load(png);
  }
  TempDir dir_;
  int shots_ = 0;
};

constexpr const char* kStart = R"([{"at": 0.5, "do": "click", "path": "Canvasmenu/StartPanel/Start"}])";

TEST_F(Screenshots, RunningGameShowsWorldHudAndCarAndPauseDiffers) {
  const Picture run = shoot(kStart, 3);
  ASSERT_EQ(run.w, 1280);
  ASSERT_EQ(run.h, 720);
  std::set<int> colours;
  for (int y = 0; y < run.h; y += 4)
    for (int x = 0; x < run.w; x += 4) {
      const glm::ivec3 c = run.at(x, y);
      colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
    }
  EXPECT_GT(colours.size(), 200u) << "the picture is nearly blank";
  // HUD text: near-white pixels in the top band, where the score and challenge labels sit.
  int bright = 0;
  for (int y = 10; y < 110; ++y)
    for (int x = 0; x < run.w; ++x) {
      const glm::ivec3 c = run.at(x, y);
      if (c.r > 230 && c.g > 230 && c.b > 230) ++bright;
    }
  EXPECT_GT(bright, 300) << "no HUD text in the top band";
  // The player's red car near the center of the screen.
  int red = 0;
  for (int y = run.h / 2 - 120; y < run.h / 2 + 160; ++y)
    for (int x = run.w / 2 - 160; x < run.w / 2 + 160; ++x) {
      const glm::ivec3 c = run.at(x, y);
      if (c.r > 150 && c.g < 80 && c.b < 80) ++red;
    }
  EXPECT_GT(red, 500) << "no player car near the center";

  const std::string paused = R"([{"at": 0.5, "do": "click", "path": "Canvasmenu/StartPanel/Start"},
                                 {"at": 2.5, "do": "press", "button": "Cancel"}])";
  const Picture pause = shoot(paused, 3);
  ASSERT_EQ(pause.rgb.size(), run.rgb.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < run.rgb.size(); i += 3)
    if (std::abs(run.rgb[i] - pause.rgb[i]) + std::abs(run.rgb[i + 1] - pause.rgb[i + 1]) > 40) ++differing;
  EXPECT_GT(differing, run.rgb.size() / 3 / 20) << "the pause screen looks like the running game";
}

// A run played in the window to its game-over screen leaves the last and the best run beside the
// store; sim plays the last back to the dump it ended with, and the window shows it again.
TEST_F(Screenshots, AnEndedRunIsKeptAsAReplayThatSimAndTheWindowPlayBack) {
  const std::string script = R"js([{"at": 0.5, "do": "click", "path": "Canvasmenu/StartPanel/Start"},
      {"at": 2.0, "do": "call", "path": "PlayerCar(Clone)", "component": "RuvoCar", "action": "ChangeHealth", "arg": -1000.0},
      {"at": 8.0, "do": "click", "path": "Countdown1/Offer/Close"}])js";
  dir_.write("script.json", script);
  const std::string xvfb = "ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 1280x720x24' ";
  std::string out;
  ASSERT_EQ(runCommand(xvfb + playBinary() + " --store " + dir_.file("settings.db") + " --mute --seed 5 --scene RuvoGame" +
                           " --screenshot " + dir_.file("end.png") + " --seconds 9 --script " + dir_.file("script.json"),
                       &out),
            0)
      << out;
  const nlohmann::json last = readJson(dir_.file("last-run.json"));
  ASSERT_TRUE(last.is_object()) << "no last-run.json beside the store";
  EXPECT_EQ(readJson(dir_.file("best-run.json")), last);  // the first run is the best so far
  EXPECT_EQ(last["ads"]["kind"], "desktop");
  ASSERT_TRUE(last["run"].is_object());
  EXPECT_EQ(last["run"]["endedBy"], "");  // no pursuer hit it

  ASSERT_EQ(runSim("--replay " + dir_.file("last-run.json") + " --dump " + dir_.file("again.json"), &out), 0) << out;
  EXPECT_EQ(readJson(dir_.file("again.json")), last["dump"]);
  EXPECT_EQ(last["dump"]["ui"]["screen"], "gameOverCanvas");

  // Watching touches no store of the player's: none is made in an empty data folder.
  const std::string home = dir_.file("home");
  ASSERT_EQ(runCommand("XDG_DATA_HOME=" + home + " " + xvfb + playBinary() + " --mute --replay " + dir_.file("last-run.json") + " --screenshot " +
                           dir_.file("watched.png") + " --seconds 2",
                       &out),
            0)
      << out;
  EXPECT_FALSE(std::filesystem::exists(home)) << "watching a replay made a settings store in " << home;
  const Picture watched = load(dir_.file("watched.png"));
  ASSERT_EQ(watched.w, 1280);
  std::set<int> colours;
  for (int y = 0; y < watched.h; y += 4)
    for (int x = 0; x < watched.w; x += 4) {
      const glm::ivec3 c = watched.at(x, y);
      colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
    }
  EXPECT_GT(colours.size(), 200u) << "the replay shows a nearly blank picture";
}

}  // namespace
}  // namespace sk::test
