// Every vehicle of the roster, chosen and driven in a run of the real game scene: it is the vehicle
// the run places, and it sounds its engine as the first one does.
#include <gtest/gtest.h>

#include "platform/presentation/presentation.h"
#include "run/game_fixture.h"
#include "run/sounds.h"

namespace sk::test {
namespace {

struct RosterCase {
  const char* name;  // the template
  int index;         // in the game scene's vehicle list
};
class Roster : public ::testing::TestWithParam<RosterCase> {};

TEST_P(Roster, TheChosenVehicleDrivesTheRunWithItsEngineNote) {
  const RosterCase& c = GetParam();
  GameScene g([&](Store& s) { s.setInt("MOLTA_CURRENT_CHARACTER", c.index); });
  g.startAndSettle();
  ASSERT_NE(g.player(), nullptr);
  Object& car = g.player()->object();
  EXPECT_EQ(car.name(), std::string(c.name) + "(Clone)");
  ASSERT_NE(car.getComponent<run::EngineNote>(), nullptr);
  const AudioSource* engine = car.getComponent<AudioSource>();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->clip, "engine");
  EXPECT_TRUE(engine->loop);
  EXPECT_TRUE(engine->isPlaying());
  EXPECT_FALSE(engine->mute);
  EXPECT_GT(engine->pitch, 0.8f) << "the note rises with the vehicle's speed";
}

INSTANTIATE_TEST_SUITE_P(Table, Roster,
                         ::testing::Values(RosterCase{"PlayerCar", 0}, RosterCase{"PlayerCar1", 1},
                                           RosterCase{"Pickup", 2}, RosterCase{"Roadster", 3},
                                           RosterCase{"Hauler", 4}, RosterCase{"Interceptor", 5},
                                           RosterCase{"Phantom", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sk::test
