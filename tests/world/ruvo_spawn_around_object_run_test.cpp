// End to end on the real game scene with a seed: a three-minute run with a weaving driver whose
// vehicle cannot die, run once through the sim binary (dumps every ten seconds) and once in this
// process with the same input. Every kind of pursuer and object the run brings appears and goes; the
// score is accounted for point by point; and both runs agree on the counts and the score.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "challenges/power_up.h"
#include "common/fixtures.h"
#include "common/sim_runner.h"
#include "platform/ui/ui.h"
#include "run/game_fixture.h"
#include "vehicles/ruvo_car_hellicopter.h"

namespace sk::test {
namespace {

using Json = nlohmann::json;

constexpr int kSeed = 7;
constexpr int kFps = 30;
constexpr int kSeconds = 180;
constexpr int kSample = 10;  // seconds between two counts
constexpr float kOutOfReach = 1e6f;
constexpr float kStartAt = 0.5f;

// The driver: a weave of steady turns, changing every few seconds (as script steps).
struct Steer {
  float at;
  float value;
};
std::vector<Steer> driver() {
  std::vector<Steer> s;
  const float pattern[] = {-1, 0, 1, 0, 1, -1, 0, 0};
  for (int i = 0; i * 3 < kSeconds; ++i) s.push_back({1.0f + 3.0f * static_cast<float>(i), pattern[i % 8]});
  return s;
}

// What the note counts: the pursuer tags, and the untagged kinds by template name.
using Counts = std::map<std::string, int>;
const char* const kTags[] = {"Enemy", "Enemy1", "Enemy2", "Enemy3", "Enemy4", "Enemy5", "Enemy6", "Enemy7"};
const char* const kKinds[] = {"Coin",        "Rock",         "Barrier",   "Tree",    "Drone",
                              "Hellicopter", "Hellicopter1", "missile 1", "missile", "PoliceCar"};

void count(Counts& c, const std::string& tag, const std::string& name) {
  for (const char* t : kTags)
    if (tag == t) ++c[t];
  for (const char* k : kKinds)
    if (name == std::string(k) + "(Clone)") ++c[k];
}

bool bonusLine(const std::string& l) {
  return !l.empty() && l.find_first_not_of("-0123456789") == std::string::npos;
}

int copyFolder(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive, ec);
  return ec ? 1 : 0;
}

// The player vehicle templates with health out of reach.
void patchVehicles(const std::string& assets) {
  for (const char* name : {"PlayerCar", "PlayerCar1"}) {
    const std::string path = assets + "/templates/" + name + ".json";
    std::ifstream in(path);
    Json t = Json::parse(in);
    for (Json& c : t["components"])
      if (c["type"] == "RuvoCar") c["fields"]["health"] = kOutOfReach;
    std::ofstream(path) << t.dump(1);
  }
}

struct RunRecord {
  std::vector<Counts> samples;  // after 10 s, 20 s, …
  int score = 0;
};

class WorldRun : public ::testing::Test {
 protected:
  // The same run in this process: the sim's script steps happen before the frame that starts at or
  // after their moment.
  RunRecord inProcess(const std::function<void(App&)>& everyFrame) {
    app = makeGameApp(AppConfig{.seed = kSeed});
    Object* car = app->templateNamed("PlayerCar");
    car->getComponent<vehicles::RuvoCar>()->health = kOutOfReach;
    EXPECT_TRUE(app->loadScene("RuvoGame"));
    const std::vector<Steer> steer = driver();
    std::size_t next = 0;
    bool started = false;
    RunRecord rec;
    for (int f = 0; f < kSeconds * kFps; ++f) {
      const double now = static_cast<double>(f) / kFps;
      if (!started && now >= kStartAt - 1e-9) {
        app->findObject("Canvasmenu/StartPanel/Start")->getComponent<Button>()->click();
        started = true;
      }
      while (next < steer.size() && now >= steer[next].at - 1e-9)
        app->input().setAxisRaw("Horizontal", steer[next++].value);
      if (f > 0 && f % (kSample * kFps) == 0) rec.samples.push_back(sample());
      app->frame(1.0 / kFps);
      everyFrame(*app);
    }
    rec.samples.push_back(sample());
    rec.score = app->findComponent<run::RuvoGameController>()->score;
    return rec;
  }

  Counts sample() const {
    Counts c;
    for (auto& o : app->objects()) count(c, o->tag(), o->name());
    return c;
  }

  // The run through the sim binary, on a copy of the assets with the vehicles patched.
  RunRecord throughSim() {
    const std::string assets = dir.file("assets");
    EXPECT_EQ(copyFolder(SK_ASSET_DIR, assets), 0);
    patchVehicles(assets);
    Json script = Json::array();
    script.push_back({{"at", kStartAt}, {"do", "click"}, {"path", "Canvasmenu/StartPanel/Start"}});
    for (const Steer& s : driver())
      script.push_back({{"at", s.at}, {"do", "axis"}, {"name", "Horizontal"}, {"value", s.value}});
    for (int t = kSample; t < kSeconds; t += kSample)
      script.push_back({{"at", t}, {"do", "dump"}, {"file", dir.file("at" + std::to_string(t) + ".json")}});
    dir.write("script.json", script.dump());
    const std::string args = "--scene RuvoGame --seconds " + std::to_string(kSeconds) + " --seed " +
                             std::to_string(kSeed) + " --assets " + assets + " --script " +
                             dir.file("script.json") + " --dump " + dir.file("end.json");
    std::string out;
    EXPECT_EQ(runSim(args, &out), 0) << args << "\n" << out;
    RunRecord rec;
    auto read = [&](const std::string& file) {
      Json d = readJson(file);
      Counts c;
      if (d.is_object())
        for (const Json& o : d["objects"]) count(c, o["tag"], o["name"]);
      rec.samples.push_back(c);
      return d;
    };
    for (int t = kSample; t < kSeconds; t += kSample) read(dir.file("at" + std::to_string(t) + ".json"));
    const Json end = read(dir.file("end.json"));
    if (end.is_object())
      for (const Json& o : end["objects"])
        for (const Json& c : o["components"])
          if (c["type"] == "RuvoGameController") rec.score = c["fields"]["score"];
    return rec;
  }

  TempDir dir;
  std::unique_ptr<App> app;
};

// Wraps an action of a class so that the test sees every call, from timers and messages alike.
void spy(App& app, const char* cls, const char* action, std::function<void(const Value&)> seen) {
  auto& info = const_cast<ClassInfo&>(*app.classes().find(cls));
  ActionInfo& a = info.actions[static_cast<std::size_t>(info.actionId(action))];
  a.call = [inner = a.call, seen = std::move(seen)](Component& c, const Value& v) {
    seen(v);
    inner(c, v);
  };
}

TEST_F(WorldRun, ThreeMinutesBringEveryKindAndTheScoreIsAccountedForPointByPoint) {
  long ticks = 0, coins = 0, bonusSteps = 0, heliBonuses = 0;
  int lastScore = 0, lastEnemyCount = 1, perTick = 1;
  std::size_t logSeen = 0;
  bool spied = false;
  std::size_t mostHelicopters = 0;
  const RunRecord local = inProcess([&](App& a) {
    if (!spied) {
      spy(a, "RuvoGameController", "ScorePerSecond", [&](const Value&) { ++ticks; });
      spy(a, "RuvoGameController", "ChangeScore", [&](const Value& v) { coins += valueToInt(v); });
      spied = true;
    }
    const auto& gc = *a.findComponent<run::RuvoGameController>();
    perTick = gc.scorePerSecond;
    const auto& lines = a.log().lines();
    for (; logSeen < lines.size(); ++logSeen) bonusSteps += bonusLine(lines[logSeen]);
    // What is left of this frame's gain after the clock, the coins and the kill bonus steps can only
    // be helicopter kills during a combo, five points each, one per raise of the multiplier.
    const long explained = ticks * gc.scorePerSecond + coins + bonusSteps + 5 * heliBonuses;
    const long rest = static_cast<long>(gc.score) - explained;
    ASSERT_GE(rest, 0) << "at frame " << a.frameCount();
    ASSERT_EQ(rest % 5, 0) << "at frame " << a.frameCount();
    ASSERT_LE(rest / 5, std::max(0, gc.EnemyCount - lastEnemyCount)) << "at frame " << a.frameCount();
    heliBonuses += rest / 5;
    lastScore = gc.score;
    lastEnemyCount = gc.EnemyCount;
    mostHelicopters = std::max(mostHelicopters, a.findComponents<vehicles::RuvoCarHellicopter>().size());
  });
  ASSERT_EQ(static_cast<long>(lastScore), ticks * perTick + coins + bonusSteps + 5 * heliBonuses);
  EXPECT_GE(ticks, kSeconds - 3) << "the clock ran from the start on, and more with each removed missile";
  EXPECT_GT(coins, 0);

  // Every kind appears, and every kind also goes: a count falls between two samples.
  for (const char* kind :
       {"Enemy", "Enemy1", "Enemy2", "Coin", "Rock", "Barrier", "Tree", "missile 1", "Hellicopter"}) {
    int most = 0;
    bool fell = false;
    for (std::size_t i = 0; i < local.samples.size(); ++i) {
      const auto it = local.samples[i].find(kind);
      const int n = it == local.samples[i].end() ? 0 : it->second;
      if (n < most) fell = true;
      most = std::max(most, n);
    }
    EXPECT_GT(most, 0) << kind << " never appeared";
    EXPECT_TRUE(fell) << kind << " never went";
  }

  std::ostringstream note;
  note << "score " << lastScore << " = ticks " << ticks << " + coins " << coins << " + bonus steps "
       << bonusSteps << " + 5 x " << heliBonuses << " helicopter kills\n";
  for (std::size_t i = 0; i < local.samples.size(); ++i) {
    note << "t=" << (i + 1) * kSample << "s";
    for (const auto& [k, n] : local.samples[i]) note << " " << k << ":" << n;
    note << "\n";
  }
  std::printf("%s", note.str().c_str());

  // The sim binary, given the same seed and input as script steps, makes the same run.
  const RunRecord sim = throughSim();
  ASSERT_EQ(sim.samples.size(), local.samples.size());
  for (std::size_t i = 0; i < sim.samples.size(); ++i)
    EXPECT_EQ(sim.samples[i], local.samples[i]) << "sample " << i;
  EXPECT_EQ(sim.score, local.score);
}

}  // namespace
}  // namespace sk::test
