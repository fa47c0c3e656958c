// The pursuit car on the pursuers' fixture, with cars built in code. Fixed frame time 1/30 s.
#include "vehicles/ruvo_car_enemy.h"

#include <gtest/gtest.h>

#include <string>

#include "common/pursuer_rig.h"
#include "common/row_name.h"

namespace sk::test {
namespace {

using vehicles::RuvoCar;
using vehicles::RuvoCarEnemy;

// Adds a pursuit car to the shared pursuers' fixture, which supplies the player, controller and
// meter. The tests set fields on the new car before its first frame where set-up has to see them,
// and then drive it by touches, damage or elapsed time.
class PursuitCar : public PursuerRig {
 protected:
  RuvoCarEnemy& cop(Vec3 at = {0, 0, 0}, const std::string& tag = "Enemy") {
    return make<RuvoCarEnemy>("Cop", at, tag);
  }
};

// --- contacts and damage ---------------------------------------------------------------------------

TEST_F(PursuitCar, TwoCarsThatRamEachOtherBothLoseHealthAndShowTheirFirstDamageStage) {
  RuvoCarEnemy& a = cop({0, 0, 0});
  RuvoCarEnemy& b = cop({0, 0, 0.5f});
  // Feelers off and speed 0 leave the overlap of the two boxes, placed half a unit apart, as the
  // sole cause of the contact.
  a.avoidObstacles = b.avoidObstacles = false;
  a.speed = b.speed = 0;
  app->runFrames(2);
  for (RuvoCarEnemy* c : {&a, &b}) {
    EXPECT_FLOAT_EQ(c->health, 9);
    EXPECT_EQ(c->count, 1);
    EXPECT_TRUE(c->Particle[1]->activeSelf());
    EXPECT_FALSE(c->Particle[2]->activeSelf());
    // The hurt window lasts about 2 seconds; two frames take at most 0.07 from it.
    EXPECT_GT(c->hurtDelayCount, 1.9f);
  }
  seconds(1);  // still touching, but the contact began only once
  EXPECT_FLOAT_EQ(a.health, 9);
}

// The car is hit until it dies; the expected count covers the sparks shown on the way.
struct HitCase {
  float health;
  int damage;
  int effectsBeforeDeath;  // hit effects over the hits that leave the car alive
};
class PursuitCarHits : public PursuitCar, public ::testing::WithParamInterface<HitCase> {};

TEST_P(PursuitCarHits, TheHitEffectNeedsHealthForOneMoreHit) {
  const HitCase& c = GetParam();
  RuvoCarEnemy& car = cop();
  car.health = c.health;
  car.damage = c.damage;
  app->frame();
  int hits = 0;
  // The limit of 100 ends the loop if hits stop doing damage. Reading the car after its death
  // works because the object is removed only in a later frame.
  while (!car.dead() && hits < 100) {
    // Closing the hurt window by hand lets each touch do damage without waiting 2 seconds.
    car.hurtDelayCount = 0;
    touch(car, hits % 2 ? "Player" : "Enemy1");
    ++hits;
  }
  EXPECT_EQ(static_cast<int>(copiesOf("Spark")), c.effectsBeforeDeath);
  EXPECT_EQ(copiesOf("Boom"), 1u);
  // The first hit shows stage 1 and the second replaces it with stage 2. With health 1 the first
  // hit kills, so stage 1 is still the one showing.
  EXPECT_EQ(car.Particle[2]->activeSelf(), hits >= 2);
  EXPECT_EQ(car.Particle[1]->activeSelf(), hits == 1);
}

// A spark needs more health left than one hit takes. From 10 with damage 1 the hits leave 9 down
// to 1, and 9 to 2 give 8 sparks. With damage 3 they leave 7, 4 and 1, which gives 2. With damage
// 5 the 5 left is not more than 5, so there is none.
INSTANTIATE_TEST_SUITE_P(Table, PursuitCarHits,
                         ::testing::Values(HitCase{10, 1, 8}, HitCase{4, 1, 2}, HitCase{1, 1, 0},
                                           HitCase{10, 3, 2}, HitCase{10, 5, 0}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the numbers are joined to words without spaces or signs.
                           return "Health" + std::to_string(static_cast<int>(info.param.health)) + "Damage" +
                                  std::to_string(info.param.damage);
                         });

TEST_F(PursuitCar, ASecondContactInTheHurtWindowOnlyChangesTheSpeedZone) {
  RuvoCarEnemy& car = cop();
  app->frame();
  touch(car, "Enemy");
  EXPECT_FLOAT_EQ(car.health, 9);
  // 1.9 seconds is still inside the hurt window; the further 0.2 below takes it past the end, and
  // the next touch counts again.
  seconds(1.9f);
  touch(car, "Player");
  touch(car, "123");
  EXPECT_FLOAT_EQ(car.health, 9);
  EXPECT_FLOAT_EQ(car.speed, 16.5f);
  seconds(0.2f);
  touch(car, "Enemy");
  EXPECT_FLOAT_EQ(car.health, 8);
}

TEST_F(PursuitCar, OtherTagsDoNotDamage) {
  RuvoCarEnemy& car = cop();
  app->frame();
  for (const char* tag : {"Enemy2", "Enemy3", "Enemy4", "Enemy5", "Enemy6", "Enemy7", "Untagged", "testing"})
    touch(car, tag);
  // Checking once after the whole row is enough, since any damaging tag would leave both values
  // changed.
  EXPECT_FLOAT_EQ(car.health, 10);
  EXPECT_EQ(car.count, 0);
}

TEST_F(PursuitCar, TheSpeedZoneGivesSixteenAndAHalfThenSeventeen) {
  RuvoCarEnemy& car = cop();
  app->frame();
  touch(car, "123");
  EXPECT_FLOAT_EQ(car.speed, 16.5f);
  // The zone's speed lasts 3 seconds, so the checks sit at 2.9 and 3.1. The car then keeps 17 and
  // does not go back to the speed it had before the zone.
  seconds(2.9f);
  EXPECT_FLOAT_EQ(car.speed, 16.5f);
  seconds(0.2f);
  EXPECT_FLOAT_EQ(car.speed, 17);
  seconds(5);
  EXPECT_FLOAT_EQ(car.speed, 17);
}

// --- death, bonus and counting ---------------------------------------------------------------------

TEST_F(PursuitCar, AComboKillRaisesTheMultiplierPaysTheBonusAndRestartsTheClockOnRemoval) {
  set("Challenge", 10);
  // The clock is started by hand so that the test can see the kill stop it and the car's removal
  // start it again.
  gc->invokeRepeating("ScorePerSecond", 1, 1);
  meter->PowerActive = true;
  RuvoCarEnemy& car = cop();
  // The weak reference is taken while the car lives; after its removal this can still be tested,
  // whereas the plain reference must not be used.
  ObjectRef carRef = car.object().ref();
  app->frame();
  const int before = gc->score;
  car.ChangeHealth(-10);
  EXPECT_EQ(gc->EnemyCount, 2);
  EXPECT_FALSE(gc->isInvoking("ScorePerSecond"));  // stopped while the bonus plays
  EXPECT_TRUE(comboAnimation->isPlaying());
  EXPECT_EQ(gc->score, before + 1);  // the bonus pays its first point at once
  app->frame();
  EXPECT_FALSE(carRef);
  EXPECT_TRUE(gc->isInvoking("ScorePerSecond"));
  EXPECT_EQ(copiesOf("Boom"), 1u);
  seconds(0.7f);
  const int afterBonus = gc->score;
  EXPECT_GE(afterBonus, before + 6);
  seconds(10);
  // Ten points in ten seconds mean a single clock; a second one running beside it would give
  // twenty.
  EXPECT_EQ(gc->score - afterBonus, 10);
  EXPECT_EQ(get("DestroyTotalCops"), 1);
}

TEST_F(PursuitCar, KillsInOneFrameRestartTheClockOnceAndADespawnDoesNotRestartIt) {
  gc->invokeRepeating("ScorePerSecond", 1, 1);
  meter->PowerActive = true;
  RuvoCarEnemy& a = cop({-20, 0, 0});
  RuvoCarEnemy& b = cop({20, 0, 0});
  RuvoCarEnemy& idle = cop({0, 0, -20});
  app->frame();
  // Both cars die before the next frame, so both removals fall into the same one and each could
  // restart the clock.
  a.ChangeHealth(-10);
  b.ChangeHealth(-10);
  EXPECT_EQ(gc->EnemyCount, 3);
  seconds(1);
  const int afterBonus = gc->score;
  // Each bonus pays 6 points, so two give 12.
  EXPECT_EQ(afterBonus, 12 + 1);  // two bonuses and the first tick of the restarted clock
  idle.object().destroy();        // removed far away, not killed
  seconds(10);
  EXPECT_EQ(gc->score - afterBonus, 10) << "one tick per second";
}

TEST_F(PursuitCar, AKillAfterGameOverExplodesWithoutBonusOrCounting) {
  set("Challenge", 10);
  meter->PowerActive = true;
  RuvoCarEnemy& car = cop();
  app->frame();
  player->destroy();
  // The player is gone from the controller's reference only once this frame has run.
  app->frame();
  ASSERT_FALSE(gc->playerObject);
  car.ChangeHealth(-10);
  EXPECT_EQ(gc->EnemyCount, 1);
  EXPECT_EQ(gc->score, 0);
  EXPECT_EQ(get("DestroyTotalCops"), 0);
  EXPECT_EQ(copiesOf("Boom"), 1u);
  app->frame();
  // No clock was started in this test, and the removal of the car must not start one.
  EXPECT_FALSE(gc->isInvoking("ScorePerSecond"));
}

TEST_F(PursuitCar, AKillWithoutComboStillCountsAndLeavesTheClockAlone) {
  set("Challenge", 12);
  gc->invokeRepeating("ScorePerSecond", 1, 1);
  RuvoCarEnemy& car = cop();
  app->frame();
  car.ChangeHealth(-10);
  EXPECT_EQ(get("DestroyTotalCops"), 1);
  // PowerActive was not set, so the multiplier stays at its starting value of 1 although the kill
  // is counted.
  EXPECT_EQ(gc->EnemyCount, 1);
  EXPECT_TRUE(gc->isInvoking("ScorePerSecond"));
  EXPECT_FALSE(comboAnimation->isPlaying());
}

TEST_F(PursuitCar, DestroyedInsideTheTestingVolumeItClearsTheMetersProximity) {
  // The meter is put into its near state by hand, so that the checks at the end can see it
  // cleared.
  meter->ok = true;
  nearImage->setEnabled(true);
  set("Dest", 5);
  RuvoCarEnemy& car = cop();
  Object& zone = app->createObject("Zone");
  zone.setTag("testing");
  zone.addComponent<BoxCollider>().size = {20, 20, 20};
  // A standing car stays inside the volume while the frames below register the contact.
  car.speed = 0;
  app->runFrames(2);
  ASSERT_TRUE(car.checkdestroy);
  car.ChangeHealth(-10);
  app->frame();
  EXPECT_FALSE(meter->ok);
  EXPECT_FALSE(nearImage->enabled());
  EXPECT_EQ(get("Dest"), 0);
}

// --- steering --------------------------------------------------------------------------------------

struct SteerCase {
  // The input is what steering() returns: 1 for right, -1 for left, 0 for straight on.
  const char* name;
  Vec3 playerAt;  // the car stands at the origin facing +z
  bool feelers;
  float input;
};
class PursuitCarSteering : public PursuitCar, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(PursuitCarSteering, FeelersFirstThenTheChase) {
  const SteerCase& c = GetParam();
  player->setPosition(c.playerAt);
  RuvoCarEnemy& car = cop();
  car.avoidObstacles = c.feelers;
  app->frame();  // set-up: the chase target is the player vehicle
  // The target is written again after the set-up frame, and steering() is asked directly, so the
  // answer rests on this position and no turn is carried out.
  car.targetPosition = c.playerAt;
  EXPECT_EQ(car.steering(), c.input) << c.name;
}

// At (1.5, 1) the player is about 1.8 units away, within the 2 at which the chase stops turning.
// In the two feeler cases the car turns away from the player although the chase alone would turn
// toward it.
INSTANTIATE_TEST_SUITE_P(Table, PursuitCarSteering,
                         ::testing::Values(SteerCase{"RightAhead", {10, 0, 10}, false, 1},
                                           SteerCase{"LeftAhead", {-10, 0, 10}, false, -1},
                                           SteerCase{"StraightAhead", {0, 0, 10}, false, 0},
                                           SteerCase{"RightWithinTwoUnits", {1.5f, 0, 1}, false, 0},
                                           SteerCase{"RightFeelerSeesThePlayer", {1, 0, 2.5f}, true, -1},
                                           SteerCase{"LeftFeelerSeesThePlayer", {-1, 0, 2.5f}, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PursuitCar, CloseToThePlayerItDrivesStraightAndItsBodyRelaxes) {
  player->setPosition({1.2f, 0, 1.2f});
  RuvoCarEnemy& car = cop();
  car.avoidObstacles = false;
  // At speed 0 the car stays about 1.7 units from the player, inside the distance at which it
  // stops chasing.
  car.speed = 0;
  Object* base = car.object().findChild("Base");
  base->setLocalEulerAngles({0, 40, 0});
  app->runFrames(10);
  EXPECT_NEAR(car.object().eulerAngles().y, 0, 1e-3);
  EXPECT_LT(base->localEulerAngles().y, 40);
}

TEST_F(PursuitCar, ItChasesThePlayerAndTurnsTowardIt) {
  player->setPosition({30, 0, 0});
  RuvoCarEnemy& car = cop();
  car.avoidObstacles = false;
  seconds(0.2f);
  const float yaw = car.object().eulerAngles().y;
  // 0.2 seconds at 200 degrees per second allow 40 degrees at the most, so 20 leaves room for
  // set-up frames without turning.
  EXPECT_GT(yaw, 20);  // turning right at up to 200 degrees per second
  EXPECT_GT(car.object().position().z, 0);
}

TEST_F(PursuitCar, WithoutAPlayerVehicleItKeepsDrivingStraight) {
  RuvoCarEnemy& car = cop();
  car.avoidObstacles = false;
  app->frame();
  // A target far to the right is left in place on purpose: once the player reference is empty the
  // car must not steer by it.
  car.targetPosition = {50, 0, 0};
  gc->playerObject.reset();
  seconds(1);
  EXPECT_NEAR(car.object().eulerAngles().y, 0, 1e-3);
  // One second at speed 10, plus the one frame that ran before it.
  EXPECT_NEAR(car.object().position().z, 10 + 10 * kFrame, 0.05f);
}

TEST_F(PursuitCar, NothingMovesWhileTheRunIsNotStarted) {
  RuvoCarEnemy& car = cop();
  gc->gameStarted = false;
  seconds(1);
  EXPECT_EQ(car.object().position(), Vec3(0, 0, 0));
}

TEST_F(PursuitCar, SetUpTakesTheChaseTargetAndFillsTheHealthBar) {
  Object& o = app->createObject("Cop");
  o.setTag("Enemy");
  Object& bar = app->createObject("HealthBar", &o);
  Object& empty = app->createObject("Empty", &bar);
  Object& full = app->createObject("Full", &empty);
  Image& img = full.addComponent<Image>();
  // Starting nearly empty makes it visible that set-up fills the bar.
  img.setFillAmount(0.1f);
  auto& car = o.addComponent<RuvoCarEnemy>();
  // Health has to be set before the first frame, because set-up takes healthMax from it.
  car.health = 4;
  app->frame();
  EXPECT_EQ(app->shared<vehicles::RuvoCarEnemyShared>().targetPlayer.get(), player);
  EXPECT_EQ(car.healthBar.get(), &bar);
  EXPECT_FLOAT_EQ(car.healthMax, 4);
  EXPECT_FLOAT_EQ(img.fillAmount(), 1);
  car.ChangeHealth(-1);
  // 3 of 4 left is 0.75. The heal below would reach 8 but stops at healthMax, which is 4.
  EXPECT_FLOAT_EQ(img.fillAmount(), 0.75f);
  car.ChangeHealth(+5);
  EXPECT_FLOAT_EQ(car.health, 4);
}

}  // namespace
}  // namespace sk::test
