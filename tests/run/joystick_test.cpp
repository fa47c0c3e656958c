// The on-screen joystick: dragged by the primary pointer inside its area, −1 … 1 per axis, 0 at rest.
#include "platform/ui/joystick.h"

#include <gtest/gtest.h>

#include "common/fixtures.h"
#include "platform/ui/ui.h"

namespace sk::test {
namespace {

// One joystick on its own canvas, laid out once, so the tests can steer it in pixels measured from
// its center.
struct Pad {
  std::unique_ptr<App> app = makeApp();
  Object* area = nullptr;
  OnScreenJoystick* stick = nullptr;
  UiRect rect;

  Pad() {
    Object& canvas = app->createObject("Canvas");
    canvas.addComponent<Canvas>();
    area = &app->createObject("Stick", &canvas);
    auto& r = area->addComponent<Rect>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.anchoredPosition = {200, 200};
    r.sizeDelta = {200, 100};  // the reach is half the smaller side: 50 px
    stick = &area->addComponent<OnScreenJoystick>();
    app->frame();
    ui(*app).layout();
    // Read only after the layout and then kept: pointer() aims from this center, so a test that
    // moves or resizes the area must read it again.
    rect = r.screenRect();
  }
  // Runs a frame after setting the pointer, so the stick has handled the phase before the test
  // reads it.
  void pointer(PointerPhase phase, Vec2 offsetFromCenter) {
    app->input().setPointer(phase, rect.center() + offsetFromCenter);
    app->frame();
  }
};

TEST(OnScreenJoystick, RestsAtZeroAndFollowsADragThatStartsInside) {
  Pad p;
  EXPECT_EQ(p.stick->direction(), Vec2(0, 0));
  p.pointer(PointerPhase::Down, {0, 0});
  EXPECT_TRUE(p.stick->held());
  EXPECT_EQ(p.stick->direction(), Vec2(0, 0));
  struct Case {
    Vec2 offset, value;
  };
  // All cases share one held drag, and each value depends on the offset from the center alone, not
  // on the previous move. {-30, 40} is 50 px long, the full reach, giving -0.6 and 0.8; {60, 80}
  // is 100 px long and is cut to the same length.
  for (const Case& c : {Case{{25, 0}, {0.5f, 0}}, Case{{0, -50}, {0, -1}}, Case{{-30, 40}, {-0.6f, 0.8f}},
                        Case{{500, 0}, {1, 0}},           // kept within the unit circle
                        Case{{60, 80}, {0.6f, 0.8f}}}) {  // even far outside the area
    p.pointer(PointerPhase::Move, c.offset);
    EXPECT_NEAR(p.stick->horizontal(), c.value.x, 1e-5) << c.offset.x << "," << c.offset.y;
    EXPECT_NEAR(p.stick->vertical(), c.value.y, 1e-5) << c.offset.x << "," << c.offset.y;
  }
  // The release comes outside the area and must still end the drag.
  p.pointer(PointerPhase::Up, {60, 80});
  EXPECT_FALSE(p.stick->held());
  EXPECT_EQ(p.stick->direction(), Vec2(0, 0));
}

TEST(OnScreenJoystick, APressOutsideNeverMovesIt) {
  Pad p;
  p.pointer(PointerPhase::Down, {150, 0});  // outside the 200 × 100 area
  // This point is inside the area, but the press began 150 px out, past the half width of 100, so
  // the move must not grab the stick.
  p.pointer(PointerPhase::Move, {10, 10});
  EXPECT_FALSE(p.stick->held());
  EXPECT_EQ(p.stick->direction(), Vec2(0, 0));
}

TEST(OnScreenJoystick, HidingLetsGoAndTheDeadZoneReadsZero) {
  Pad p;
  p.stick->deadZone = 0.2f;
  p.pointer(PointerPhase::Down, {5, 0});
  EXPECT_EQ(p.stick->direction(), Vec2(0, 0));  // 0.1 is inside the dead zone
  p.pointer(PointerPhase::Move, {20, 0});
  // 20 / 50 = 0.4: past the dead zone the value is reported as it is, not rescaled to start from
  // zero at the zone's edge.
  EXPECT_NEAR(p.stick->horizontal(), 0.4f, 1e-5);
  p.area->setActive(false);
  // No frame runs after the hiding, so letting go cannot wait for the next update.
  EXPECT_FALSE(p.stick->held());
  EXPECT_EQ(p.stick->direction(), Vec2(0, 0));
}

TEST(OnScreenJoystick, ValueAtAnEmptyAreaIsZero) {
  // Half the smaller side is 0 here, so dividing the offset by the reach would not give a finite
  // value.
  EXPECT_EQ(OnScreenJoystick::valueAt({0, 0, 0, 0}, {5, 5}, 1, 0), Vec2(0, 0));
  EXPECT_EQ(OnScreenJoystick::valueAt({0, 0, 100, 100}, {50, 50}, 0, 0), Vec2(0, 0));
}

}  // namespace
}  // namespace sk::test
