// What the game ships loads whole: every template, and every scene on top of them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fixtures.h"
#include "common/sim_runner.h"

namespace sk::test {
namespace {

// Loads the real asset folder, whose path the build passes in as SK_ASSET_DIR, and expects no
// refusals. Templates go in before scenes, since scenes may refer to them. The folders are listed
// at run time, so a new template or scene is covered without a change here, while a new scene must
// also be entered in build.json.
const std::string kAssets = SK_ASSET_DIR;

TEST(ShippedAssets, EveryTemplateLoadsWithoutARefusal) {
  auto app = makeApp();
  EXPECT_EQ(app->loadTemplateFolder(kAssets + "/templates"), std::vector<std::string>{});
  std::size_t files = 0;
  for (const auto& f : std::filesystem::directory_iterator(kAssets + "/templates")) {
    if (f.path().extension() != ".json") continue;
    ++files;
    // Templates are looked up by the name inside the file, which need not match the file's name.
    const std::string name = readJson(f.path().string())["name"].get<std::string>();
    EXPECT_NE(app->templateNamed(name), nullptr) << f.path();
  }
  // Without this, an empty folder would pass, as the loop would check nothing.
  EXPECT_GT(files, 0u);
}

TEST(ShippedAssets, EverySceneLoadsWithoutARefusalAndRunsAFrame) {
  std::size_t scenes = 0;
  for (const auto& f : std::filesystem::directory_iterator(kAssets + "/scenes")) {
    if (f.path().extension() != ".json") continue;
    ++scenes;
    const std::string name = f.path().stem().string();
    // A new app for each scene, so that none can lean on objects left by the one before.
    auto app = makeApp();
    ASSERT_EQ(app->loadTemplateFolder(kAssets + "/templates"), std::vector<std::string>{});
    EXPECT_EQ(app->loadSceneFile(kAssets + "/scenes/" + name + ".json"), "") << name;
    EXPECT_EQ(app->sceneName(), name);
    EXPECT_GT(app->liveObjectCount(), 0u) << name;
    app->frame();
    EXPECT_EQ(app->sceneName(), name);
  }
  EXPECT_GE(scenes, 3u);
}

TEST(ShippedAssets, EverySceneFileIsInTheBuildList) {
  const nlohmann::json build = readJson(kAssets + "/build.json");
  std::vector<std::string> listed;
  for (const auto& s : build["scenes"]) listed.push_back(s.get<std::string>());
  for (const auto& f : std::filesystem::directory_iterator(kAssets + "/scenes")) {
    const std::string name = f.path().stem().string();
    if (name == "Demo") continue;  // the engine's own demo, loaded by name by `sim --scene Demo`
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
  }
  // The start scene must itself be listed.
  EXPECT_NE(std::find(listed.begin(), listed.end(), build["start"].get<std::string>()), listed.end());
}

}  // namespace
}  // namespace sk::test
