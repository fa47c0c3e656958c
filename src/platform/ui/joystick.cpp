/*
 * Each update turns a held pointer into a stick value and moves the optional handle to match;
 * release() is the one way back to rest, shared by letting go and being disabled.
 */
#include "platform/ui/joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/core/app.h"

namespace sk::platform {

Vec2 OnScreenJoystick::valueAt(const UiRect& area, Vec2 pointer, float handleRange, float deadZone) {
  const float reach = 0.5f * std::min(area.w, area.h) * handleRange;
  // Written as a negation so that a NaN reach, like an empty area or zero range, gives rest
  // instead of a division.
  if (!(reach > 0)) return {0, 0};
  Vec2 v = (pointer - area.center()) / reach;
  const float len = glm::length(v);
  if (!(len > deadZone)) return {0, 0};
  // A 200×100 area with handleRange 0.5 has a reach of 25, so a pointer 50 pixels right gives (2,
  // 0), shortened here to (1, 0).
  if (len > 1) v /= len;
  return v;
}

void OnScreenJoystick::onUpdate() {
  const Input& in = app().input();
  const Rect* rect = object().getComponent<Rect>();
  if (!rect) return;
  // Only a press that starts inside the area grabs the stick.
  if (in.pointerDown() && rect->screenRect().contains(in.pointerPosition())) held_ = true;
  if (held_ && !in.pointerHeld()) {
    release();
    return;
  }
  if (!held_) return;
  value_ = valueAt(rect->screenRect(), in.pointerPosition(), handleRange, deadZone);
  if (Object* h = handle.get())
    if (Rect* hr = h->getComponent<Rect>()) {
      const float reach = 0.5f * std::min(rect->sizeDelta.x, rect->sizeDelta.y) * handleRange;
      hr->anchoredPosition = value_ * reach;
    }
}

void OnScreenJoystick::release() {
  held_ = false;
  value_ = {0, 0};
  if (Object* h = handle.get())
    if (Rect* hr = h->getComponent<Rect>()) hr->anchoredPosition = {0, 0};
}

void OnScreenJoystick::onDisable() { release(); }

void OnScreenJoystick::reflect(Reflect<OnScreenJoystick>& r) {
  r.field("handleRange", &OnScreenJoystick::handleRange)
      .field("deadZone", &OnScreenJoystick::deadZone)
      .field("handle", &OnScreenJoystick::handle)
      .field("value", &OnScreenJoystick::value_);
}

}  // namespace sk::platform
