#pragma once
// Device input as the window collected it over one frame (RawInput), and the pure mapping onto what the
// engine's input service reads (MappedInput): buttons "Submit" and "Cancel", the UI's direction buttons
// "Up", "Down", "Left" and "Right", the raw "Horizontal" axis, the primary pointer, focus and pause
// changes.

#include <array>
#include <map>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace sk::desktop {

enum class Key : std::uint8_t { A, D, Left, Right, Enter, Escape, Backspace, F11, Delete, W, S, Up, Down, Space };
inline constexpr int kKeyCount = 14;
inline constexpr int kGamepadCount = 4;

// One key or button over a frame. A press and release inside one frame shows as held false with one press
// and one release, so no tap is lost.
struct ButtonState {
  bool held = false;  // at the end of the frame
  int presses = 0;
  int releases = 0;
};

// Records a new held state, counting the edge if it changed.
void setHeld(ButtonState& button, bool down);
// Starts a new frame: the held state stays, the counts go.
void clearEdges(ButtonState& button);

struct GamepadSample {
  bool connected = false;
  float leftStickX = 0.0f;  // −1 … 1
  ButtonState dpadLeft;
  ButtonState dpadRight;
  ButtonState dpadUp;
  ButtonState dpadDown;
  // The left stick pushed well over (kStickPush) one way, as buttons, so that menus step once per push.
  ButtonState stickLeft;
  ButtonState stickRight;
  ButtonState stickUp;
  ButtonState stickDown;
  ButtonState a;
  ButtonState b;
};
inline constexpr float kStickPush = 0.5f;

enum class WindowEvent : std::uint8_t { FocusGained, FocusLost, Iconified, Restored };

// The engine's key code (platform::Key) of each named key.
[[nodiscard]] int keyCode(Key k);

struct RawInput {
  std::array<ButtonState, kKeyCount> keys{};
  // Every other key the player may bind, by the engine's key code, as the window saw it.
  std::map<int, ButtonState> otherKeys;
  std::array<GamepadSample, kGamepadCount> gamepads{};
  glm::vec2 pointer{0.0f};  // framebuffer pixels from the bottom-left corner
  bool pointerInside = false;
  ButtonState mouseButton0;
  float wheel = 0.0f;  // vertical wheel notches over the frame, + away from the player
  glm::ivec2 framebufferSize{0};
  std::vector<WindowEvent> events;  // in the order they happened
  bool closeRequested = false;

  [[nodiscard]] ButtonState& key(Key k) { return keys[static_cast<std::size_t>(k)]; }
  [[nodiscard]] const ButtonState& key(Key k) const { return keys[static_cast<std::size_t>(k)]; }
  // Any key by the engine's key code (a key never seen reads as up).
  [[nodiscard]] const ButtonState& code(int rawCode) const;
  [[nodiscard]] ButtonState& code(int rawCode);
};

struct MappedButton {
  bool held = false;
  bool wentDown = false;
  bool wentUp = false;
};

struct MappedInput {
  float horizontalRaw = 0.0f;  // −1, 0 or +1
  MappedButton submit;         // Enter, Space, gamepad A
  MappedButton cancel;         // Escape, Backspace, gamepad B
  // Arrow keys, W A S D, the d-pad and the left stick: the UI's focus moves.
  MappedButton up, down, left, right;
  MappedButton pointer;        // mouse button 0
  glm::vec2 pointerPosition{0.0f};
  float wheel = 0.0f;
  glm::ivec2 screenSize{0};
  std::vector<bool> focusChanges;  // true: focus came back
  std::vector<bool> pauseChanges;  // true: the app went to the background (iconified)
  bool toggleFullscreen = false;   // F11 went down
  bool deleteHeld = false;         // the developer's store reset (honoured only with --dev)
  bool quit = false;               // the window was asked to close
};

// The player's keys for the four game controls, by the engine's key code (the settings screen stores
// them).
// A, D, Space and Backspace steer left, steer right, confirm and go back as well, unless bound.
struct KeyBindingCodes {
  int steerLeft = 263;   // Left
  int steerRight = 262;  // Right
  int pause = 256;       // Escape: the back key
  int confirm = 257;     // Enter
  [[nodiscard]] bool binds(int rawCode) const {
    return rawCode == steerLeft || rawCode == steerRight || rawCode == pause || rawCode == confirm;
  }
};

struct InputMapDef {
  float stickDeadZone = 0.25f;  // stick values of at most this size read as centred
  KeyBindingCodes bindings;
};

// Keyboard wins over gamepads for the axis; of the gamepads, the first one off center counts, its d-pad
// before its stick. A combined button went down when any of its keys or buttons did.
[[nodiscard]] MappedInput mapInput(const RawInput& raw, const InputMapDef& def = {});

// GLFW cursor position (screen coordinates from the top-left) to framebuffer pixels from the bottom-left;
// the two sizes differ on high-DPI screens.
[[nodiscard]] glm::vec2 cursorToPixels(glm::dvec2 cursor, glm::ivec2 windowSize, glm::ivec2 framebufferSize);

}  // namespace sk::desktop
