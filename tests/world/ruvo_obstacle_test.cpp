// Obstacles on a small world, through the physics: damage at every contact step to player vehicles and
// pursuit cars only, the vehicle's and the obstacle's hit effects, the one step of removeOnHit, removal
// far from the player and its pause without a player vehicle.
#include "world/ruvo_obstacle.h"

#include <gtest/gtest.h>

#include "vehicles/ruvo_car_enemy.h"
#include "vehicles/ruvo_car_hellicopter.h"
#include "vehicles/ruvo_carmissile.h"
#include "world/ruvo_item.h"
#include "world/ruvo_item_rig.h"

namespace sk::test {
namespace {

using world::RuvoObstacle;

// Places a trigger rock and a victim together and compares the victim's health with the number of
// Dust copies, one for each damaging step. Some tests let the physics deliver the contacts and so
// cannot fix the number of steps in advance. Others keep the rock out of reach and call
// onTriggerStay themselves, which makes each step exact. Vehicles are mostly switched off so that
// a change in health comes from the obstacle, and removal shows as an ObjectRef turning false
// after a frame.
class Obstacle : public WorldRig {
 protected:
  void SetUp() override {
    WorldRig::SetUp();
    dust = &app->createTemplate("Dust");
    spark = &app->createTemplate("Spark");
  }
  RuvoObstacle& rock(Vec3 at, float damage = 1) {
    Object& o = app->createObject("Rock");
    o.setPosition(at);
    auto& box = o.addComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {1, 1, 1};
    auto& r = o.addComponent<RuvoObstacle>();
    r.damage = damage;
    // No random turn, so the box stays aligned with the axes unless a test sets a range before the
    // first frame.
    r.randomRotation = 0;
    r.hitEffect = dust->ref();
    return r;
  }
  Object* dust = nullptr;
  Object* spark = nullptr;
};

struct VictimCase {
  const char* kind;
  bool hurt;
};
class ObstacleVictims : public Obstacle, public ::testing::WithParamInterface<VictimCase> {};

// Everything else about the vehicle classes is switched off: only the obstacle acts. A recorder on
// the obstacle counts the contact steps the physics delivers.
TEST_P(ObstacleVictims, ItHurtsPlayerVehiclesAndPursuitCarsAtEveryStep) {
  const std::string kind = GetParam().kind;
  // Points at the health the row is about: the player's by default, the victim's once one is
  // added, and null for the coin, which has no health.
  float* health = &car->health;
  // At 0.5 a step, 100 is far more than ten frames can use up, so no victim dies and ends the
  // contact early.
  car->health = car->healthMax = 100;
  if (kind == "player") {
    player->setPosition({30, 0, 0});
  } else {
    Object& v = app->createObject("Victim");
    v.setPosition({30, 0, 0});
    v.addComponent<BoxCollider>().size = {1, 1, 1};
    // The vehicle classes are set up by one generic lambda, which relies on each having health and
    // healthMax.
    auto add = [&]<class C>(C& c) {
      c.setEnabled(false);
      c.health = c.healthMax = 100;
      health = &c.health;
    };
    if (kind == "car") add(v.addComponent<vehicles::RuvoCarEnemy>());
    if (kind == "helicopter") add(v.addComponent<vehicles::RuvoCarHellicopter>());
    if (kind == "missile") add(v.addComponent<vehicles::RuvoCarmissile1>());
    if (kind == "item") {
      v.addComponent<world::RuvoItem>().setEnabled(false);
      health = nullptr;
    }
  }
  RuvoObstacle& r = rock({30, 0, 0}, 0.5f);
  // On the same object as the obstacle, so it is told of the same contact steps.
  r.object().addComponent<Recorder>();
  app->runFrames(10);
  const auto steps = static_cast<float>(app->shared<CallLog>().count("r:stay"));
  // The steps are counted and not assumed, since a frame may hold more than one physics step. With
  // exactly 10 steps, a hurt victim would end at 100 - 0.5 x 10 = 95 with 10 Dust copies.
  ASSERT_GE(steps, 10);
  // A victim that is not hurt must bring no effect either; for the coin this is the only check.
  EXPECT_EQ(copiesOf("Dust"), static_cast<std::size_t>(health && GetParam().hurt ? steps : 0)) << kind;
  if (health) {
    EXPECT_FLOAT_EQ(*health, 100 - (GetParam().hurt ? 0.5f * steps : 0)) << kind;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ObstacleVictims,
                         ::testing::Values(VictimCase{"player", true}, VictimCase{"car", true},
                                           VictimCase{"helicopter", false}, VictimCase{"missile", false},
                                           VictimCase{"item", false}),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST_F(Obstacle, APlayerWithThreeHealthShowsItsHitEffectOnlyWhileOneMoreHitLeavesSomething) {
  car->health = car->healthMax = 3;
  // Spark belongs to the vehicle and Dust to the rock, so the copies tell whose effect was shown.
  car->hitEffect = spark->ref();
  RuvoObstacle& r = rock({0, 0, 60});  // out of reach: the test makes the steps
  // One contact step at a time: the obstacle's stay handler, as the physics calls it.
  Collider& playerBox = *player->getComponent<Collider>();
  app->frame();
  // The first hit takes 3 to 2, and another would leave 1, so the vehicle shows its effect. The
  // second takes 2 to 1, and another would leave 0, so it does not.
  r.onTriggerStay(playerBox);
  EXPECT_FLOAT_EQ(car->health, 2);
  EXPECT_EQ(copiesOf("Spark"), 1u);
  EXPECT_EQ(copiesOf("Dust"), 1u);
  r.onTriggerStay(playerBox);
  EXPECT_FLOAT_EQ(car->health, 1);
  EXPECT_EQ(copiesOf("Spark"), 1u) << "1 − 1 leaves nothing";
  EXPECT_EQ(copiesOf("Dust"), 2u) << "the obstacle's own effect comes at every step";
}

TEST_F(Obstacle, RemoveOnHitTakesExactlyOneStepAndGoesAtTheEndOfTheFrame) {
  car->health = car->healthMax = 10;
  Object& other = app->createObject("Cop");
  other.addComponent<BoxCollider>().size = {1, 1, 1};
  auto& cop = other.addComponent<vehicles::RuvoCarEnemy>();
  cop.setEnabled(false);
  cop.health = cop.healthMax = 10;
  other.setPosition({0, 0, -60});
  RuvoObstacle& r = rock({0, 0, 60});  // out of reach: the test makes the steps
  r.removeOnHit = true;
  const ObjectRef ref = r.object().ref();
  app->frame();
  Collider& playerBox = *player->getComponent<Collider>();
  r.onTriggerStay(playerBox);
  r.onTriggerStay(playerBox);
  // The cop has not been hit before, yet it is spared too: the obstacle itself is spent after one
  // step, whichever victim comes next.
  r.onTriggerStay(*other.getComponent<Collider>());
  EXPECT_FLOAT_EQ(car->health, 9);
  EXPECT_FLOAT_EQ(cop.health, 10);
  EXPECT_EQ(copiesOf("Dust"), 1u);
  // Still there after the hit, so further contacts can arrive in the same frame; they have to be
  // ignored by the handler.
  EXPECT_TRUE(ref);
  app->frame();
  EXPECT_FALSE(ref);
}

TEST_F(Obstacle, ThroughThePhysicsAPursuitCarParkedOnItIsWornDownAndExplodes) {
  Object& other = app->createObject("Cop");
  other.setPosition({50, 0, 0});
  other.addComponent<BoxCollider>().size = {1, 1, 1};
  auto& cop = other.addComponent<vehicles::RuvoCarEnemy>();
  // The car stays switched on here, because it has to notice its own lost health and explode. Zero
  // speed and no avoidance keep it on the rock.
  cop.speed = 0;
  cop.avoidObstacles = false;
  cop.health = 3;
  const ObjectRef ref = other.ref();
  rock({50, 0, 0});
  // Three steps of 1 damage use up the health of 3; half a second is 15 frames, which leaves time
  // for the removal as well.
  seconds(0.5f);
  EXPECT_FALSE(ref);
}

TEST_F(Obstacle, WithoutAPlayerVehicleContactsStillHurt) {
  gc->playerObject.reset();
  Object& other = app->createObject("Cop");
  other.setPosition({20, 0, 0});
  other.addComponent<BoxCollider>().size = {1, 1, 1};
  auto& cop = other.addComponent<vehicles::RuvoCarEnemy>();
  cop.setEnabled(false);
  cop.health = cop.healthMax = 10;
  rock({20, 0, 0});
  app->runFrames(3);
  // Only a loss is checked, because the number of contact steps in three frames is not fixed here.
  EXPECT_LT(cop.health, 10);
}

TEST_F(Obstacle, ItTurnsRandomlyUnlessItsRangeIsZero) {
  RuvoObstacle& still = rock({0, 0, 20});
  RuvoObstacle& turned = rock({0, 0, 30});
  turned.randomRotation = 360;
  app->frame();
  EXPECT_NEAR(still.object().eulerAngles().y, 0, 1e-3);
  // Yaw wraps at 360, so the smaller of y and 360 - y is the turn away from zero: 350 counts as
  // 10, and a value just under 360 does not pass as a large turn.
  EXPECT_GT(std::min(turned.object().eulerAngles().y, 360 - turned.object().eulerAngles().y), 1e-3);
}

TEST_F(Obstacle, ResetColorBlackensTheEmission) {
  RuvoObstacle& r = rock({0, 0, 20});
  // The renderer sits on a child of the rock and the rock has none of its own, so the reset has to
  // reach down to children.
  Object& mesh = app->createObject("Mesh", &r.object());
  auto& renderer = mesh.addComponent<MeshRenderer>();
  renderer.material().emission = {1, 0.5f, 0, 1};
  r.ResetColor();
  // The three colour parts go to 0 while alpha stays at 1.
  EXPECT_EQ(renderer.material().emission, Colour(0, 0, 0, 1));
}

}  // namespace
}  // namespace sk::test
