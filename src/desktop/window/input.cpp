#include "desktop/window/input.h"

#include <cmath>

namespace sk::desktop {
namespace {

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
  if (dpad != 0.0f) return dpad;
  if (std::abs(pad.leftStickX) > deadZone) return pad.leftStickX > 0.0f ? 1.0f : -1.0f;
  return 0.0f;
}

}  // namespace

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
  const bool right = raw.key(Key::D).held || raw.key(Key::Right).held;
  const bool left = raw.key(Key::A).held || raw.key(Key::Left).held;
  out.horizontalRaw = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
  for (const GamepadSample& pad : raw.gamepads) {
    if (out.horizontalRaw != 0.0f) break;
    if (pad.connected) out.horizontalRaw = padAxis(pad, def.stickDeadZone);
  }

  std::vector<const ButtonState*> submit{&raw.key(Key::Enter), &raw.key(Key::Space)};
  std::vector<const ButtonState*> cancel{&raw.key(Key::Escape), &raw.key(Key::Backspace)};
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
  out.toggleFullscreen = raw.key(Key::F11).presses > 0;
  out.deleteHeld = raw.key(Key::Delete).held;
  out.quit = raw.closeRequested;
  return out;
}

glm::vec2 cursorToPixels(glm::dvec2 cursor, glm::ivec2 windowSize, glm::ivec2 framebufferSize) {
  if (windowSize.x <= 0 || windowSize.y <= 0) return {0.0f, 0.0f};
  const glm::dvec2 scale = glm::dvec2(framebufferSize) / glm::dvec2(windowSize);
  return {static_cast<float>(cursor.x * scale.x),
          static_cast<float>(static_cast<double>(framebufferSize.y) - cursor.y * scale.y)};
}

}  // namespace sk::desktop
