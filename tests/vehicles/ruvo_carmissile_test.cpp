// The homing missiles on a small fixture: homing from any distance, contacts and the latch, the kill
// bonus during a combo, the self-removal of RuvoCarmissile1 (and of a "(missile 1(Clone)"), the score
// clock repetition every removal adds, and the spawner's release request.
#include "vehicles/ruvo_carmissile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/pursuer_rig.h"
#include "common/row_name.h"

namespace sk::test {
namespace {

using vehicles::HomingMissile;
using vehicles::RuvoCarmissile;
using vehicles::RuvoCarmissile1;

class Missile : public PursuerRig {
 protected:
  // Builds either missile class with the tag "Enemy3" and obstacle avoidance off, so that only the
  // target steers it. The object's name matters: `RuvoCarmissile` has a time limit only under
  // `kTimedName`.
  template <class M>
  M& missile(Vec3 at = {0, 0, 0}, const std::string& name = "missile(Clone)") {
    M& m = make<M>(name, at, "Enemy3");
    m.avoidObstacles = false;
    return m;
  }
  // Ticks of the score clock over `s` seconds, with nothing else paying.
  int ticksOver(float s) {
    // Each running repetition of the clock pays one point a second, so the result divided by `s`
    // is the number of repetitions. Taking a difference leaves out points paid earlier.
    const int before = gc->score;
    seconds(s);
    return gc->score - before;
  }
  // Maps the yaw from 0 … 360 to −180 … 180, so a small left turn reads as −6 rather than 354 and
  // can be compared by sign.
  static float signedYaw(const Object& o) {
    float y = o.eulerAngles().y;
    return y > 180 ? y - 360 : y;
  }
};

TEST_F(Missile, ATimedMissileThatTouchesNothingGoesAfterEightSecondsAndAddsAClockAndAReleaseRequest) {
  RuvoCarmissile1& m = missile<RuvoCarmissile1>();
  // A standing missile can't run into the player, so only its timer can end it.
  m.speed = 0;
  const ObjectRef ref = m.object().ref();
  app->frame();
  const float t0 = app->time();
  until(t0, 7.95f);
  EXPECT_TRUE(ref);
  EXPECT_FALSE(spawner->checkdestroy1);
  until(t0, 8);
  app->frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(copiesOf("Boom"), 1u);
  EXPECT_TRUE(spawner->checkdestroy1);
  EXPECT_EQ(gc->EnemyCount, 1) << "not a kill";
  app->frame();
  // No clock ran before, so three points in three seconds mean exactly one repetition, begun by
  // the removal.
  EXPECT_EQ(ticksOver(3), 3) << "the removal started one repetition of the clock";
}

TEST_F(Missile, AnUntimedMissileLivesOnAndItsRemovalStillAddsAClock) {
  RuvoCarmissile& m = missile<RuvoCarmissile>();
  m.speed = 0;
  const ObjectRef ref = m.object().ref();
  // Well past the eight seconds after which the timed class would have gone.
  seconds(20);
  EXPECT_TRUE(ref);
  m.object().destroy();  // as a despawn rule would
  app->runFrames(2);
  // Only the timed class asks the spawner for a release; the removal of this one adds the clock
  // and nothing else.
  EXPECT_FALSE(spawner->checkdestroy1);
  EXPECT_EQ(ticksOver(2), 2);
}

// The name the untimed class once meant to time-limit: its copies go after 8 s too.
TEST_F(Missile, AnUntimedMissileNamedAsTheTimedCopyGoesAfterEightSecondsWithoutARelease) {
  RuvoCarmissile& named = missile<RuvoCarmissile>({0, 0, 0}, std::string(RuvoCarmissile::kTimedName));
  // This name resembles the timed one but isn't equal to it, so the copy must live on. That shows
  // the limit hangs on the exact name.
  RuvoCarmissile& other = missile<RuvoCarmissile>({5, 0, 0}, "missile 1(Clone)");
  named.speed = other.speed = 0;
  const ObjectRef a = named.object().ref(), b = other.object().ref();
  seconds(8.2f);
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
  EXPECT_EQ(copiesOf("Boom"), 1u);
  EXPECT_FALSE(spawner->checkdestroy1);
}

struct KillCase {
  const char* name;
  bool combo;
  bool timed;  // RuvoCarmissile1 or RuvoCarmissile
};
class MissileKills : public Missile, public ::testing::WithParamInterface<KillCase> {};

TEST_P(MissileKills, AKillPaysTheBonusOnlyDuringACombo_ItsRemovalAlwaysRestartsTheClock) {
  const KillCase& c = GetParam();
  set("Challenge", 10);
  // A clock already runs in every case, so the removal can be seen either to replace it or to add
  // to it.
  gc->invokeRepeating("ScorePerSecond", 1, 1);
  meter->PowerActive = c.combo;
  // The casts give both branches the common base type, which the conditional operator needs; the
  // test then works through `HomingMissile` alone.
  HomingMissile& m = c.timed ? static_cast<HomingMissile&>(missile<RuvoCarmissile1>())
                             : static_cast<HomingMissile&>(missile<RuvoCarmissile>());
  m.speed = 0;
  const ObjectRef ref = m.object().ref();
  app->frame();
  // Death and removal are separate: the missile is dead at once, but its object stays for up to
  // 0.8 s, and the clock restarts only with the removal.
  m.ChangeHealth(-10);
  EXPECT_TRUE(m.dead());
  EXPECT_EQ(gc->EnemyCount, c.combo ? 2 : 1);
  EXPECT_EQ(gc->isInvoking("ScorePerSecond"), !c.combo) << "the bonus stops the steady score";
  EXPECT_EQ(gc->score, c.combo ? 1 : 0) << "the bonus pays its first point at once";
  EXPECT_FALSE(comboAnimation->isPlaying()) << "the multiplier label is not played";
  app->frame();
  EXPECT_TRUE(ref) << "it flies on for a moment";
  seconds(0.8f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(copiesOf("Boom"), 1u);
  EXPECT_EQ(get("DestroyTotalCops"), 0);
  // The bonus pays in steps, the first of them at the kill, and all six are over before the clock
  // is measured below. Without a combo none is paid.
  EXPECT_EQ(bonusSteps(), c.combo ? 6u : 0u);
  seconds(0.2f);
  // With a combo the removal brings the clock back; without, it adds a second repetition.
  EXPECT_EQ(ticksOver(4), c.combo ? 4 : 8) << c.name;
  EXPECT_EQ(spawner->checkdestroy1, c.timed);
}

INSTANTIATE_TEST_SUITE_P(Table, MissileKills,
                         ::testing::Values(KillCase{"timed, combo", true, true},
                                           KillCase{"timed, no combo", false, true},
                                           KillCase{"untimed, combo", true, false},
                                           KillCase{"untimed, no combo", false, false}),
                         RowName());

// --- contacts and the latch ------------------------------------------------------------------------

struct Touch {
  // Touches must be listed in rising order, because the test only runs time forward from one to
  // the next.
  float at;  // seconds after set-up
  const char* tag;
};
struct LatchCase {
  const char* name;
  bool latching;  // RuvoCarmissile, else RuvoCarmissile1
  std::vector<Touch> touches;
  float health;    // after the touches, from 10
  // Each contact that gets past the latch logs one line, even when the hurt window spares the
  // health, so this count and the health together tell "held off" from "handled but harmless".
  int latchLines;  // "Call Invoke" lines
};
class MissileLatch : public Missile, public ::testing::WithParamInterface<LatchCase> {};

TEST_P(MissileLatch, RepeatedEnemy1ContactsAreHeldOffForTenSeconds) {
  const LatchCase& c = GetParam();
  HomingMissile& m = c.latching ? static_cast<HomingMissile&>(missile<RuvoCarmissile>())
                                : static_cast<HomingMissile&>(missile<RuvoCarmissile1>());
  m.speed = 0;
  app->frame();
  const float t0 = app->time();
  for (const Touch& t : c.touches) {
    until(t0, t.at);
    touch(m, t.tag);
  }
  EXPECT_FLOAT_EQ(m.health, c.health) << c.name;
  EXPECT_EQ(static_cast<int>(logCount("Call Invoke")), c.latchLines) << c.name;
}

// The latch holds off only a repeated "Enemy1"; "Player" passes it. In the first row the contact
// at 5 s is dropped, leaving 9 and one line. At 11 s the latch is open again, so 8 and two lines.
// In the fourth row the contact at 1 s is logged but falls in the hurt window, so health stays at
// 9.
INSTANTIATE_TEST_SUITE_P(
    Table, MissileLatch,
    ::testing::Values(
        LatchCase{"Enemy1, then Enemy1 5 s later: ignored", true, {{0, "Enemy1"}, {5, "Enemy1"}}, 9, 1},
        LatchCase{"Enemy1, then Player 5 s later: handled", true, {{0, "Enemy1"}, {5, "Player"}}, 8, 2},
        LatchCase{"Enemy1, then Enemy1 11 s later: open again", true, {{0, "Enemy1"}, {11, "Enemy1"}}, 8, 2},
        LatchCase{"Player while hurt: latched, no damage", true, {{0, "Enemy"}, {1, "Player"}}, 9, 2},
        LatchCase{"no latch on the timed class", false, {{0, "Enemy1"}, {5, "Enemy1"}}, 8, 0},
        LatchCase{"others do not count", true, {{0, "Enemy2"}, {1, "123"}, {2, "Untagged"}}, 10, 0}),
    RowName());

TEST_F(Missile, TheLatchOpensTenSecondsAfterItsFirstContactWhateverCameLater) {
  RuvoCarmissile& m = missile<RuvoCarmissile>();
  m.speed = 0;
  app->frame();
  const float t0 = app->time();
  touch(m, "Enemy1");
  until(t0, 4);
  // This contact schedules its own `CallAgain`, due at 14 s, four seconds after the first one.
  touch(m, "Player");  // hurt: latches again, schedules another CallAgain
  until(t0, 9.9f);
  EXPECT_TRUE(m.misile);
  until(t0, 10.05f);
  EXPECT_FALSE(m.misile);
  // Runs to about 15 s, past the time the second `CallAgain` was due, so a single log line proves
  // that it was cancelled.
  seconds(5);
  EXPECT_EQ(logCount("Invoke Called"), 1u) << "the first CallAgain cancels the other";
}

// --- homing ----------------------------------------------------------------------------------------

struct HomingCase {
  const char* name;
  Vec3 target;  // the missile stands at the origin facing +z
  float chaseAngle;
  float yawSign;  // sign of the turn in the first frame
};
class MissileHoming : public Missile, public ::testing::WithParamInterface<HomingCase> {};

TEST_P(MissileHoming, ItTurnsTowardTheTargetFromAnyDistance) {
  const HomingCase& c = GetParam();
  RuvoCarmissile1& m = missile<RuvoCarmissile1>();
  m.speed = 0;
  // No speed variation and a chase angle range of zero width remove the random draws, so the first
  // turn is exact.
  m.speedVariation = 0;
  m.chaseAngleRange = {c.chaseAngle, c.chaseAngle};
  // The player is placed before the first frame because that frame already turns the missile.
  player->setPosition(c.target);
  app->frame();  // set-up and the first turn
  // One frame lasts 1/30 s, so the turn is `rotateSpeed` / 30 degrees, to the right for 1 and to
  // the left for −1; a sign of 0 expects no turn at all.
  EXPECT_NEAR(signedYaw(m.object()), c.yawSign * m.rotateSpeed / 30, 1e-3) << c.name;
}

// The third target is about 1.6 units away, where the helicopter would stop steering but a missile
// must not. The last lies about 1.7 degrees off the heading (3 across, 100 ahead), inside the
// chase angle of 5, so nothing turns.
INSTANTIATE_TEST_SUITE_P(Table, MissileHoming,
                         ::testing::Values(HomingCase{"behind, to the right", {1, 0, -500}, 0, 1},
                                           HomingCase{"behind, to the left", {-1, 0, -30}, 0, -1},
                                           HomingCase{"within two units", {1.2f, 0, 1}, 0, 1},
                                           HomingCase{"inside the dead zone", {3, 0, 100}, 5, 0}),
                         RowName());

TEST_F(Missile, ItHomesOnThePlayerAndExplodesOnContact) {
  player->setPosition({25, 0, 25});
  RuvoCarmissile1& m = missile<RuvoCarmissile1>({0, 0, 0});
  // One point of health makes the first contact fatal.
  m.health = 1;
  m.speed = 15;
  m.rotateSpeed = 180;
  m.object().getComponent<BoxCollider>()->size = {1, 1, 2};
  const ObjectRef ref = m.object().ref();
  float closest = 1e9f;
  // The player is about 35 units away, some 2.4 s at speed 15, and 150 frames give five seconds,
  // enough for the turn as well. The loop ends with the missile, since its position can't be read
  // afterwards.
  for (int i = 0; i < 150 && ref; ++i) {
    app->frame();
    if (ref) closest = std::min(closest, glm::distance(ref->position(), player->position()));
  }
  EXPECT_FALSE(ref) << "closest " << closest;
  EXPECT_EQ(copiesOf("Boom"), 1u);
}

struct AnimationCase {
  const char* tag;
  float input;
  const char* state;
};
class MissileAnimation : public Missile, public ::testing::WithParamInterface<AnimationCase> {};

TEST_P(MissileAnimation, SkidWhileTurningMoveWhileStraightUnlessEnemy2) {
  const AnimationCase& c = GetParam();
  RuvoCarmissile& m = missile<RuvoCarmissile>();
  m.object().setTag(c.tag);
  auto& anim = m.object().addComponent<Animator>();
  anim.clips = {{"Idle", 1, true}, {"Move", 1, true}, {"Skid", 0.5f, false}};
  app->frame();
  // Starts from a state that `Rotate` never picks, so "Idle" at the end means that the animation
  // was left alone, as it must be for "Enemy2".
  anim.play("Idle");
  m.Rotate(c.input);
  EXPECT_EQ(anim.state(), c.state) << c.tag << " " << c.input;
}

INSTANTIATE_TEST_SUITE_P(Table, MissileAnimation,
                         ::testing::Values(AnimationCase{"Enemy3", 1, "Skid"},
                                           AnimationCase{"Enemy3", -1, "Skid"},
                                           AnimationCase{"Enemy3", 0, "Move"},
                                           AnimationCase{"Enemy2", 1, "Idle"},
                                           AnimationCase{"Enemy2", 0, "Idle"}),
                         [](const auto& info) {
                           // Test names may not contain a minus sign, so the input's sign becomes
                           // a word: "Enemy3" with −1 gives "Enemy3Left".
                           return std::string(info.param.tag) + (info.param.input > 0 ? "Right" : info.param.input < 0 ? "Left" : "Straight");
                         });

}  // namespace
}  // namespace sk::test
