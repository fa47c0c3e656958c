// Every sound clip a scene or template names, and every clip default of the game's sound components,
// is one the desktop front end makes: a misspelt name would play nothing and report nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "desktop/audio/clips.h"
#include "run/sounds.h"

namespace sk::test {
namespace {

using nlohmann::json;

// Audio-source clips, the controller's game-over sound, and every field named "...Clip".
void collect(const json& node, const std::string& where, std::vector<std::pair<std::string, std::string>>& out) {
  if (node.is_object()) {
    if (node.contains("type") && node.contains("fields") && node["fields"].is_object()) {
      const std::string type = node["type"].is_string() ? node["type"].get<std::string>() : "";
      for (auto it = node["fields"].begin(); it != node["fields"].end(); ++it) {
        const std::string& key = it.key();
        const bool names = (type == "AudioSource" && key == "clip") ||
                           (type == "RuvoGameController" && key == "soundGameOver") ||
                           (key.size() > 4 && key.compare(key.size() - 4, 4, "Clip") == 0);
        if (names && it->is_string() && !it->get<std::string>().empty())
          out.emplace_back(where + " " + type + "." + key, it->get<std::string>());
      }
    }
    for (auto it = node.begin(); it != node.end(); ++it) collect(*it, where, out);
  } else if (node.is_array()) {
    for (const json& e : node) collect(e, where, out);
  }
}

TEST(ClipNames, EveryClipASceneOrTemplateNamesExists) {
  const std::set<std::string> made(desktop::kClipNames.begin(), desktop::kClipNames.end());
  std::vector<std::pair<std::string, std::string>> named;
  for (const char* folder : {"scenes", "templates"})
    for (const auto& f : std::filesystem::directory_iterator(std::string(SK_SOURCE_DIR) + "/assets/" + folder)) {
      if (f.path().extension() != ".json") continue;
      std::ifstream in(f.path());
      collect(json::parse(in), f.path().filename().string(), named);
    }
  const run::GameSounds defaults;
  for (const std::string* c : {&defaults.clickClip, &defaults.comboClip, &defaults.hitClip})
    named.emplace_back("GameSounds default", *c);
  EXPECT_GT(named.size(), 10u) << "the walk found the scenes' sounds";
  for (const auto& [where, clip] : named) EXPECT_TRUE(made.count(clip)) << where << " names \"" << clip << "\"";
}

}  // namespace
}  // namespace sk::test
