/*
 * Reduces one frame of raw device state to the buttons, axis and events the engine reads. The
 * window writes through setHeld and clears with clearEdges between frames; mapInput then reads
 * that snapshot without changing it. For each logical button it gathers pointers to the physical
 * sources and merges them with combine, while the axis goes through the keys first and padAxis
 * after. Key codes tie the two sides together: the player's bindings are codes, and RawInput::code
 * finds the state behind one.
 */
#include "desktop/window/input.h"

#include <cmath>

#include "platform/input/input.h"

namespace sk::desktop {
namespace {

// Turns edge counts into flags. A tap within the frame gives held false with wentDown and wentUp
// both true, and an empty list gives all false.
MappedButton combine(const std::vector<const ButtonState*>& sources) {
  MappedButton out;
  for (const ButtonState* s : sources) {
    out.held = out.held || s->held;
    out.wentDown = out.wentDown || s->presses > 0;
    out.wentUp = out.wentUp || s->releases > 0;
  }
  // A release of one key while another still holds the button is no release of the button.
  if (out.held) out.wentUp = false;
  return out;
}

float padAxis(const GamepadSample& pad, float deadZone) {
  const float dpad = (pad.dpadRight.held ? 1.0f : 0.0f) - (pad.dpadLeft.held ? 1.0f : 0.0f);
  // Left and right held together sum to 0, so the stick decides then.
  if (dpad != 0.0f) return dpad;
  if (std::abs(pad.leftStickX) > deadZone) return pad.leftStickX > 0.0f ? 1.0f : -1.0f;
  return 0.0f;
}

// The engine's keys, in the order of Key.
constexpr std::array<platform::Key, kKeyCount> kKeyCodes{
    platform::Key::A,     platform::Key::D,      platform::Key::Left,      platform::Key::Right, platform::Key::Enter,
    platform::Key::Escape, platform::Key::Backspace, platform::Key::F11, platform::Key::Delete, platform::Key::W,
    platform::Key::S,     platform::Key::Up,     platform::Key::Down,      platform::Key::Space};

}  // namespace

// Indexes the table by enum value, so a new Key needs its entry at the same position.
int keyCode(Key k) { return static_cast<int>(kKeyCodes[static_cast<std::size_t>(k)]); }

const ButtonState& RawInput::code(int rawCode) const {
  static_assert(kKeyCodes.size() == kKeyCount);
  // Named keys live in keys and not in otherKeys, so they are looked for first; Window::onKey
  // splits them the same way.
  for (int i = 0; i < kKeyCount; ++i)
    if (keyCode(static_cast<Key>(i)) == rawCode) return keys[static_cast<std::size_t>(i)];
  // Static, because the caller gets a reference; a const lookup cannot insert an entry either.
  static const ButtonState up{};
  auto it = otherKeys.find(rawCode);
  return it == otherKeys.end() ? up : it->second;
}

ButtonState& RawInput::code(int rawCode) {
  for (int i = 0; i < kKeyCount; ++i)
    if (keyCode(static_cast<Key>(i)) == rawCode) return keys[static_cast<std::size_t>(i)];
  // Inserts an up state for a new code. References to map entries survive later insertions.
  return otherKeys[rawCode];
}

// Repeating the current state counts nothing, so polled devices can call this every frame. Down
// then up in one frame leaves presses 1, releases 1.
void setHeld(ButtonState& button, bool down) {
  if (down == button.held) return;
  button.held = down;
  if (down) {
    ++button.presses;
  } else {
    ++button.releases;
  }
}

void clearEdges(ButtonState& button) {
  button.presses = 0;
  button.releases = 0;
}

MappedInput mapInput(const RawInput& raw, const InputMapDef& def) {
  MappedInput out;
  const KeyBindingCodes& b = def.bindings;
  // A fixed second key counts unless the player bound it to a control of its own.
  auto withSecond = [&raw, &b](int bound, Key second) {
    // These pointers lead into raw, which must outlive the lists.
    std::vector<const ButtonState*> keys{&raw.code(bound)};
    // With steerRight bound to A, A no longer steers left too. With steerLeft bound to A, it is
    // listed once.
    if (!b.binds(keyCode(second))) keys.push_back(&raw.key(second));
    return keys;
  };
  const std::vector<const ButtonState*> steerLeft = withSecond(b.steerLeft, Key::A);
  const std::vector<const ButtonState*> steerRight = withSecond(b.steerRight, Key::D);
  auto anyHeld = [](const std::vector<const ButtonState*>& keys) {
    for (const ButtonState* k : keys)
      if (k->held) return true;
    return false;
  };
  // Left and D together give 1 - 1 = 0, which lets a gamepad set the axis below.
  out.horizontalRaw = (anyHeld(steerRight) ? 1.0f : 0.0f) - (anyHeld(steerLeft) ? 1.0f : 0.0f);
  for (const GamepadSample& pad : raw.gamepads) {
    if (out.horizontalRaw != 0.0f) break;
    if (pad.connected) out.horizontalRaw = padAxis(pad, def.stickDeadZone);
  }

  std::vector<const ButtonState*> submit = withSecond(b.confirm, Key::Space);
  std::vector<const ButtonState*> cancel = withSecond(b.pause, Key::Backspace);
  // Menu directions use fixed keys, so rebinding the steering leaves them alone.
  std::vector<const ButtonState*> up{&raw.key(Key::Up), &raw.key(Key::W)};
  std::vector<const ButtonState*> down{&raw.key(Key::Down), &raw.key(Key::S)};
  std::vector<const ButtonState*> leftward{&raw.key(Key::Left), &raw.key(Key::A)};
  std::vector<const ButtonState*> rightward{&raw.key(Key::Right), &raw.key(Key::D)};
  for (const GamepadSample& pad : raw.gamepads) {
    if (!pad.connected) continue;
    submit.push_back(&pad.a);
    cancel.push_back(&pad.b);
    up.insert(up.end(), {&pad.dpadUp, &pad.stickUp});
    down.insert(down.end(), {&pad.dpadDown, &pad.stickDown});
    leftward.insert(leftward.end(), {&pad.dpadLeft, &pad.stickLeft});
    rightward.insert(rightward.end(), {&pad.dpadRight, &pad.stickRight});
  }
  out.submit = combine(submit);
  out.cancel = combine(cancel);
  out.up = combine(up);
  out.down = combine(down);
  out.left = combine(leftward);
  out.right = combine(rightward);

  out.pointer = combine(std::vector<const ButtonState*>{&raw.mouseButton0});
  out.pointerPosition = raw.pointer;
  out.wheel = raw.wheel;
  out.screenSize = raw.framebufferSize;
  // Order is kept within each list, but not between focus and pause changes.
  for (WindowEvent e : raw.events) {
    switch (e) {
      case WindowEvent::FocusGained:
        out.focusChanges.push_back(true);
        break;
      case WindowEvent::FocusLost:
        out.focusChanges.push_back(false);
        break;
      case WindowEvent::Iconified:
        out.pauseChanges.push_back(true);
        break;
      case WindowEvent::Restored:
        out.pauseChanges.push_back(false);
        break;
    }
  }
  // Tests the edge, not held, so keeping F11 down toggles once.
  out.toggleFullscreen = raw.key(Key::F11).presses > 0;
  out.deleteHeld = raw.key(Key::Delete).held;
  out.quit = raw.closeRequested;
  return out;
}

glm::vec2 cursorToPixels(glm::dvec2 cursor, glm::ivec2 windowSize, glm::ivec2 framebufferSize) {
  // Avoids a division by zero when the window has no area.
  if (windowSize.x <= 0 || windowSize.y <= 0) return {0.0f, 0.0f};
  const glm::dvec2 scale = glm::dvec2(framebufferSize) / glm::dvec2(windowSize);
  // Cursor (100, 50) in an 800x600 window with a 1600x1200 framebuffer: scale 2, so x = 200 and y
  // = 1200 - 100 = 1100.
  return {static_cast<float>(cursor.x * scale.x),
          static_cast<float>(static_cast<double>(framebufferSize.y) - cursor.y * scale.y)};
}

}  // namespace sk::desktop
