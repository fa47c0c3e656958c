// Input for one frame: named buttons and axes, the primary pointer, the screen.
//
// Back ends, `sim` scripts and tests all set the same state; the app samples it once at the start of
// each frame, so "went down" holds for exactly one frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/math.h"

namespace sk::platform {

enum class PointerPhase { Up, Down, Move };

struct AxisSettings {
  float sensitivity = 3;  // units per second toward the pressed direction
  float gravity = 3;      // units per second back to 0
  bool snap = true;       // reversing jumps through 0 at once
};

// Keys the game reads by themselves rather than through named buttons (a store reset, a key to bind).
// Back ends map their own key codes onto these, so that no window library's numbering reaches the game.
// The numbers are the engine's and are stored (key bindings): printable keys by their character
// (letters upper case), the others from 256 on. Keep them.
enum class Key : int {
  Space = 32, Apostrophe = 39, Comma = 44, Minus = 45, Period = 46, Slash = 47, Semicolon = 59, Equal = 61,
  Num0 = 48, Num1 = 49, Num2 = 50, Num3 = 51, Num4 = 52, Num5 = 53, Num6 = 54, Num7 = 55, Num8 = 56,
  Num9 = 57,
  A = 65, B = 66, C = 67, D = 68, E = 69, F = 70, G = 71, H = 72, I = 73, J = 74, K = 75, L = 76, M = 77,
  N = 78, O = 79, P = 80, Q = 81, R = 82, S = 83, T = 84, U = 85, V = 86, W = 87, X = 88, Y = 89, Z = 90,
  LeftBracket = 91, Backslash = 92, RightBracket = 93, GraveAccent = 96,
  Escape = 256, Enter = 257, Tab = 258, Backspace = 259, Insert = 260, Delete = 261,
  Right = 262, Left = 263, Down = 264, Up = 265, PageUp = 266, PageDown = 267, Home = 268, End = 269,
  F1 = 290, F2 = 291, F3 = 292, F4 = 293, F5 = 294, F6 = 295, F7 = 296, F8 = 297, F9 = 298, F10 = 299,
  F11 = 300, F12 = 301,
  Keypad0 = 320, Keypad1 = 321, Keypad2 = 322, Keypad3 = 323, Keypad4 = 324, Keypad5 = 325, Keypad6 = 326,
  Keypad7 = 327, Keypad8 = 328, Keypad9 = 329,
  KeypadDecimal = 330, KeypadDivide = 331, KeypadMultiply = 332, KeypadSubtract = 333, KeypadAdd = 334,
  KeypadEnter = 335,
  LeftShift = 340, LeftControl = 341, LeftAlt = 342, RightShift = 344, RightControl = 345, RightAlt = 346,
};
// Whether a number is one of the keys above (a stored binding read back).
[[nodiscard]] bool isKey(int code);
// A key's name as the enum spells it ("Delete", "A", "Num7", "LeftShift"): replays name keys so.
// Empty for a number that is no key.
[[nodiscard]] std::string_view keyName(Key key);
[[nodiscard]] std::optional<Key> keyNamed(std::string_view name);

class Input {
 public:
  Input();

  // --- set by back ends, scripts and tests ---
  void setButton(const std::string& name, bool held);
  // The raw value of an axis, −1, 0 or +1 (keys); the smoothed value moves toward it.
  void setAxisRaw(const std::string& name, float value);
  void setPointer(PointerPhase phase, Vec2 position);
  void setScreen(int width, int height);
  void setMobile(bool mobile) { mobile_ = mobile; }
  // Mouse-wheel notches turned since the last frame (+ away from the player); they add up.
  void addWheel(float notches) { nextWheel_ += notches; }
  void setKey(Key key, bool held) { keys_[key].next = held; }
  void configureAxis(const std::string& name, AxisSettings s) { axes_[name].settings = s; }

  // Called by the app at the start of each frame with the unscaled frame time.
  void sample(float unscaledDt);
  // While an overlay (a full-screen advertisement) takes the input, the game reads everything idle;
  // sampling goes on, so a key held across the overlay gives no press when it ends.
  void setBlocked(bool blocked) { blocked_ = blocked; }
  bool blocked() const { return blocked_; }

  // The UI acted on this button's press: readers later in the frame see it held but not gone down.
  void takeButton(const std::string& name);

  // --- read by the game ---
  bool buttonDown(const std::string& name) const;
  bool button(const std::string& name) const;
  bool buttonUp(const std::string& name) const;
  float axis(const std::string& name) const;
  float axisRaw(const std::string& name) const;
  bool key(Key key) const;
  bool keyDown(Key key) const;
  // The lowest key that went down this frame, if any (a settings screen waiting for a key).
  std::optional<Key> firstKeyDown() const;

  bool pointerDown() const { return !blocked_ && pointer_.down; }
  bool pointerHeld() const { return !blocked_ && pointer_.held; }
  bool pointerUp() const { return !blocked_ && pointer_.up; }
  Vec2 pointerPosition() const { return pointer_.position; }  // pixels from the bottom-left corner
  float wheel() const { return wheel_; }                      // notches this frame, + away from the player

  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  bool mobile() const { return mobile_; }

 private:
  struct Edge {
    bool next = false;  // what the source says now
    bool held = false;
    bool down = false;
    bool up = false;
    void sample();
  };
  struct Axis {
    AxisSettings settings;
    float raw = 0;
    float target = 0;
    float value = 0;
  };
  struct Pointer {
    bool nextHeld = false;
    bool pressedSince = false;  // a press and release between two frames still counts
    bool releasedSince = false;
    Vec2 nextPosition{0, 0};
    bool held = false, down = false, up = false;
    Vec2 position{0, 0};
  };

  std::unordered_map<std::string, Edge> buttons_;
  std::unordered_map<std::string, Axis> axes_;
  std::unordered_map<Key, Edge> keys_;
  Pointer pointer_;
  float nextWheel_ = 0, wheel_ = 0;
  int width_ = 1280, height_ = 720;
  bool mobile_ = false;
  bool blocked_ = false;
};

}  // namespace sk::platform
