// The police helicopter on a small fixture: launch at 5 s of game time, the fall at 13 s and removal at
// 14 s without any score, its kill bonus during a combo, the "testing" clean-up. Its single death and
// its ladder counting stand beside the other pursuers' in pursuer_base_test.cpp.
#include "vehicles/ruvo_car_hellicopter.h"

#include <gtest/gtest.h>

#include "common/pursuer_rig.h"
#include "common/row_name.h"

namespace sk::test {
namespace {

using vehicles::RuvoCarHellicopter;

class Hellicopter : public PursuerRig {
 protected:
  // Call this once per test: every call creates another template called "missile 1" and points
  // `missile` at the newest. The body starts kinematic and without gravity, so physics doesn't
  // pull the helicopter down before the fall begins.
  RuvoCarHellicopter& heli(Vec3 at = {10, 0, 0}) {
    RuvoCarHellicopter& h = make<RuvoCarHellicopter>("Hellicopter", at);
    auto& body = h.object().addComponent<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    missile = &app->createTemplate("missile 1");
    h.Missile = missile->ref();
    return h;
  }
  // Gives null when nothing was launched, so callers assert the number of copies before they
  // dereference it.
  Object* launched() const {
    const std::vector<Object*> copies = findCopies(*app, "missile 1");
    return copies.empty() ? nullptr : copies.front();
  }
  Object* missile = nullptr;
};

TEST_F(Hellicopter, LeftAloneItLaunchesOneMissileAtFiveSecondsFallsAtThirteenAndIsGoneAtFourteen) {
  meter->PowerActive = true;  // even during a combo, the fall is no kill
  set("Challenge", 10);
  // The ground object's centre is put at −5 so that a missile placed at that centre would fail the
  // height check of 0 below.
  gc->groundObject->setPosition({0, -5, 0});
  RuvoCarHellicopter& h = heli();
  h.avoidObstacles = false;
  // The handle is taken while the helicopter lives. After 14 s `h` refers to a removed component,
  // so from then on only `ref` may be asked.
  const ObjectRef ref = h.object().ref();
  app->frame();  // set-up
  const float t0 = app->time();

  // Checks at 4.9 s and at 5 s pin the launch to a window of a tenth of a second; the fall is
  // pinned the same way at 12.9 s and 13 s.
  until(t0, 4.9f);
  EXPECT_EQ(copiesOf("missile 1"), 0u);
  until(t0, 5);
  ASSERT_EQ(copiesOf("missile 1"), 1u);
  EXPECT_EQ(copiesOf("Boom"), 1u) << "the launch flash";
  const Object& m = *launched();
  EXPECT_NEAR(m.position().x, h.object().position().x, 0.5f);
  EXPECT_NEAR(m.position().z, h.object().position().z, 0.5f);
  EXPECT_FLOAT_EQ(m.position().y, 0) << "straight below, on the ground plane, not at the ground object";
  EXPECT_NEAR(glm::dot(m.forward(), h.object().forward()), 1, 1e-3) << "with the helicopter's heading";

  until(t0, 12.9f);
  EXPECT_EQ(copiesOf("missile 1"), 1u) << "one missile only";
  const float height = h.object().position().y;
  EXPECT_FALSE(h.falling());
  until(t0, 13);
  EXPECT_TRUE(h.falling());
  until(t0, 13.5f);
  // Half a second of free fall is 0.5 × 9.81 × 0.5², about 1.23 units. The tolerance of 0.15
  // absorbs the error of stepping frame by frame.
  EXPECT_NEAR(h.object().position().y, height - 0.5f * 9.81f * 0.25f, 0.15f) << "under gravity";
  until(t0, 13.95f);
  EXPECT_TRUE(ref);
  until(t0, 14);
  app->frame();
  EXPECT_FALSE(ref);
  // The count stands at 1 before any kill, so 1 here means the removal wasn't counted; a combo
  // kill would make it 2.
  EXPECT_EQ(gc->EnemyCount, 1);
  EXPECT_EQ(gc->score, 0);
  EXPECT_EQ(get("DestroyTotalCops"), 0);
  // The one "Boom" is still the launch flash from 5 s; an explosion at the end of the fall would
  // make it two.
  EXPECT_EQ(copiesOf("Boom"), 1u) << "the fall ends without an explosion";
}

// The missile starts on the ground plane (height 0) below the helicopter, at any flying height and
// wherever the ground object's centre lies (the game scene's sits at −5).
struct LaunchCase {
  const char* name;
  float height;
  float groundCentre;
};
class HellicopterLaunch : public Hellicopter, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(HellicopterLaunch, TheMissileStartsOnTheGroundPlaneStraightBelow) {
  gc->groundObject->setPosition({0, GetParam().groundCentre, 0});
  RuvoCarHellicopter& h = heli({4, GetParam().height, -35});
  h.avoidObstacles = false;
  app->frame();
  const float t0 = app->time();
  // Position and height are read in the launch frame itself, before the missile or the helicopter
  // can move far from the launch point.
  until(t0, 5);
  ASSERT_EQ(copiesOf("missile 1"), 1u);
  const Vec3 at = launched()->position();
  EXPECT_FLOAT_EQ(at.y, 0);
  EXPECT_NEAR(at.x, h.object().position().x, 0.5f);
  EXPECT_NEAR(at.z, h.object().position().z, 0.5f);
}

// The first three rows vary only the flying height. "Middle" and "GroundAtZero" both fly at 8 and
// differ only in the ground centre, so a failure in one of them points to that input.
INSTANTIATE_TEST_SUITE_P(Table, HellicopterLaunch,
                         ::testing::Values(LaunchCase{"Low", 3, -5}, LaunchCase{"Middle", 8, -5},
                                           LaunchCase{"High", 20, -5}, LaunchCase{"GroundAtZero", 8, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hellicopter, AComboKillAddsFivePointsAtOnceAndLeavesTheScoreClockRunning) {
  // The clock is started by hand, one point a second, so that the test can tell whether the kill
  // stops or doubles it.
  gc->invokeRepeating("ScorePerSecond", 1, 1);
  meter->PowerActive = true;
  RuvoCarHellicopter& h = heli();
  const ObjectRef ref = h.object().ref();
  app->frame();
  h.ChangeHealth(-10);
  EXPECT_EQ(gc->EnemyCount, 2);
  EXPECT_EQ(gc->score, 5);
  EXPECT_TRUE(comboAnimation->isPlaying());
  EXPECT_TRUE(gc->isInvoking("ScorePerSecond"));
  EXPECT_EQ(copiesOf("Boom"), 1u);
  app->frame();
  EXPECT_FALSE(ref);
  // Ten seconds also run past the five-second launch time, so the missile check at the end means
  // something. A second clock repetition would bring the score to about 25 instead of 15.
  seconds(10);
  EXPECT_EQ(gc->score, 5 + 10) << "no kill bonus, no extra clock";
  EXPECT_EQ(bonusSteps(), 0u);
  EXPECT_EQ(copiesOf("missile 1"), 0u) << "a killed helicopter launches nothing";
}

TEST_F(Hellicopter, AKillWithoutAPlayerVehicleJustExplodes) {
  meter->PowerActive = true;
  set("Challenge", 10);
  RuvoCarHellicopter& h = heli();
  app->frame();
  // The player goes after the helicopter's set-up, and a frame runs so that the removal has taken
  // effect before the kill. Although a combo is active, the kill then counts nothing and only the
  // explosion remains.
  player->destroy();
  app->frame();
  h.ChangeHealth(-10);
  EXPECT_EQ(gc->EnemyCount, 1);
  EXPECT_EQ(gc->score, 0);
  EXPECT_EQ(get("DestroyTotalCops"), 0);
  EXPECT_EQ(copiesOf("Boom"), 1u);
}

TEST_F(Hellicopter, DestroyedInsideTheTestingVolumeItClearsTheMetersProximity) {
  // The meter flag and "Dest" start at values other than the cleared ones, so the final checks
  // can't pass by default.
  meter->ok = true;
  set("Dest", 5);
  RuvoCarHellicopter& h = heli();
  // Standing still keeps it inside the zone, which is centred on it, until the contact has been
  // noticed.
  h.speed = 0;
  Object& zone = app->createObject("Zone");
  zone.setTag("testing");
  zone.setPosition(h.object().position());
  zone.addComponent<BoxCollider>().size = {20, 20, 20};
  app->runFrames(2);
  // Without this flag the clean-up checks after `Die` would prove nothing, so the test stops here
  // if the zone wasn't noticed.
  ASSERT_TRUE(h.checkdestroy);
  h.Die();
  app->frame();
  EXPECT_FALSE(meter->ok);
  EXPECT_FALSE(nearImage->enabled());
  EXPECT_EQ(get("Dest"), 0);
}

TEST_F(Hellicopter, ItChasesLikeAPursuitCarButNotWithinTwoUnits) {
  RuvoCarHellicopter& h = heli({0, 0, 0});
  h.avoidObstacles = false;
  app->frame();
  // No frame runs between these steps, so `targetPosition` is set by hand and `steering` is asked
  // directly. With the target far to the right it answers 1, a right turn.
  h.targetPosition = player->position() + Vec3(40, 0, 0);
  player->setPosition({40, 0, 20});
  EXPECT_EQ(h.steering(), 1);
  // This is about 1.8 units from the starting point (√(1.5² + 1²)), just inside the limit of two,
  // so the answer is 0 even though the player stands off to the side.
  player->setPosition({1.5f, 0, 1});
  h.targetPosition = player->position();
  EXPECT_EQ(h.steering(), 0);
}

struct ContactCase {
  const char* tag;
  float health;  // after the contact
};
class HellicopterContacts : public Hellicopter, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(HellicopterContacts, OnlyRamsByCarsThePlayerAndMissilesHurt) {
  RuvoCarHellicopter& h = heli();
  app->frame();
  touch(h, GetParam().tag);
  EXPECT_FLOAT_EQ(h.health, GetParam().health) << GetParam().tag;
}

// Health starts at 10, so 9 means that one contact cost one point and 10 that the tag was ignored.
INSTANTIATE_TEST_SUITE_P(Table, HellicopterContacts,
                         ::testing::Values(ContactCase{"Enemy", 9}, ContactCase{"Player", 9},
                                           ContactCase{"Enemy1", 9}, ContactCase{"Enemy2", 10},
                                           ContactCase{"Enemy3", 10}, ContactCase{"Enemy7", 10},
                                           ContactCase{"123", 10}, ContactCase{"Untagged", 10}),
                         [](const auto& info) { return std::string(info.param.tag); });

}  // namespace
}  // namespace sk::test
