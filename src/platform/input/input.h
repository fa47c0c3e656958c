// Input for one frame: named buttons and axes, the primary pointer, the screen.
//
// Back ends, `sim` scripts and tests all set the same state; the app samples it once at the start of
// each frame, so "went down" holds for exactly one frame.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/core/math.h"

namespace sk::platform {

enum class PointerPhase { Up, Down, Move };

struct AxisSettings {
  float sensitivity = 3;  // units per second toward the pressed direction
  float gravity = 3;      // units per second back to 0
  bool snap = true;       // reversing jumps through 0 at once
};

// Keys the game reads by themselves rather than through named buttons. Back ends map their own key
// codes onto these, so that no window library's numbering reaches the game.
enum class Key { Delete };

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
