/*
 * Turns what input sources report into a state that holds still for one frame. The setters only
 * record the latest report in pending fields (`next`, `target`, `nextPosition`), and nothing the
 * button, key, axis and pointer readers return changes until `sample` carries those over. `sample`
 * must therefore run once per frame, before the game reads. The button, axis and key readers here
 * return idle values while `blocked_` is set, although the stored state keeps advancing. The table
 * at the end maps key numbers to names and back.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace sk::platform {

// Looking the axis up with [] creates it with default settings, so it is sampled from the first
// frame on.
Input::Input() { axes_["Horizontal"]; }

// `down` and `up` compare the new state with the previous `held`, so `held` must be overwritten
// last.
void Input::Edge::sample() {
  down = next && !held;
  up = !next && held;
  held = next;
}

void Input::setButton(const std::string& name, bool held) { buttons_[name].next = held; }

void Input::setAxisRaw(const std::string& name, float value) {
  // Only the sign counts: 0.3 becomes 1, and NaN, which fails both comparisons, becomes 0.
  axes_[name].target = value > 0 ? 1.0f : (value < 0 ? -1.0f : 0.0f);
}

void Input::setPointer(PointerPhase phase, Vec2 position) {
  pointer_.nextPosition = position;
  if (phase == PointerPhase::Down) {
    pointer_.nextHeld = true;
    // Stays set until the next sample, even if a release arrives first and clears `nextHeld`.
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
      // A negative product means the value still leans the other way. With value 0.5, target −1,
      // sensitivity 3 and dt 0.1, snapping gives −0.3; without it the value would be 0.2.
      if (s.snap && a.value * a.target < 0) a.value = 0;
      a.value += a.target * s.sensitivity * dt;
      a.value = std::fmax(-1.0f, std::fmin(1.0f, a.value));
    } else {
      const float step = s.gravity * dt;
      // Within one step of 0 the value lands on it; subtracting a full step would overshoot and
      // swing around 0. With gravity 3 and dt 0.1, 0.5 goes to 0.2, then to 0.
      a.value = std::fabs(a.value) <= step ? 0.0f : a.value - std::copysign(step, a.value);
    }
  }
  Pointer& p = pointer_;
  const bool wasHeld = p.held;
  // A tap that began and ended since the last sample sets `down` and `up` in the same frame with
  // `held` false. `up` reads the fresh `down`, so this order matters.
  p.down = (p.pressedSince && !wasHeld) || (p.nextHeld && !wasHeld);
  p.up = (p.releasedSince && (wasHeld || p.down)) || (!p.nextHeld && wasHeld);
  p.held = p.nextHeld;
  p.position = p.nextPosition;
  p.pressedSince = p.releasedSince = false;
  wheel_ = nextWheel_;
  nextWheel_ = 0;
}

// `held` stays set, so the next sample does not raise `down` again while the button is kept
// pressed.
void Input::takeButton(const std::string& n) {
  auto it = buttons_.find(n);
  if (it != buttons_.end()) it->second.down = false;
}

// A name never set reads as false, and find, unlike [], adds no entry for it.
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
  // The condition groups as (blocked or unknown), so `it` is dereferenced only when valid.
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
  // The map has no fixed order, so all keys are scanned for the lowest number; two keys pressed in
  // one frame give the same answer every time.
  for (const auto& [k, b] : keys_)
    if (b.down && (!first || k < *first)) first = k;
  return first;
}

namespace {

struct KeyName {
  Key key;
  std::string_view name;
};
// Every key of the enum by its name there, in the order of their numbers.
constexpr KeyName kKeyNames[] = {
    {Key::Space, "Space"}, {Key::Apostrophe, "Apostrophe"}, {Key::Comma, "Comma"}, {Key::Minus, "Minus"},
    {Key::Period, "Period"}, {Key::Slash, "Slash"}, {Key::Num0, "Num0"}, {Key::Num1, "Num1"}, {Key::Num2, "Num2"},
    {Key::Num3, "Num3"}, {Key::Num4, "Num4"}, {Key::Num5, "Num5"}, {Key::Num6, "Num6"}, {Key::Num7, "Num7"},
    {Key::Num8, "Num8"}, {Key::Num9, "Num9"}, {Key::Semicolon, "Semicolon"}, {Key::Equal, "Equal"}, {Key::A, "A"},
    {Key::B, "B"}, {Key::C, "C"}, {Key::D, "D"}, {Key::E, "E"}, {Key::F, "F"}, {Key::G, "G"}, {Key::H, "H"},
    {Key::I, "I"}, {Key::J, "J"}, {Key::K, "K"}, {Key::L, "L"}, {Key::M, "M"}, {Key::N, "N"}, {Key::O, "O"},
    {Key::P, "P"}, {Key::Q, "Q"}, {Key::R, "R"}, {Key::S, "S"}, {Key::T, "T"}, {Key::U, "U"}, {Key::V, "V"},
    {Key::W, "W"}, {Key::X, "X"}, {Key::Y, "Y"}, {Key::Z, "Z"}, {Key::LeftBracket, "LeftBracket"},
    {Key::Backslash, "Backslash"}, {Key::RightBracket, "RightBracket"}, {Key::GraveAccent, "GraveAccent"},
    {Key::Escape, "Escape"}, {Key::Enter, "Enter"}, {Key::Tab, "Tab"}, {Key::Backspace, "Backspace"},
    {Key::Insert, "Insert"}, {Key::Delete, "Delete"}, {Key::Right, "Right"}, {Key::Left, "Left"}, {Key::Down, "Down"},
    {Key::Up, "Up"}, {Key::PageUp, "PageUp"}, {Key::PageDown, "PageDown"}, {Key::Home, "Home"}, {Key::End, "End"},
    {Key::F1, "F1"}, {Key::F2, "F2"}, {Key::F3, "F3"}, {Key::F4, "F4"}, {Key::F5, "F5"}, {Key::F6, "F6"},
    {Key::F7, "F7"}, {Key::F8, "F8"}, {Key::F9, "F9"}, {Key::F10, "F10"}, {Key::F11, "F11"}, {Key::F12, "F12"},
    {Key::Keypad0, "Keypad0"}, {Key::Keypad1, "Keypad1"}, {Key::Keypad2, "Keypad2"}, {Key::Keypad3, "Keypad3"},
    {Key::Keypad4, "Keypad4"}, {Key::Keypad5, "Keypad5"}, {Key::Keypad6, "Keypad6"}, {Key::Keypad7, "Keypad7"},
    {Key::Keypad8, "Keypad8"}, {Key::Keypad9, "Keypad9"}, {Key::KeypadDecimal, "KeypadDecimal"},
    {Key::KeypadDivide, "KeypadDivide"}, {Key::KeypadMultiply, "KeypadMultiply"},
    {Key::KeypadSubtract, "KeypadSubtract"}, {Key::KeypadAdd, "KeypadAdd"}, {Key::KeypadEnter, "KeypadEnter"},
    {Key::LeftShift, "LeftShift"}, {Key::LeftControl, "LeftControl"}, {Key::LeftAlt, "LeftAlt"},
    {Key::RightShift, "RightShift"}, {Key::RightControl, "RightControl"}, {Key::RightAlt, "RightAlt"},
};

}  // namespace

// Any int may be cast, since the enum's underlying type is int; numbers in the gaps simply find no
// name.
bool isKey(int c) { return !keyName(static_cast<Key>(c)).empty(); }

std::string_view keyName(Key k) {
  // The binary search needs the table sorted by key number; an entry out of order could be missed.
  const auto it = std::lower_bound(std::begin(kKeyNames), std::end(kKeyNames), k,
                                   [](const KeyName& e, Key key) { return e.key < key; });
  // The search stops at the first key not below `k`: 40 stops at Comma (44), which differs, so the
  // result is empty.
  return it != std::end(kKeyNames) && it->key == k ? it->name : std::string_view{};
}

// Names are not in sorted order, hence the linear scan. The match is exact, case included: "a"
// finds nothing.
std::optional<Key> keyNamed(std::string_view name) {
  for (const KeyName& e : kKeyNames)
    if (e.name == name) return e.key;
  return std::nullopt;
}

}  // namespace sk::platform
