// Steering in the three input modes, the start delay, and what follows the player after all updates.
#include <gtest/gtest.h>

#include "platform/presentation/presentation.h"
#include "common/row_name.h"
#include "platform/ui/joystick.h"
#include "run/game_fixture.h"

namespace sk::test {
namespace {

using run::RuvoGameController;

// Signed yaw in (−180, 180].
float signedYaw(const Object& o) {
  float y = o.eulerAngles().y;
  return y > 180 ? y - 360 : y;
}

enum class Source { Keyboard, Pointer, Stick, Nothing };

struct SteerCase {
  const char* name;
  bool mobile;
  int mode;
  Source source;
  Vec2 value;      // axis in x; pointer position in pixels; stick (h, v)
  float yawAfter;  // signed yaw after 0.5 s of steering; NAN: only the sign of `sign` is checked
  int sign;        // −1 left, +1 right, 0 straight
};
class Steering : public ::testing::TestWithParam<SteerCase> {};

TEST_P(Steering, TurnsTheVehicleTheRightWay) {
  const SteerCase& c = GetParam();
  GameScene g([&](Store& s) {
    s.setInt("FirstTimeOpenThisGame", 10);
    s.setInt("Joystick", c.mode);
  });
  Input& in = g.app->input();
  in.setMobile(c.mobile);
  in.setScreen(1280, 720);
  g.startAndSettle();
  Object& car = g.player()->object();
  ASSERT_NEAR(signedYaw(car), 0, 1e-3);
  switch (c.source) {
    case Source::Keyboard:
      in.setAxisRaw("Horizontal", c.value.x);
      break;
    case Source::Pointer:
      in.setPointer(PointerPhase::Down, c.value);
      break;
    case Source::Stick: {
      // The stick's own area is driven by the pointer: press at its center, drag to the value.
      Object& area = g.obj("gameCanvas/Joystick");
      ui(*g.app).layout();
      const UiRect r = area.getComponent<Rect>()->screenRect();
      in.setPointer(PointerPhase::Down, r.center());
      g.app->frame();
      in.setPointer(PointerPhase::Move, r.center() + c.value * (0.5f * std::min(r.w, r.h)));
      break;
    }
    case Source::Nothing:
      break;
  }
  g.seconds(0.5f);
  const float yaw = signedYaw(car);
  if (!std::isnan(c.yawAfter)) {
    EXPECT_NEAR(yaw, c.yawAfter, 0.5f) << c.name;
  }
  if (c.sign == 0) {
    EXPECT_NEAR(yaw, 0, 1e-3) << c.name;
  } else {
    EXPECT_GT(yaw * static_cast<float>(c.sign), 1) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Steering,
    ::testing::Values(
        SteerCase{"desktop keyboard left", false, 1, Source::Keyboard, {-1, 0}, NAN, -1},
        SteerCase{"desktop keyboard right", false, 1, Source::Keyboard, {1, 0}, NAN, 1},
        // On a desktop keys and gamepads steer whatever the stored mode.
        SteerCase{"desktop, other mode, keyboard", false, 2, Source::Keyboard, {1, 0}, NAN, 1},
        SteerCase{"desktop, joystick mode, keyboard", false, 0, Source::Keyboard, {-1, 0}, NAN, -1},
        // Full turn input from the first frame: 200°/s for 0.5 s.
        SteerCase{"touch right half", true, 1, Source::Pointer, {1000, 300}, 100, 1},
        SteerCase{"touch left half", true, 1, Source::Pointer, {100, 300}, -100, -1},
        SteerCase{"touch exactly on the middle steers left", true, 1, Source::Pointer, {640, 300}, -100, -1},
        SteerCase{"no touch drives straight", true, 1, Source::Nothing, {0, 0}, NAN, 0},
        SteerCase{"stick right: heading 90", true, 0, Source::Stick, {1, 0}, 90, 1},
        SteerCase{"stick left: heading -90", false, 0, Source::Stick, {-1, 0}, -90, -1},
        SteerCase{"stick up and right: heading 45", true, 0, Source::Stick, {0.5f, 0.5f}, 45, 1},
        SteerCase{"stick at rest keeps the heading", true, 0, Source::Nothing, {0, 0}, NAN, 0},
        SteerCase{"phone, other mode: last direction kept", true, 2, Source::Pointer, {1000, 300}, NAN, 0}),
                         RowName());

TEST(Steering, KeyboardInJoysticklessModesOnDesktopFollowsTheAxis) {
  GameScene g;  // first launch: mode 1
  g.app->input().setMobile(false);
  g.startAndSettle();
  g.app->input().setAxisRaw("Horizontal", -1);
  g.seconds(1);
  EXPECT_EQ(g.gc().playerDirection, -1.0f);
  g.app->input().setAxisRaw("Horizontal", 0);
  g.seconds(1);
  EXPECT_EQ(g.gc().playerDirection, 0.0f);
}

TEST(Steering, ReleasedJoystickHandsOnZero) {
  GameScene g([](Store& s) {
    s.setInt("FirstTimeOpenThisGame", 10);
    s.setInt("Joystick", 0);
  });
  g.startAndSettle();
  Input& in = g.app->input();
  ui(*g.app).layout();
  const UiRect r = g.obj("gameCanvas/Joystick").getComponent<Rect>()->screenRect();
  in.setPointer(PointerPhase::Down, r.center());
  g.app->frame();
  in.setPointer(PointerPhase::Move, r.center() + Vec2(r.w, 0));
  g.seconds(0.1f);  // the controller may read the stick a frame late
  EXPECT_NEAR(g.gc().playerDirection, 90, 1e-3);
  in.setPointer(PointerPhase::Up, r.center() + Vec2(r.w, 0));
  g.seconds(0.5f);
  EXPECT_EQ(g.gc().playerDirection, 0.0f);
  EXPECT_NEAR(g.player()->object().eulerAngles().y, 90, 1e-3);  // heading kept
}

// On a phone, a mode other than 0 and 1 keeps handing on the last steering value.
TEST(Steering, PhoneInAnotherModeKeepsTheLastValue) {
  GameScene g([](Store& s) {
    s.setInt("FirstTimeOpenThisGame", 10);
    s.setInt("Joystick", 1);
  });
  Input& in = g.app->input();
  in.setMobile(true);
  g.startAndSettle();
  in.setPointer(PointerPhase::Down, {1000, 300});
  g.seconds(0.2f);
  EXPECT_EQ(g.gc().playerDirection, 1.0f);
  g.app->store().setInt("Joystick", 2);
  in.setPointer(PointerPhase::Up, {1000, 300});
  const float yaw = g.player()->object().eulerAngles().y;
  g.seconds(0.5f);
  EXPECT_EQ(g.gc().playerDirection, 1.0f);
  EXPECT_EQ(g.player()->object().eulerAngles().y, yaw);  // the vehicle cannot turn in that mode
}

TEST(Steering, StartDelayHoldsTheVehicleStraightForOneSecond) {
  GameScene g;
  g.gc().StartGame();
  g.app->input().setAxisRaw("Horizontal", -1);
  Object& car = g.player()->object();
  const int delayFrames = framesFor(1.0f) - 1;  // placement already took one frame of it
  for (int f = 0; f < delayFrames; ++f) {
    g.app->frame();
    ASSERT_NEAR(signedYaw(car), 0, 1e-3) << "frame " << f;
  }
  EXPECT_GT(car.position().z, 9);  // it drives all the while
  g.seconds(0.2f);
  EXPECT_LT(signedYaw(car), -1);
}

TEST(Steering, NoSteeringBeforeStartGameShowsTheHud) {
  GameScene g;
  g.seconds(1.5f);
  g.app->input().setAxisRaw("Horizontal", 1);
  g.seconds(1);
  EXPECT_NEAR(signedYaw(g.player()->object()), 0, 1e-3);
}

TEST(Steering, StickAngleIsClockwiseFromUp) {
  struct Case {
    float h, v, degrees;
  };
  for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 90}, Case{-1, 0, -90}, Case{0, -1, 180}, Case{0, 0, 0},
                        Case{1, 1, 45}, Case{-0.5f, -0.5f, -135}})
    EXPECT_NEAR(RuvoGameController::stickAngle(c.h, c.v), c.degrees, 1e-3) << c.h << ", " << c.v;
}

TEST(AfterUpdates, GroundCameraAndMiniMapStayWithThePlayer) {
  GameScene g;
  g.startAndSettle();
  g.app->input().setAxisRaw("Horizontal", 1);
  for (int i = 0; i < 3; ++i) {
    g.seconds(0.7f);
    const Vec3 p = g.player()->object().position();
    const Object& ground = g.obj("Ground");
    EXPECT_EQ(ground.position(), Vec3(p.x, -5, p.z));
    const Vec2 offset = ground.getComponent<MeshRenderer>()->material().mainTextureOffset;
    const float speed = g.gc().groundTextureSpeed;  // the scene's tuning
    EXPECT_EQ(offset, Vec2(p.x * speed, p.z * speed));
    EXPECT_EQ(g.obj("CameraHolder").position(), p);
    EXPECT_EQ(g.obj("MiniMap").position(), p);
  }
  // The holder does not turn with cameraRotate 0; with a rate it follows the vehicle's yaw.
  EXPECT_NEAR(g.obj("CameraHolder").eulerAngles().y, 0, 1e-3);
  g.gc().cameraRotate = 30;  // fraction 1 per frame at 30 fps
  g.app->frame();
  EXPECT_NEAR(g.obj("CameraHolder").eulerAngles().y, g.player()->object().eulerAngles().y, 1e-2);

  // A destroyed vehicle leaves them where they were.
  g.player()->object().destroy();
  g.app->frame();
  ASSERT_EQ(g.player(), nullptr);
  const Vec3 last = g.obj("CameraHolder").position();
  g.seconds(1);
  EXPECT_EQ(g.obj("CameraHolder").position(), last);
  EXPECT_EQ(g.obj("Ground").position(), Vec3(last.x, -5, last.z));
}

}  // namespace
}  // namespace sk::test
