// The motion model on a small car built in code: drive, turn, drift and lean, wheels, the three input
// modes, feelers and chase, ground following.
#include "vehicles/motion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/row_name.h"
#include "platform/physics/physics.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "common/game_rig.h"
#include "run/game_fixture.h"
#include "world/ruvo_obstacle.h"

namespace sk::test {
namespace {

using vehicles::RuvoCar;

// Turns an angle read as 0 to 360 into a signed one, so that small left turns compare as small
// numbers: 350 becomes -10, while 180 stays 180. It subtracts one full turn at most, so larger
// inputs are not brought into range.
float signedAngle(float a) { return a > 180 ? a - 360 : a; }

// A started run with a controller, a plane and input mode 1. Cars from car() are computer-driven;
// player() also registers the car with the controller, which switches its self-steering off. Tests
// that need another input mode call mode() before the car's first frame.
struct Rig {
  std::unique_ptr<App> app = makeApp();
  run::RuvoGameController* gc = nullptr;
  Object* plane = nullptr;

  Rig() {
    gc = &addController(*app);
    plane = &app->createObject("Plane");
    gc->groundObject = plane->ref();  // shown: no ground following
    gc->groundLayer = 1 << 8;
    // The controller gets its first frame before the run is marked as started.
    app->frame();
    gc->gameStarted = true;
    app->store().setInt("Joystick", 1);
  }
  // A car with "Base", a chassis and four wheels with "WheelObject".
  RuvoCar& car(Vec3 at = {0, 0, 0}, float yaw = 0, const std::string& name = "Car") {
    Object& root = app->createObject(name);
    root.setPosition(at);
    root.setEulerAngles({0, yaw, 0});
    Object& base = app->createObject("Base", &root);
    Object& chassis = app->createObject("Chassis", &base);
    chassis.addComponent<MeshRenderer>();
    auto& rc = root.addComponent<RuvoCar>();
    // Each wheel has a child that spins, so steering (y on the wheel) and rolling (x on the child)
    // can be read apart. The order in the list counts: wheel 0 is a front wheel, wheel 3 is not.
    for (int i = 0; i < 4; ++i) {
      Object& w = app->createObject("Wheel" + std::to_string(i), &base);
      app->createObject("WheelObject", &w);
      rc.wheels.push_back(w.ref());
    }
    rc.chassis = chassis.ref();
    root.addComponent<Animator>().clips = {{"Move", 1, true}, {"Skid", 0.5f, false}};
    // The box is raised by half its height, so its underside is at the car's origin, and it
    // reaches 2 units ahead. Things meant for the feelers have to stand beyond that.
    addBox(root, {1.8f, 1.5f, 4}, {0, 0.75f, 0}, true);
    return rc;
  }
  RuvoCar& player(Vec3 at = {0, 0, 0}) {
    RuvoCar& c = car(at, 0, "Player");
    gc->playerObject = Ref<RuvoCar>(&c);
    return c;
  }
  void mode(int m) { app->store().setInt("Joystick", m); }
};

Object& base(RuvoCar& c) { return *c.object().findChild("Base"); }
Object& wheel(RuvoCar& c, int i) { return *c.wheels[static_cast<std::size_t>(i)]; }
float spin(RuvoCar& c, int i) { return wheel(c, i).findChild("WheelObject")->localEulerAngles().x; }

TEST(Motion, DrivingStraightRelaxesBodyChassisAndFrontWheelsAndSpinsEveryWheel) {
  for (int mode : {0, 1}) {
    Rig rig;
    rig.mode(mode);
    RuvoCar& c = rig.player();
    // This frame does the set-up and fixes the frame time at 1/30 s. The poses are set after it,
    // so the single Rotate call below is the only thing that changes them.
    rig.app->frame();
    base(c).setLocalEulerAngles({0, 40, 0});
    c.chassis->setLocalEulerAngles({0, 0, 8});
    wheel(c, 0).setLocalEulerAngles({0, 30, 0});
    wheel(c, 3).setLocalEulerAngles({0, 30, 0});
    c.Rotate(0);
    // Straight driving removes the share 5 × frame time of each angle. At 1/30 s five sixths
    // remain: 40 becomes 33.3, 8 becomes 6.7 and 30 becomes 25. At 0.2 s the share is 1 and
    // nothing remains.
    const float keep = 1 - 5.0f / 30;
    EXPECT_NEAR(base(c).localEulerAngles().y, 40 * keep, 1e-3) << mode;
    EXPECT_NEAR(c.chassis->localEulerAngles().z, 8 * keep, 1e-3);
    EXPECT_NEAR(wheel(c, 0).localEulerAngles().y, 30 * keep, 1e-3);
    EXPECT_NEAR(wheel(c, 3).localEulerAngles().y, 30, 1e-3);                     // not a front wheel
    // At speed 10 this is 300 degrees per second, or 10 degrees in one frame.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(spin(c, i), 10 * 30 / 30.0f, 1e-3);  // 30 × speed °/s
    EXPECT_EQ(c.object().getComponent<Animator>()->state(), "Move");
    // A frame time of 0.2 s or more relaxes at once.
    rig.app->frame(0.2);
    c.Rotate(0);
    EXPECT_NEAR(base(c).localEulerAngles().y, 0, 1e-3);
  }
}

TEST(Motion, TurnInputYawsTheRootAndDriftsTheBodyTowardTheTurn) {
  Rig rig;
  RuvoCar& c = rig.player();
  rig.app->frame();
  const float dt = rig.app->deltaTime();
  c.Rotate(1);
  // Rotate uses the current frame time but does not advance the clock, so several calls in one
  // frame add up. One full-input call yaws the root by 200 / 30 = 6.67 degrees, the body by 1.67
  // and the chassis by 0.33.
  EXPECT_NEAR(c.object().eulerAngles().y, 200 * dt, 1e-3);
  EXPECT_NEAR(base(c).localEulerAngles().y, 50 * dt, 1e-3);
  EXPECT_NEAR(c.chassis->localEulerAngles().z, 10 * dt, 1e-3);
  EXPECT_NEAR(spin(c, 0), 0, 1e-3);  // wheels neither steer nor spin while turning
  c.Rotate(-0.5f);
  // The half turn back takes 3.33 from the 6.67 degrees, which leaves 3.33.
  EXPECT_NEAR(c.object().eulerAngles().y, 100 * dt, 1e-3);
  // One second of full turn: 200° to the right.
  for (int i = 0; i < 30; ++i) c.Rotate(1);
  // 3.33 + 200 = 203.33, which is -156.67 as a signed angle; both sides are converted so that they
  // compare in the same range.
  EXPECT_NEAR(signedAngle(c.object().eulerAngles().y), signedAngle(100 * dt + 200), 1e-2);
}

TEST(Motion, AHurtVehicleShakesItsBodyOnlyWhileTurning) {
  Rig rig;
  RuvoCar& hurt = rig.player();
  RuvoCar& calm = rig.car({10, 0, 0}, 0, "Calm");
  rig.app->runFrames(10);
  for (RuvoCar* c : {&hurt, &calm}) {
    // With the component off, app frames only move the clock on, and the Rotate calls in the loops
    // do all the turning.
    c->setEnabled(false);  // the test turns them, frame by frame, from the same pose
    c->object().setEulerAngles({0, 0, 0});
    base(*c).setLocalEulerAngles({0, 0, 0});
  }
  hurt.hurtDelayCount = 1;
  // Turning: the same heading for both, but the hurt body swings back and forth on its way out.
  int hurtRises = 0, hurtFalls = 0;
  float hurtBefore = 0, calmBefore = 0;
  for (int i = 0; i < 30; ++i) {
    rig.app->frame();
    hurt.Rotate(1);
    calm.Rotate(1);
    // Equal headings show that the shake is confined to the body and does not disturb where the
    // car goes.
    EXPECT_NEAR(signedAngle(hurt.object().eulerAngles().y), signedAngle(calm.object().eulerAngles().y), 1e-3);
    const float h = signedAngle(base(hurt).localEulerAngles().y), c = signedAngle(base(calm).localEulerAngles().y);
    EXPECT_GT(c, calmBefore) << "the calm body drifts steadily out, frame " << i;
    (h > hurtBefore ? hurtRises : hurtFalls) += 1;
    EXPECT_LT(std::abs(h), 100) << "frame " << i;
    hurtBefore = h;
    calmBefore = c;
  }
  // An unchanged angle is counted as a fall, so a rise is asked for as well: only movement both
  // ways passes as shaking.
  EXPECT_GT(hurtRises, 0);
  EXPECT_GT(hurtFalls, 0) << "a hurt body shakes";
  // Straight: both bodies relax alike, without a shake.
  base(hurt).setLocalEulerAngles({0, 30, 0});
  base(calm).setLocalEulerAngles({0, 30, 0});
  for (int i = 0; i < 10; ++i) {
    rig.app->frame();
    hurt.Rotate(0);
    calm.Rotate(0);
    // Both bodies start at 30 and shrink by the same factor, so any shake in the hurt one would
    // show as a difference.
    EXPECT_NEAR(base(hurt).localEulerAngles().y, base(calm).localEulerAngles().y, 1e-4) << "frame " << i;
  }
  EXPECT_LT(base(hurt).localEulerAngles().y, 30);
}

TEST(Motion, JoystickModeSnapsToTheHeadingAndZeroKeepsIt) {
  Rig rig;
  rig.mode(0);
  RuvoCar& c = rig.player();
  rig.app->frame();
  base(c).setLocalEulerAngles({0, 20, 0});
  // In mode 0 the argument is a heading in degrees, not a rate, so the turn is complete in one
  // call whatever the frame time.
  c.Rotate(90);
  EXPECT_NEAR(c.object().eulerAngles().y, 90, 1e-3);
  EXPECT_NEAR(base(c).localEulerAngles().y, 20, 1e-3);  // body left alone
  // Zero means no input here, not a heading of 0: the root stays at 90 and the body relaxes as in
  // straight driving.
  c.Rotate(0);
  EXPECT_NEAR(c.object().eulerAngles().y, 90, 1e-3);
  EXPECT_LT(base(c).localEulerAngles().y, 20);
  c.Rotate(-135);
  // Headings are read back as 0 to 360, so -135 appears as 225.
  EXPECT_NEAR(c.object().eulerAngles().y, 225, 1e-3);
}

TEST(Motion, OtherModesCannotTurnButTheCarStillDrives) {
  Rig rig;
  rig.mode(2);
  RuvoCar& c = rig.player();
  rig.app->frame();
  c.Rotate(1);
  c.Rotate(0);
  c.Rotate(90);
  EXPECT_NEAR(c.object().eulerAngles().y, 0, 1e-4);
  rig.app->runFrames(30);
  // Thirty frames at speed 10 give 10 units. The set-up frame can add 10 / 30 = 0.33, which the
  // tolerance of 0.35 just covers.
  EXPECT_NEAR(c.object().position().z, 10, 0.35f);  // one second at speed 10 (and the set-up frame)
}

TEST(Motion, ChaseAngleSaysOnWhichSideTheTargetLies) {
  struct Case {
    Vec3 forward, target;
    float expected;
  };
  const Vec3 up(0, 1, 0);
  // The result is 1 for right, -1 for left and 0 when there is no side to choose: straight ahead,
  // straight behind, no distance, or a NaN. The case that faces +x has its right at -z, so the
  // side follows the heading and not the world axes.
  for (const Case& c :
       {Case{{0, 0, 1}, {1, 0, 0}, 1}, Case{{0, 0, 1}, {-1, 0, 5}, -1}, Case{{0, 0, 1}, {0, 0, 3}, 0},
        Case{{0, 0, 1}, {0, 0, -3}, 0}, Case{{0, 0, 1}, {0, 0, 0}, 0}, Case{{1, 0, 0}, {0, 0, -1}, 1},
        Case{{0, 0, 1}, {NAN, 0, 0}, 0}})
    EXPECT_EQ(vehicles::chaseSide(c.forward, c.target, up), c.expected)
        << c.forward.x << "," << c.forward.z << " → " << c.target.x << "," << c.target.z;
}

// One computer-driven car and its target. chaseAngle sets how far off the nose the target may lie
// before the car turns.
struct ChaseCase {
  const char* name;
  Vec3 target;
  float chaseAngle;
  int mode;
  float yawAfterOneFrame;  // signed
};
class ComputerDriven : public ::testing::TestWithParam<ChaseCase> {};

TEST_P(ComputerDriven, ChasesOutsideTheDeadZone) {
  const ChaseCase& c = GetParam();
  Rig rig;
  rig.mode(c.mode);
  RuvoCar& npc = rig.car();
  // The set-up frame passes before the target is written, so the yaw checked below is the work of
  // exactly one frame.
  rig.app->frame();
  npc.chaseAngle = c.chaseAngle;
  npc.targetPosition = c.target;
  rig.app->frame();
  EXPECT_NEAR(signedAngle(npc.object().eulerAngles().y), c.yawAfterOneFrame, 1e-3) << c.name;
}

// At (2, 30) the target is about 3.8 degrees off the nose, inside the 10 allowed, while (20, 20)
// is 45 degrees off. Straight behind there is no side, so even a dead zone of 0 gives no turn. In
// mode 0 the input of -1 is taken as a heading, hence -1 degree and not -6.67.
INSTANTIATE_TEST_SUITE_P(
    Table, ComputerDriven,
    ::testing::Values(ChaseCase{"target to the right", {20, 0, 20}, 10, 1, 200.0f / 30},
                      ChaseCase{"target to the left", {-20, 0, 20}, 10, 1, -200.0f / 30},
                      ChaseCase{"target inside the dead zone", {2, 0, 30}, 10, 1, 0},
                      ChaseCase{"target exactly behind", {0, 0, -30}, 0, 1, 0},
                      ChaseCase{"joystick mode: ±1 is a heading of ±1°", {-20, 0, 20}, 10, 0, -1},
                      ChaseCase{"another mode: no turning", {20, 0, 20}, 10, 2, 0}),
                         RowName());

// The expected value is the turn input; the test turns it into degrees with 200 / 30 for one
// frame.
struct FeelerCase {
  const char* name;
  float obstacleX;  // sideways offset of the thing ahead, or NAN for nothing
  float width;
  const char* kind;  // "car", "obstacle", "box"
  bool avoid;
  int expected;  // turn input that frame
};
class Feelers : public ::testing::TestWithParam<FeelerCase> {};

TEST_P(Feelers, TurnAwayFromVehiclesAndObstaclesAhead) {
  const FeelerCase& c = GetParam();
  Rig rig;
  RuvoCar& npc = rig.car();
  npc.avoidObstacles = c.avoid;
  rig.app->frame();
  npc.chaseAngle = 5;
  npc.targetPosition = {30, 0, 30};  // the chase alone would turn right
  if (!std::isnan(c.obstacleX)) {
    Object& thing = rig.app->createObject("Thing");
    // With a depth of 0.6 the thing fills z from 3.1 to 3.7, clear of the car's front at 2.
    thing.setPosition({c.obstacleX, 0, 3.4f});  // beyond the car's own box, within the feelers
    addBox(thing, {c.width, 2, 0.6f});
    const std::string kind = c.kind;
    if (kind == "obstacle") thing.addComponent<world::RuvoObstacle>().randomRotation = 0;
    if (kind == "car") {
      auto& other = thing.addComponent<RuvoCar>();
      // The other car is stopped and switched off, so it stays a target at a fixed place instead
      // of driving away.
      other.speed = 0;
      other.setEnabled(false);
    }
  }
  rig.app->frame();
  const float yaw = signedAngle(npc.object().eulerAngles().y);
  EXPECT_NEAR(yaw, c.expected * 200.0f / 30, 1e-3) << c.name;
}

// A thing 0.6 wide at x = 1 covers 0.7 to 1.3 and meets the right feeler only. At x = 0 it covers
// -0.3 to 0.3 and fits between the two, while a width of 3 covers -1.5 to 1.5 and meets both.
// Where the expected value is 1 with something on the right, the chase has decided because the
// feelers did not count it.
INSTANTIATE_TEST_SUITE_P(
    Table, Feelers,
    ::testing::Values(FeelerCase{"nothing ahead: the chase turns right", NAN, 0, "", true, 1},
                      FeelerCase{"vehicle ahead right", 1, 0.6f, "car", true, -1},
                      FeelerCase{"obstacle ahead right", 1, 0.6f, "obstacle", true, -1},
                      FeelerCase{"obstacle ahead left", -1, 0.6f, "obstacle", true, 1},
                      FeelerCase{"both feelers: the right one wins", 0, 3, "obstacle", true, -1},
                      FeelerCase{"between the feelers: unseen", 0, 0.6f, "obstacle", true, 1},
                      FeelerCase{"a plain box stops the feeler only", 1, 0.6f, "box", true, 1},
                      FeelerCase{"avoidance off", 1, 0.6f, "obstacle", false, 1}),
                         RowName());

TEST(Motion, ThePlayerVehicleNeverSteersItself) {
  Rig rig;
  RuvoCar& c = rig.player();
  rig.app->frame();
  // The same target makes a computer-driven car turn right, so a yaw of 0 shows that being the
  // registered player is what stops it.
  c.targetPosition = {30, 0, 30};
  rig.app->runFrames(10);
  EXPECT_NEAR(c.object().eulerAngles().y, 0, 1e-4);
}

// A case gives the top of the ground, not its centre, and the height at which the car's origin
// should settle.
struct GroundCase {
  const char* name;
  bool planeShown;
  float groundTop;  // NAN: no ground
  float height;
};
class GroundFollowing : public ::testing::TestWithParam<GroundCase> {};

TEST_P(GroundFollowing, SitsOnTheGroundUnlessThePlaneIsShown) {
  const GroundCase& c = GetParam();
  Rig rig;
  // Hiding the plane is what switches ground following on.
  rig.plane->setActive(c.planeShown);
  if (!std::isnan(c.groundTop)) {
    Object& ground = rig.app->createObject("Ground");
    // Layer 8 matches the controller's mask of 1 << 8; on another layer the ground would not be
    // found.
    ground.setLayer(8);
    // The box is 1 high, so its centre goes half a unit below the wanted top: a top of 1 gives a
    // centre of 0.5.
    ground.setPosition({0, c.groundTop - 0.5f, 0});
    addBox(ground, {200, 1, 200});
  }
  RuvoCar& car = rig.player({0, 3, 0});
  rig.app->runFrames(3);
  EXPECT_NEAR(car.object().position().y, c.height, 1e-4) << c.name;
}

// The car rides 0.1 above what it finds, so ground at 1 gives 1.1. Without a hit it settles at
// 0.1, as if the ground were at 0; ground at -20 gives the same and not -19.9, because it is too
// far below to be found.
INSTANTIATE_TEST_SUITE_P(Table, GroundFollowing,
                         ::testing::Values(GroundCase{"plane shown", true, 1, 3},
                                           GroundCase{"no ground at all", false, NAN, 0.1f},
                                           GroundCase{"ground at 1", false, 1, 1.1f},
                                           GroundCase{"ground out of reach is missed", false, -20, 0.1f}),
                         RowName());

TEST(GroundFollowing, TheBodyPitchesToTheSlopeAhead) {
  Rig rig;
  rig.plane->setActive(false);
  Object& ramp = rig.app->createObject("Ramp");
  ramp.setLayer(8);
  ramp.setEulerAngles({-20, 0, 0});  // rises ahead
  addBox(ramp, {50, 0.1f, 50});
  RuvoCar& car = rig.player({0, 2, 0});
  rig.app->runFrames(2);
  const Vec3 f = base(car).forward();
  // A 20 degree slope would give about 0.34 for a body fully in line with it, so the limit leaves
  // room for a smaller pitch.
  EXPECT_GT(f.y, 0.2f);  // nose up
  EXPECT_NEAR(f.x, 0, 1e-4);
  EXPECT_NEAR(car.forwardPoint.z, car.object().position().z + 1, 1e-3);  // the ground one unit ahead
}

}  // namespace
}  // namespace sk::test
