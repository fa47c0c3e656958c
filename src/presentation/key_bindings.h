// The keyboard's four game controls and the keys they are bound to, stored under keys of our own.
// Key codes are the engine's key numbers (platform::Key). A key serves one control at a time; F11 and
// Delete stay with the app. The desktop front end maps the bound keys onto the engine's "Horizontal",
// "Cancel" and "Submit"; A, D, Space and Backspace work as fixed second keys unless bound themselves.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/input/input.h"

namespace sk::platform {
class Store;
}  // namespace sk::platform

namespace sk::presentation {

enum class Control { SteerLeft, SteerRight, Pause, Confirm };
inline constexpr std::size_t kControlCount = 4;

// Key codes of the keys named here.
namespace keycode {
constexpr int of(platform::Key k) { return static_cast<int>(k); }
inline constexpr int kSpace = of(platform::Key::Space), kA = of(platform::Key::A), kD = of(platform::Key::D),
                     kQ = of(platform::Key::Q);
inline constexpr int kEscape = of(platform::Key::Escape), kEnter = of(platform::Key::Enter),
                     kTab = of(platform::Key::Tab), kBackspace = of(platform::Key::Backspace),
                     kDelete = of(platform::Key::Delete);
inline constexpr int kRight = of(platform::Key::Right), kLeft = of(platform::Key::Left),
                     kDown = of(platform::Key::Down), kUp = of(platform::Key::Up);
inline constexpr int kF1 = of(platform::Key::F1), kF11 = of(platform::Key::F11), kF12 = of(platform::Key::F12);
inline constexpr int kKeypad0 = of(platform::Key::Keypad0);
}  // namespace keycode

struct KeyBindings {
  std::array<int, kControlCount> keys{keycode::kLeft, keycode::kRight, keycode::kEscape, keycode::kEnter};

  int key(Control c) const { return keys[static_cast<std::size_t>(c)]; }
  // The control a key is bound to, or -1.
  int controlOf(int code) const;
  bool operator==(const KeyBindings&) const = default;
};

struct RebindResult {
  bool ok = false;
  std::string message;  // one line for the player: what changed or why not
};

// Binds the key to the control, unless another control has it or the app keeps it.
RebindResult rebind(KeyBindings& bindings, Control control, int code);

// "STEER LEFT", "STEER RIGHT", "PAUSE", "CONFIRM".
std::string_view controlName(Control c);
// "LEFT", "ESC", "ENTER", "A", "7", "F5", … ; other codes read "KEY 123".
std::string keyName(int code);

// Stored bindings; a stored value that is not a usable key, or that repeats another, gives the defaults.
KeyBindings loadBindings(const platform::Store& store);
void saveBindings(platform::Store& store, const KeyBindings& bindings);

}  // namespace sk::presentation
