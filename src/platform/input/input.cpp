#include "platform/input/input.h"

#include <cmath>

namespace sk::platform {

Input::Input() { axes_["Horizontal"]; }

void Input::Edge::sample() {
  down = next && !held;
  up = !next && held;
  held = next;
}

void Input::setButton(const std::string& name, bool held) { buttons_[name].next = held; }

void Input::setAxisRaw(const std::string& name, float value) {
  axes_[name].target = value > 0 ? 1.0f : (value < 0 ? -1.0f : 0.0f);
}

void Input::setPointer(PointerPhase phase, Vec2 position) {
  pointer_.nextPosition = position;
  if (phase == PointerPhase::Down) {
    pointer_.nextHeld = true;
    pointer_.pressedSince = true;
  } else if (phase == PointerPhase::Up) {
    pointer_.nextHeld = false;
    pointer_.releasedSince = true;
  }
}

void Input::setScreen(int width, int height) {
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
}

void Input::sample(float dt) {
  for (auto& [name, b] : buttons_) b.sample();
  for (auto& [k, b] : keys_) b.sample();
  for (auto& [name, a] : axes_) {
    a.raw = a.target;
    const AxisSettings& s = a.settings;
    if (a.target != 0) {
      if (s.snap && a.value * a.target < 0) a.value = 0;
      a.value += a.target * s.sensitivity * dt;
      a.value = std::fmax(-1.0f, std::fmin(1.0f, a.value));
    } else {
      const float step = s.gravity * dt;
      a.value = std::fabs(a.value) <= step ? 0.0f : a.value - std::copysign(step, a.value);
    }
  }
  Pointer& p = pointer_;
  const bool wasHeld = p.held;
  p.down = (p.pressedSince && !wasHeld) || (p.nextHeld && !wasHeld);
  p.up = (p.releasedSince && (wasHeld || p.down)) || (!p.nextHeld && wasHeld);
  p.held = p.nextHeld;
  p.position = p.nextPosition;
  p.pressedSince = p.releasedSince = false;
  wheel_ = nextWheel_;
  nextWheel_ = 0;
}

void Input::takeButton(const std::string& n) {
  auto it = buttons_.find(n);
  if (it != buttons_.end()) it->second.down = false;
}

bool Input::buttonDown(const std::string& n) const {
  auto it = buttons_.find(n);
  return !blocked_ && it != buttons_.end() && it->second.down;
}
bool Input::button(const std::string& n) const {
  auto it = buttons_.find(n);
  return !blocked_ && it != buttons_.end() && it->second.held;
}
bool Input::buttonUp(const std::string& n) const {
  auto it = buttons_.find(n);
  return !blocked_ && it != buttons_.end() && it->second.up;
}
float Input::axis(const std::string& n) const {
  auto it = axes_.find(n);
  return blocked_ || it == axes_.end() ? 0.0f : it->second.value;
}
float Input::axisRaw(const std::string& n) const {
  auto it = axes_.find(n);
  return blocked_ || it == axes_.end() ? 0.0f : it->second.raw;
}
bool Input::key(Key k) const {
  auto it = keys_.find(k);
  return !blocked_ && it != keys_.end() && it->second.held;
}
bool Input::keyDown(Key k) const {
  auto it = keys_.find(k);
  return !blocked_ && it != keys_.end() && it->second.down;
}

std::optional<Key> Input::firstKeyDown() const {
  std::optional<Key> first;
  if (blocked_) return first;
  for (const auto& [k, b] : keys_)
    if (b.down && (!first || k < *first)) first = k;
  return first;
}

bool isKey(int c) {
  auto in = [c](Key lo, Key hi) { return c >= static_cast<int>(lo) && c <= static_cast<int>(hi); };
  switch (c) {
    case 32: case 39: case 44: case 45: case 46: case 47: case 59: case 61:
    case 91: case 92: case 93: case 96: case 340: case 341: case 342: case 344: case 345: case 346:
      return true;
    default:
      return in(Key::Num0, Key::Num9) || in(Key::A, Key::Z) || in(Key::Escape, Key::End) || in(Key::F1, Key::F12) ||
             in(Key::Keypad0, Key::KeypadEnter);
  }
}

}  // namespace sk::platform
