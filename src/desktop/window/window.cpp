/*
 * Owns the GLFW window and its OpenGL context, and collects device input for one frame at a time.
 * GLFW callbacks find their Window through the user pointer and write into pending_, which poll
 * completes with gamepads, cursor and sizes, hands out as a copy and then resets for the next
 * frame. Opening tries several context configurations before giving up. Switching to full screen
 * remembers the windowed placement, and the vsync choice is kept so that it can be applied again.
 */
#include "desktop/window/window.h"

#include <cassert>
#include <utility>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "desktop/render/gl.h"
#include "platform/input/input.h"

namespace sk::desktop {
namespace {

// The engine's key for a GLFW key the player may bind; false for the others.
bool engineKeyOf(int glfwKey, int& out) {
  using platform::Key;
  // Maps a whole run of keys by offset, which needs both enums to list the run in the same order
  // without gaps. C lies 2 after A in GLFW, so it becomes Key::A + 2.
  auto from = [&out, glfwKey](int glfwFirst, int glfwLast, Key first) {
    if (glfwKey < glfwFirst || glfwKey > glfwLast) return false;
    out = static_cast<int>(first) + (glfwKey - glfwFirst);
    return true;
  };
  if (from(GLFW_KEY_A, GLFW_KEY_Z, Key::A) || from(GLFW_KEY_0, GLFW_KEY_9, Key::Num0) ||
      from(GLFW_KEY_ESCAPE, GLFW_KEY_END, Key::Escape) || from(GLFW_KEY_F1, GLFW_KEY_F12, Key::F1) ||
      from(GLFW_KEY_KP_0, GLFW_KEY_KP_ENTER, Key::Keypad0))
    return true;
  // Keys outside the runs above are paired one by one.
  static constexpr std::pair<int, Key> kOthers[] = {
      {GLFW_KEY_SPACE, Key::Space},
      {GLFW_KEY_APOSTROPHE, Key::Apostrophe},
      {GLFW_KEY_COMMA, Key::Comma},
      {GLFW_KEY_MINUS, Key::Minus},
      {GLFW_KEY_PERIOD, Key::Period},
      {GLFW_KEY_SLASH, Key::Slash},
      {GLFW_KEY_SEMICOLON, Key::Semicolon},
      {GLFW_KEY_EQUAL, Key::Equal},
      {GLFW_KEY_LEFT_BRACKET, Key::LeftBracket},
      {GLFW_KEY_BACKSLASH, Key::Backslash},
      {GLFW_KEY_RIGHT_BRACKET, Key::RightBracket},
      {GLFW_KEY_GRAVE_ACCENT, Key::GraveAccent},
      {GLFW_KEY_LEFT_SHIFT, Key::LeftShift},
      {GLFW_KEY_LEFT_CONTROL, Key::LeftControl},
      {GLFW_KEY_LEFT_ALT, Key::LeftAlt},
      {GLFW_KEY_RIGHT_SHIFT, Key::RightShift},
      {GLFW_KEY_RIGHT_CONTROL, Key::RightControl},
      {GLFW_KEY_RIGHT_ALT, Key::RightAlt},
  };
  for (const auto& [g, k] : kOthers)
    if (g == glfwKey) {
      out = static_cast<int>(k);
      return true;
    }
  return false;
}

// glfwGetError also clears the error, so a second call for the same failure would find nothing.
// The text is copied into a string because GLFW's pointer lasts only until the next error.
std::string glfwErrorText() {
  const char* description = nullptr;
  const int code = glfwGetError(&description);
  if (code == GLFW_NO_ERROR) return "no error reported";
  return description != nullptr ? description : "error " + std::to_string(code);
}

// Picks out the keys that have a fixed slot in RawInput::keys; both Enter keys share one. On
// false, out is left as it was.
bool keyOf(int glfwKey, Key& out) {
  switch (glfwKey) {
    case GLFW_KEY_A:
      out = Key::A;
      return true;
    case GLFW_KEY_D:
      out = Key::D;
      return true;
    case GLFW_KEY_LEFT:
      out = Key::Left;
      return true;
    case GLFW_KEY_RIGHT:
      out = Key::Right;
      return true;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
      out = Key::Enter;
      return true;
    case GLFW_KEY_ESCAPE:
      out = Key::Escape;
      return true;
    case GLFW_KEY_BACKSPACE:
      out = Key::Backspace;
      return true;
    case GLFW_KEY_F11:
      out = Key::F11;
      return true;
    case GLFW_KEY_DELETE:
      out = Key::Delete;
      return true;
    case GLFW_KEY_W:
      out = Key::W;
      return true;
    case GLFW_KEY_S:
      out = Key::S;
      return true;
    case GLFW_KEY_UP:
      out = Key::Up;
      return true;
    case GLFW_KEY_DOWN:
      out = Key::Down;
      return true;
    case GLFW_KEY_SPACE:
      out = Key::Space;
      return true;
    default:
      return false;
  }
}

// Mesa's CPU rasterisers and Google's SwiftShader; their names are in GL_RENDERER.
bool isSoftwareRenderer() {
  // Needs a current context, which is why open makes the window's context current before asking.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (name == nullptr) return false;
  const std::string renderer(name);
  for (const char* cpu : {"llvmpipe", "softpipe", "SwiftShader"}) {
    if (renderer.find(cpu) != std::string::npos) return true;
  }
  return false;
}

// Valid once open has set the user pointer, which it does before installing any callback.
Window& owner(GLFWwindow* handle) { return *static_cast<Window*>(glfwGetWindowUserPointer(handle)); }

GLFWwindow* createWithHints(const WindowDef& def, int samples, bool forwardCompatible) {
  // Hints persist between calls, so each attempt starts from the defaults instead of inheriting
  // the last one's.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, forwardCompatible ? GLFW_TRUE : GLFW_FALSE);  // macOS needs it
  glfwWindowHint(GLFW_SAMPLES, samples);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);  // shown once the context is known to suit
  // The window may come out larger than def asks on a scaled monitor, so sizes are read back from
  // GLFW afterwards.
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_COCOA_RETINA_FRAMEBUFFER, GLFW_TRUE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  // The class the installed launcher's StartupWMClass names, so a dock shows the game's icon.
  glfwWindowHintString(GLFW_X11_CLASS_NAME, "org.skerryrun.Skerryrun");
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "skerryrun");
  return glfwCreateWindow(def.width, def.height, def.title.c_str(), nullptr, nullptr);
}

}  // namespace

// Returns null after logging when GLFW or a suitable context is unavailable. Until the Window
// object exists, each failure path after initialisation has to terminate GLFW itself.
std::unique_ptr<Window> Window::open(const WindowDef& def) {
  if (glfwInit() != GLFW_TRUE) {
    logLine(def.log, "window: cannot start GLFW: " + glfwErrorText());
    return nullptr;
  }
  // Some drivers offer no multisampled or no forward-compatible 3.3 context; try the plainer ones too.
  GLFWwindow* handle = nullptr;
  // With samples 4 the order is 4 forward-compatible, 4 plain, 0 forward-compatible, 0 plain. The
  // first success stops further creation, so multisampling is given up last.
  for (int samples : {def.samples, 0}) {
    for (bool forward : {true, false}) {
      if (handle == nullptr) handle = createWithHints(def, samples, forward);
    }
  }
  if (handle == nullptr) {
    logLine(def.log, "window: cannot open an OpenGL 3.3 core window: " + glfwErrorText());
    glfwTerminate();
    return nullptr;
  }
  glfwMakeContextCurrent(handle);
  const bool software = isSoftwareRenderer();
  // The renderer's name is known only once a context exists, and the sample count is fixed at
  // creation. Dropping multisampling on a CPU renderer therefore means destroying this window and
  // creating another.
  if (software && def.samples > 0 && !def.multisampleInSoftware) {
    glfwDestroyWindow(handle);
    handle = nullptr;
    for (bool forward : {true, false}) {
      if (handle == nullptr) handle = createWithHints(def, 0, forward);
    }
    if (handle == nullptr) {
      logLine(def.log, "window: cannot open an OpenGL 3.3 core window: " + glfwErrorText());
      glfwTerminate();
      return nullptr;
    }
  }
  std::unique_ptr<Window> window(new Window());
  // From here the destructor owns the handle and the shutdown of GLFW.
  window->handle_ = handle;
  window->log_ = def.log;
  window->software_ = software;
  // GLFW keeps this raw address, so the Window must stay where it is in memory. Moving the
  // unique_ptr does not move the object.
  glfwSetWindowUserPointer(handle, window.get());
  // The window may have been created anew above, and setVsync acts on whichever context is
  // current.
  glfwMakeContextCurrent(handle);
  glfwSetKeyCallback(handle, &Window::onKey);
  glfwSetMouseButtonCallback(handle, &Window::onMouseButton);
  glfwSetScrollCallback(handle, &Window::onScroll);
  glfwSetWindowFocusCallback(handle, &Window::onFocus);
  glfwSetWindowIconifyCallback(handle, &Window::onIconify);
  glfwSetWindowCloseCallback(handle, &Window::onClose);
  window->setVsync(def.vsync);
  glfwGetWindowPos(handle, &window->windowedPosition_.x, &window->windowedPosition_.y);
  window->windowedSize_ = window->windowSize();
  if (def.fullscreen) window->setFullscreen(true);
  // Read after the possible switch to full screen, so that it describes the resulting mode.
  window->pending_.framebufferSize = window->framebufferSize();
  if (def.visible) glfwShowWindow(handle);
  return window;
}

Window::~Window() {
  // The window goes before the library. Terminating GLFW ends it for the whole process, so no
  // other GLFW window may still be in use at this point.
  glfwDestroyWindow(handle_);
  glfwTerminate();
}

void Window::onKey(GLFWwindow* handle, int key, int /*scancode*/, int action, int /*mods*/) {
  // A repeat is not GLFW_PRESS, so passing it on would read as a release of a key still held.
  if (action == GLFW_REPEAT) return;
  RawInput& in = owner(handle).pending_;
  Key k{};
  int engineKey = 0;
  // Named keys are tried first because engineKeyOf knows them as well. Were A stored in otherKeys,
  // RawInput::code would not find it, since it looks for A in keys.
  if (keyOf(key, k))
    setHeld(in.key(k), action == GLFW_PRESS);
  else if (engineKeyOf(key, engineKey))
    setHeld(in.otherKeys[engineKey], action == GLFW_PRESS);
}

void Window::onMouseButton(GLFWwindow* handle, int button, int action, int /*mods*/) {
  if (button == GLFW_MOUSE_BUTTON_LEFT) setHeld(owner(handle).pending_.mouseButton0, action == GLFW_PRESS);
}

void Window::onFocus(GLFWwindow* handle, int focused) {
  // Held keys need no handling here: when focus is lost, GLFW sends releases for them and for
  // mouse buttons itself.
  owner(handle).pending_.events.push_back(focused ? WindowEvent::FocusGained : WindowEvent::FocusLost);
}

void Window::onIconify(GLFWwindow* handle, int iconified) {
  owner(handle).pending_.events.push_back(iconified ? WindowEvent::Iconified : WindowEvent::Restored);
}

void Window::onScroll(GLFWwindow* handle, double /*x*/, double y) {
  // Adds up, since one poll can deliver several scroll events.
  owner(handle).pending_.wheel += static_cast<float>(y);
}

// GLFW has already set its own close flag by now. poll resets closeRequested, but shouldClose
// stays true until that flag is cleared.
void Window::onClose(GLFWwindow* handle) { owner(handle).pending_.closeRequested = true; }

// Pads have no button callbacks in GLFW, so edges come from comparing this sample with the state
// kept from the last. A tap that starts and ends between two samples leaves no edge.
void Window::sampleGamepads() {
  for (int i = 0; i < kGamepadCount; ++i) {
    GamepadSample& pad = pending_.gamepads[static_cast<std::size_t>(i)];
    GLFWgamepadstate state{};
    const bool connected =
        glfwJoystickIsGamepad(GLFW_JOYSTICK_1 + i) && glfwGetGamepadState(GLFW_JOYSTICK_1 + i, &state);
    if (!connected) state = GLFWgamepadstate{};  // a pad pulled out lets go of its buttons
    pad.connected = connected;
    pad.leftStickX = state.axes[GLFW_GAMEPAD_AXIS_LEFT_X];
    setHeld(pad.dpadLeft, state.buttons[GLFW_GAMEPAD_BUTTON_DPAD_LEFT] == GLFW_PRESS);
    setHeld(pad.dpadRight, state.buttons[GLFW_GAMEPAD_BUTTON_DPAD_RIGHT] == GLFW_PRESS);
    setHeld(pad.dpadUp, state.buttons[GLFW_GAMEPAD_BUTTON_DPAD_UP] == GLFW_PRESS);
    setHeld(pad.dpadDown, state.buttons[GLFW_GAMEPAD_BUTTON_DPAD_DOWN] == GLFW_PRESS);
    const float sx = state.axes[GLFW_GAMEPAD_AXIS_LEFT_X], sy = state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
    // Exactly 0.5 is not yet a push. Samples of 0.3, 0.7 and 0.8 to the right give one press, as
    // stickRight changes only once.
    setHeld(pad.stickLeft, sx < -kStickPush);
    setHeld(pad.stickRight, sx > kStickPush);
    setHeld(pad.stickUp, sy < -kStickPush);  // GLFW's stick y grows downward
    setHeld(pad.stickDown, sy > kStickPush);
    setHeld(pad.a, state.buttons[GLFW_GAMEPAD_BUTTON_A] == GLFW_PRESS);
    setHeld(pad.b, state.buttons[GLFW_GAMEPAD_BUTTON_B] == GLFW_PRESS);
  }
}

// Callbacks run inside glfwPollEvents, so the keys, wheel and events of this frame are in pending_
// before the rest is sampled. Call it once per frame: a second call would return the held states
// without the edges already handed out.
RawInput Window::poll() {
  glfwPollEvents();
  sampleGamepads();
  double x = 0.0, y = 0.0;
  glfwGetCursorPos(handle_, &x, &y);
  const glm::ivec2 window = windowSize();
  pending_.framebufferSize = framebufferSize();
  pending_.pointer = cursorToPixels({x, y}, window, pending_.framebufferSize);
  // Tested in window coordinates, before the flip and scaling; the right and bottom limits lie
  // outside.
  pending_.pointerInside = x >= 0.0 && y >= 0.0 && x < window.x && y < window.y;
  // The copy has to be taken before the clearing below, which would otherwise wipe this frame's
  // edges.
  RawInput frame = pending_;
  // The next frame starts from the held states; edges and events belong to this one.
  for (ButtonState& k : pending_.keys) clearEdges(k);
  // Entries stay in the map, as removing them would forget which keys are down.
  for (auto& [code, k] : pending_.otherKeys) clearEdges(k);
  for (GamepadSample& pad : pending_.gamepads) {
    for (ButtonState* b : {&pad.dpadLeft, &pad.dpadRight, &pad.dpadUp, &pad.dpadDown, &pad.stickLeft, &pad.stickRight,
                           &pad.stickUp, &pad.stickDown, &pad.a, &pad.b})
      clearEdges(*b);
  }
  clearEdges(pending_.mouseButton0);
  pending_.wheel = 0.0f;
  pending_.events.clear();
  pending_.closeRequested = false;
  return frame;
}

void Window::swapBuffers() { glfwSwapBuffers(handle_); }

bool Window::shouldClose() const { return glfwWindowShouldClose(handle_) == GLFW_TRUE; }

// Sets the flag directly, without GLFW calling onClose. shouldClose reports it, while
// closeRequested in the polled input does not.
void Window::requestClose() { glfwSetWindowShouldClose(handle_, GLFW_TRUE); }

// Applies to the current context. The choice is stored so that setFullscreen can restore it.
void Window::setVsync(bool on) {
  vsync_ = on;
  glfwSwapInterval(on ? 1 : 0);
}

void Window::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  // Only entering needs a monitor; leaving works without one. On this failure fullscreen_ stays
  // false, so a later call can try again.
  if (on && mode == nullptr) {
    logLine(log_, "window: no monitor to go full screen on");
    return;
  }
  if (on) {
    // Must be read before the switch, after which GLFW reports the full-screen placement.
    glfwGetWindowPos(handle_, &windowedPosition_.x, &windowedPosition_.y);
    windowedSize_ = windowSize();
    // Uses the monitor's current video mode, so the desktop resolution does not change.
    glfwSetWindowMonitor(handle_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
  } else {
    // A null monitor means windowed mode, where the refresh rate is ignored.
    glfwSetWindowMonitor(handle_, nullptr, windowedPosition_.x, windowedPosition_.y, windowedSize_.x,
                         windowedSize_.y, GLFW_DONT_CARE);
  }
  fullscreen_ = on;
  setVsync(vsync_);  // some platforms reset the swap interval with the monitor
}

void Window::setTitle(const std::string& title) { glfwSetWindowTitle(handle_, title.c_str()); }

void Window::setClipboardText(const std::string& text) { glfwSetClipboardString(handle_, text.c_str()); }

// In pixels, as OpenGL viewports need, whereas windowSize gives screen coordinates, the unit of
// the cursor. poll needs both to convert between them.
glm::ivec2 Window::framebufferSize() const {
  glm::ivec2 size{0};
  glfwGetFramebufferSize(handle_, &size.x, &size.y);
  return size;
}

glm::ivec2 Window::windowSize() const {
  glm::ivec2 size{0};
  glfwGetWindowSize(handle_, &size.x, &size.y);
  return size;
}

// Seconds since GLFW was initialised, unless its timer is set elsewhere.
double Window::time() const { return glfwGetTime(); }

}  // namespace sk::desktop
