// A run played headless through the sim binary, as a user runs it: start, steer left for 2 s, dump.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/fixtures.h"
#include "common/sim_runner.h"

namespace sk::test {
namespace {


const nlohmann::json* component(const nlohmann::json& dump, const std::string& type,
                                std::string* objectName = nullptr, const nlohmann::json** object = nullptr) {
  for (const auto& o : dump["objects"])
    for (const auto& c : o["components"])
      if (c["type"] == type) {
        if (objectName) *objectName = o["name"];
        if (object) *object = &o;
        return &c;
      }
  return nullptr;
}

// The expected pose, worked out from the rules alone: the vehicle drives at 10 units/s from the frame
// after it is placed, and turns at 200°/s times the keyboard axis, which moves toward its key at 3
// units/s and back to 0 at 3 units/s.
struct Pose {
  double x = 0, z = 0, yaw = 0;
};
Pose expectedPose(int frames, double steerFrom, double steerTo) {
  const double dt = 1.0 / 30;
  Pose p;
  double axis = 0;
  for (int f = 0; f < frames; ++f) {
    const double now = f * dt;
    const bool held = now + 1e-9 >= steerFrom && now + 1e-9 < steerTo;
    axis = held ? std::max(-1.0, axis - 3 * dt) : std::min(0.0, axis + 3 * dt);
    if (f == 0) continue;  // the placement frame
    p.yaw += axis * 200 * dt;
    const double r = p.yaw * 3.14159265358979 / 180;
    p.x += std::sin(r) * 10 * dt;
    p.z += std::cos(r) * 10 * dt;
  }
  p.yaw = std::fmod(p.yaw + 720, 360);
  return p;
}

TEST(SimRun, StartSteerLeftAndDump) {
  TempDir dir;
  dir.write("script.json", R"([
    {"at": 0.5, "do": "click", "path": "Canvasmenu/StartPanel/Start"},
    {"at": 2.0, "do": "axis", "name": "Horizontal", "value": -1},
    {"at": 4.0, "do": "axis", "name": "Horizontal", "value": 0}])");
  ASSERT_EQ(runSim("--scene RuvoGame --seconds 4.5 --script " + dir.file("script.json") + " --dump " +
                   dir.file("d.json")),
            0);
  std::ifstream in(dir.file("d.json"));
  const auto dump = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(dump.is_object());
  EXPECT_EQ(dump["scene"], "RuvoGame");
  EXPECT_EQ(dump["store"]["Joystick"]["value"], 1);

  const nlohmann::json* gc = component(dump, "RuvoGameController");
  ASSERT_NE(gc, nullptr);
  // Started at 0.5 s, when half of the 1 s start delay was left: ticks at 1, 2, 3 and 4 s.
  EXPECT_EQ((*gc)["fields"]["score"], 4 * (*gc)["fields"]["scorePerSecond"].get<int>());

  std::string name;
  const nlohmann::json* car = nullptr;
  ASSERT_NE(component(dump, "RuvoCar", &name, &car), nullptr);
  EXPECT_EQ(name, "PlayerCar(Clone)");
  EXPECT_EQ((*car)["tag"], "Player");
  const Pose want = expectedPose(135, 2.0, 4.0);
  const auto& pos = (*car)["position"];
  EXPECT_NEAR(pos[0].get<double>(), want.x, 0.01);
  EXPECT_NEAR(pos[1].get<double>(), 0, 1e-5);  // on the ground plane's surface
  EXPECT_NEAR(pos[2].get<double>(), want.z, 0.01);
  EXPECT_NEAR((*car)["rotation"][1].get<double>(), want.yaw, 0.05);
  EXPECT_LT(want.x, -1);          // it went left
  EXPECT_NEAR(want.yaw, 320, 1);  // about 400° to the left over the 2 s and the axis' run-out
}

}  // namespace
}  // namespace sk::test
