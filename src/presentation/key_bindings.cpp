/*
 * Checks, names, loads and stores the keys of the four controls. A rebind changes only the
 * KeyBindings it is given, so the caller has to pass the result to saveBindings to keep it.
 * Loading applies the same test for keys the app keeps as rebinding does, and both refuse a key
 * shared by two controls. The arrays here are indexed by the value of Control, so their order has
 * to follow that enum.
 */
#include "presentation/key_bindings.h"

#include "platform/store/store.h"
#include "run/keys.h"

namespace sk::presentation {

namespace keys = sk::run::keys;

namespace {

// Entry i belongs to the Control with value i, as in KeyBindings::keys. Swapping two entries would
// load one control's key into the other, and a missing entry would be a null pointer that loading
// dereferences.
constexpr std::array<const keys::IntKey*, kControlCount> kStoredKeys{&keys::KeySteerLeft, &keys::KeySteerRight,
                                                                     &keys::KeyPause, &keys::KeyConfirm};

// Why a key cannot be bound at all; empty when it can.
std::string_view keptByTheApp(int code) {
  if (code == keycode::kF11) return "F11 is kept for fullscreen";
  if (code == keycode::kDelete) return "DELETE is kept by the app";
  if (!platform::isKey(code)) return "That key cannot be used";
  return {};
}

}  // namespace

int KeyBindings::controlOf(int code) const {
  for (std::size_t i = 0; i < kControlCount; ++i)
    if (keys[i] == code) return static_cast<int>(i);
  return -1;
}

RebindResult rebind(KeyBindings& bindings, Control control, int code) {
  if (std::string_view why = keptByTheApp(code); !why.empty()) return {false, std::string(why)};
  const int owner = bindings.controlOf(code);
  // A control may be given the key it already has. With the defaults, Enter for Pause finds owner
  // 3 (Confirm), which is not 2, and is refused; Enter for Confirm passes.
  if (owner >= 0 && owner != static_cast<int>(control))
    return {false, keyName(code) + " is already used for " + std::string(controlName(static_cast<Control>(owner)))};
  bindings.keys[static_cast<std::size_t>(control)] = code;
  return {true, std::string(controlName(control)) + " is now " + keyName(code)};
}

std::string_view controlName(Control c) {
  switch (c) {
    case Control::SteerLeft:
      return "STEER LEFT";
    case Control::SteerRight:
      return "STEER RIGHT";
    case Control::Pause:
      return "PAUSE";
    case Control::Confirm:
      return "CONFIRM";
  }
  return "?";
}

std::string keyName(int code) {
  using namespace keycode;
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
  // F keys are numbered in a row: kF1 + 4 gives 4 + 1, so "F5".
  if (code >= kF1 && code <= kF12) return "F" + std::to_string(code - kF1 + 1);
  if (code >= kKeypad0 && code <= kKeypad0 + 9) return "KEYPAD " + std::to_string(code - kKeypad0);
  switch (code) {
    case kSpace:
      return "SPACE";
    case kEscape:
      return "ESC";
    case kEnter:
      return "ENTER";
    case kTab:
      return "TAB";
    case kBackspace:
      return "BACKSPACE";
    case kRight:
      return "RIGHT";
    case kLeft:
      return "LEFT";
    case kDown:
      return "DOWN";
    case kUp:
      return "UP";
    case 340:
      return "LEFT SHIFT";
    case 341:
      return "LEFT CTRL";
    case 342:
      return "LEFT ALT";
    case 344:
      return "RIGHT SHIFT";
    case 345:
      return "RIGHT CTRL";
    case 346:
      return "RIGHT ALT";
    case ',':
      return ",";
    case '.':
      return ".";
    case '/':
      return "/";
    case ';':
      return ";";
    case '-':
      return "-";
    case '=':
      return "=";
    default:
      return "KEY " + std::to_string(code);
  }
}

KeyBindings loadBindings(const platform::Store& store) {
  KeyBindings out;
  const KeyBindings defaults;
  for (std::size_t i = 0; i < kControlCount; ++i) out.keys[i] = keys::get(store, *kStoredKeys[i]);
  // A save edited by hand or from another version must not leave a control without its own key.
  for (std::size_t i = 0; i < kControlCount; ++i) {
    // One bad value drops all four, since replacing it alone could repeat another control's key.
    // The store itself is not corrected here.
    if (!keptByTheApp(out.keys[i]).empty()) return defaults;
    for (std::size_t j = 0; j < i; ++j)
      if (out.keys[j] == out.keys[i]) return defaults;
  }
  return out;
}

void saveBindings(platform::Store& store, const KeyBindings& bindings) {
  // Writes without checking or committing.
  for (std::size_t i = 0; i < kControlCount; ++i) keys::set(store, *kStoredKeys[i], bindings.keys[i]);
}

}  // namespace sk::presentation
