// The one distance rule that the remover, coins and obstacles share: each goes once it stands 100
// units or more from the player vehicle, and while there is none its last measured distance stands.
#include "world/internal/player_distance.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "common/row_name.h"
#include "world/destroy_with_player_distone.h"
#include "world/ruvo_item.h"
#include "world/ruvo_item_rig.h"
#include "world/ruvo_obstacle.h"

namespace sk::test {
namespace {

// Checks one rule on a grid of every remover with every distance, so each component meets the same
// cases. A row of kRemovers holds a function that adds the component and returns a reference to
// its dist, which lets unrelated classes share one table. The test plants a value in dist, runs
// frames, then checks both whether the object survived and what dist holds. A class needs a float
// dist member to join the table.
struct Remover {
  const char* name;
  float& (*add)(Object&);  // adds the behaviour; gives its measured distance
};
template <class C>
float& addBehaviour(Object& o) {
  return o.addComponent<C>().dist;
}
const Remover kRemovers[] = {{"DestroyWithPlayerDistone", addBehaviour<world::DestroyWithPlayerDistone>},
                             {"RuvoItem", addBehaviour<world::RuvoItem>},
                             {"RuvoObstacle", addBehaviour<world::RuvoObstacle>}};

struct Distance {
  const char* name;
  float distance;
  bool withPlayer;
  bool removed;
};
const Distance kDistances[] = {{"Near", 20, true, false},
                               {"JustInside", 99.9f, true, false},
                               {"AtTheLimit", 100, true, true},
                               {"Far", 1000, true, true},
                               {"AtTheLimitWithoutPlayer", 100, false, false},
                               {"FarWithoutPlayer", 1000, false, false}};

class PlayerDistance : public WorldRig, public ::testing::WithParamInterface<std::tuple<Remover, Distance>> {};

TEST_P(PlayerDistance, ItGoesAtAHundredUnitsFromThePlayerVehicle) {
  const auto& [remover, c] = GetParam();
  const Vec3 from{5, 0, 5};
  player->setPosition(from);
  if (!c.withPlayer) {
    // The frame lets the removal take effect, so the object under test does not meet the vehicle
    // in its first frame.
    player->destroy();
    app->frame();
  }
  Object& o = app->createObject("Far");
  // The direction has length 3 before it is normalised, so the offset is as long as the case says.
  // It includes height: at 100 the ground distance alone would be about 94.3, and a rule that
  // ignored height would keep the object.
  o.setPosition(from + glm::normalize(Vec3(-2, 1, 2)) * c.distance);
  float& dist = remover.add(o);
  // 50 is under the limit and matches no case, so it shows whether dist was measured again or left
  // alone.
  dist = 50;
  const ObjectRef ref = o.ref();
  app->runFrames(2);
  EXPECT_EQ(!ref, c.removed) << remover.name << " at " << c.distance;
  // dist refers into the component, so it must not be read once the object is gone.
  if (!ref) return;
  if (c.withPlayer)
    EXPECT_NEAR(dist, c.distance, 1e-3) << "measured every frame";
  else
    EXPECT_FLOAT_EQ(dist, 50) << "the last distance stands";
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerDistance,
                         ::testing::Combine(::testing::ValuesIn(kRemovers), ::testing::ValuesIn(kDistances)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace sk::test
