// OnScreenJoystick: a UI control that reports a stick position, horizontal and vertical each in
// −1 … 1, both 0 at rest.
//
// It sits on an object with a Rect. A press of the primary pointer inside that rectangle grabs the
// stick; while the pointer is held the stick follows it (measured from the rectangle's center, in
// units of `handleRange` times half the rectangle's smaller side, and kept within the unit circle);
// releasing the pointer returns it to rest. A press that started elsewhere never moves it. Hiding the
// object or switching the control off lets go of the stick.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace sk::platform {

class OnScreenJoystick final : public Component {
 public:
  float handleRange = 1;  // how far the pointer must go, in half-sizes of the area, for full deflection
  float deadZone = 0;     // deflections up to this length read as 0
  ObjectRef handle;       // optional visual moved with the stick (its Rect's anchoredPosition)

  float horizontal() const { return value_.x; }
  float vertical() const { return value_.y; }
  Vec2 direction() const { return value_; }
  bool held() const { return held_; }

  void onUpdate() override;
  void onDisable() override;

  // The stick value for a pointer at `pointer` over an area (screen pixels).
  static Vec2 valueAt(const UiRect& area, Vec2 pointer, float handleRange, float deadZone);

  static void reflect(Reflect<OnScreenJoystick>& r);

 private:
  void release();
  Vec2 value_{0, 0};
  bool held_ = false;
};


}  // namespace sk::platform
