/*
 * Gathers browser events into one pending input record and hands it out frame by frame. open()
 * creates the WebGL2 context and registers callbacks that carry the Page's address; the free
 * functions translate browser events and call Page methods, which change pending_. poll() adds the
 * canvas size and the gamepads, returns a copy, then keeps the held states and drops what belonged
 * to that frame. Pointer positions depend on css_ and framebuffer_, which fitCanvas() keeps
 * current.
 */
#include "web/page/page.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>

namespace sk::web {

using desktop::Key;
using desktop::RawInput;
using desktop::WindowEvent;

namespace {

// KeyboardEvent.code names, so that W A S D sit where they do on any keyboard layout.
struct KeyName {
  const char* code;
  Key key;
};
constexpr KeyName kKeys[] = {
    {"KeyA", Key::A},          {"KeyD", Key::D},           {"KeyW", Key::W},          {"KeyS", Key::S},
    {"ArrowLeft", Key::Left},  {"ArrowRight", Key::Right}, {"ArrowUp", Key::Up},      {"ArrowDown", Key::Down},
    {"Enter", Key::Enter},     {"NumpadEnter", Key::Enter}, {"Escape", Key::Escape}, {"Backspace", Key::Backspace},
    {"Delete", Key::Delete},   {"Space", Key::Space}};

EM_JS(int, sk_page_touch_screen, (), {
  return (window.matchMedia && window.matchMedia("(pointer: coarse)").matches) || navigator.maxTouchPoints > 0 ? 1 : 0;
});

Page& owner(void* data) { return *static_cast<Page*>(data); }

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
  if (e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;  // the browser's own shortcuts
  for (const KeyName& k : kKeys) {
    if (std::strcmp(e->code, k.code) != 0) continue;
    // Auto-repeat is not recorded, so holding a key counts as one press, yet it is still consumed
    // below.
    if (!e->repeat) owner(data).key(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;  // no scrolling by arrows or space, no going back by backspace
  }
  return EM_FALSE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
  // Presses and releases count for button 0 only; a move passes whatever its button field holds.
  if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  const int held = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? 1 : (type == EMSCRIPTEN_EVENT_MOUSEUP ? 0 : -1);
  owner(data).pointer(static_cast<double>(e->targetX), static_cast<double>(e->targetY), held);
  return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* data) {
  owner(data).touch(*e, type);
  return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* data) {
  // Pixels, lines or pages to notches; the wheel turned away from the player scrolls up (negative y).
  const double per = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : (e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0);
  // A delta of -200 pixels gives 200 / 100 = 2 notches; 3 lines downward give -1.
  owner(data).wheel(-e->deltaY / per);
  return EM_TRUE;
}

EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void* data) {
  owner(data).event(type == EMSCRIPTEN_EVENT_FOCUS ? WindowEvent::FocusGained : WindowEvent::FocusLost);
  return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
  owner(data).visibility(e->hidden != 0);
  return EM_FALSE;
}

}  // namespace

std::unique_ptr<Page> Page::open(const PageDef& def) {
  std::unique_ptr<Page> page(new Page());
  page->canvas_ = def.canvas;
  page->log_ = def.log;
  page->visibility_ = def.visibility;
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_TRUE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  const char* canvas = page->canvas_.c_str();
  page->context_ = emscripten_webgl_create_context(canvas, &attrs);
  // Failure comes back as zero or a negative result code, so only a positive handle is a context.
  if (page->context_ <= 0) {
    desktop::logLine(def.log, "page: this browser gives no WebGL2");
    return nullptr;
  }
  emscripten_webgl_make_context_current(page->context_);
  page->startMs_ = emscripten_get_now();
  page->touch_ = sk_page_touch_screen() != 0;
  // The callbacks keep this raw address. The Page is on the heap, so moving the unique_ptr does
  // not change it.
  void* self = page.get();
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, self, EM_FALSE, onKey);
  emscripten_set_keyup_callback(window, self, EM_FALSE, onKey);
  emscripten_set_mousedown_callback(canvas, self, EM_FALSE, onMouse);
  emscripten_set_mousemove_callback(canvas, self, EM_FALSE, onMouse);
  // A release outside the canvas still ends the press.
  emscripten_set_mouseup_callback(window, self, EM_FALSE, onMouse);
  emscripten_set_touchstart_callback(canvas, self, EM_FALSE, onTouch);
  emscripten_set_touchmove_callback(canvas, self, EM_FALSE, onTouch);
  emscripten_set_touchend_callback(canvas, self, EM_FALSE, onTouch);
  emscripten_set_touchcancel_callback(canvas, self, EM_FALSE, onTouch);
  emscripten_set_wheel_callback(canvas, self, EM_FALSE, onWheel);
  emscripten_set_blur_callback(window, self, EM_FALSE, onFocus);
  emscripten_set_focus_callback(window, self, EM_FALSE, onFocus);
  emscripten_set_visibilitychange_callback(self, EM_FALSE, onVisibility);
  // Events may come before the first poll(), and pointer() scales by framebuffer_, which starts at
  // 0.
  page->fitCanvas();
  return page;
}

Page::~Page() {
  // Removes the module's HTML5 listeners, not just this Page's. It comes first because the
  // callbacks hold this object's address.
  emscripten_html5_remove_all_event_listeners();
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void Page::visibility(bool hidden) {
  // Queued before the callback runs, so a poll() made from inside the callback already returns the
  // event.
  event(hidden ? WindowEvent::Iconified : WindowEvent::Restored);
  if (visibility_) visibility_(hidden);
}

double Page::time() const { return (emscripten_get_now() - startMs_) / 1000.0; }

void Page::key(const char* code, bool down) {
  for (const KeyName& k : kKeys)
    if (std::strcmp(code, k.code) == 0) desktop::setHeld(pending_.key(k.key), down);
}

// On a canvas of 400 x 300 CSS pixels with an 800 x 600 framebuffer, the CSS point (100, 75)
// becomes (200, 450).
void Page::pointer(double cssX, double cssY, int held) {
  // Pixels from the bottom-left corner, as the desktop window gives them.
  pending_.pointer = {static_cast<float>(cssX / css_.x * framebuffer_.x),
                      static_cast<float>((css_.y - cssY) / css_.y * framebuffer_.y)};
  // The far edges are outside: at a width of 400, x = 399 is inside and 400 is not. The position
  // itself is not clamped.
  pending_.pointerInside = cssX >= 0 && cssY >= 0 && cssX < css_.x && cssY < css_.y;
  if (held >= 0) desktop::setHeld(pending_.mouseButton0, held == 1);
}

void Page::touch(const EmscriptenTouchEvent& e, int phase) {
  touch_ = true;
  for (int i = 0; i < e.numTouches; ++i) {
    const EmscriptenTouchPoint& t = e.touches[i];
    // The list also holds fingers that did not change. Without this skip, a second finger lifting
    // would end the first one's press.
    if (!t.isChanged) continue;
    // A finger claims the pointer only by touching down while none holds it. If fingers 0 and 1
    // are down and 0 lifts, the press ends and 1 stays ignored until it touches down anew.
    if (phase == EMSCRIPTEN_EVENT_TOUCHSTART && finger_ < 0) {
      finger_ = t.identifier;
      pointer(static_cast<double>(t.targetX), static_cast<double>(t.targetY), 1);
    } else if (t.identifier == finger_) {
      const bool ends = phase == EMSCRIPTEN_EVENT_TOUCHEND || phase == EMSCRIPTEN_EVENT_TOUCHCANCEL;
      pointer(static_cast<double>(t.targetX), static_cast<double>(t.targetY), ends ? 0 : -1);
      if (ends) finger_ = -1;
    }
  }
}

void Page::fitCanvas() {
  double w = 0, h = 0;
  emscripten_get_element_css_size(canvas_.c_str(), &w, &h);
  // A collapsed canvas measures 0; both sides then become 1, so pointer() does not divide by zero.
  if (w < 1 || h < 1) w = h = 1;
  css_ = {w, h};
  const double ratio = emscripten_get_device_pixel_ratio();
  // Rounded to whole pixels: 411 x 731 CSS pixels at a ratio of 2.625 give 1079 x 1919.
  const glm::ivec2 want{static_cast<int>(std::lround(w * ratio)), static_cast<int>(std::lround(h * ratio))};
  // Setting a canvas's size clears its drawing buffer even when the size is the same, so it is
  // done only on a change.
  if (want != framebuffer_) {
    emscripten_set_canvas_element_size(canvas_.c_str(), want.x, want.y);
    framebuffer_ = want;
  }
}

void Page::sampleGamepads() {
  // The status calls below read the snapshot taken here. If it fails, the pads keep their previous
  // states.
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
  const int count = emscripten_get_num_gamepads();
  for (int i = 0; i < desktop::kGamepadCount; ++i) {
    desktop::GamepadSample& pad = pending_.gamepads[static_cast<std::size_t>(i)];
    EmscriptenGamepadEvent state{};
    // Only the standard layout says which button is which; a pad pulled out lets go of its buttons.
    const bool connected = i < count && emscripten_get_gamepad_status(i, &state) == EMSCRIPTEN_RESULT_SUCCESS &&
                           state.connected && std::strcmp(state.mapping, "standard") == 0;
    // The emptied state has no buttons and no axes, so everything below reads as released and the
    // stick as centred.
    if (!connected) state = EmscriptenGamepadEvent{};
    auto button = [&state](int b) { return b < state.numButtons && state.digitalButton[b] != 0; };
    const float sx = state.numAxes > 0 ? static_cast<float>(state.axis[0]) : 0.0f;
    const float sy = state.numAxes > 1 ? static_cast<float>(state.axis[1]) : 0.0f;
    pad.connected = connected;
    pad.leftStickX = sx;
    desktop::setHeld(pad.dpadUp, button(12));
    desktop::setHeld(pad.dpadDown, button(13));
    desktop::setHeld(pad.dpadLeft, button(14));
    desktop::setHeld(pad.dpadRight, button(15));
    // The comparisons are strict: a stick at exactly kStickPush is not yet pushed.
    desktop::setHeld(pad.stickLeft, sx < -desktop::kStickPush);
    desktop::setHeld(pad.stickRight, sx > desktop::kStickPush);
    desktop::setHeld(pad.stickUp, sy < -desktop::kStickPush);  // the Gamepad API's y grows downward
    desktop::setHeld(pad.stickDown, sy > desktop::kStickPush);
    desktop::setHeld(pad.a, button(0));
    desktop::setHeld(pad.b, button(1));
  }
}

RawInput Page::poll() {
  fitCanvas();
  sampleGamepads();
  pending_.framebufferSize = framebuffer_;
  RawInput frame = pending_;
  // The next frame starts from the held states; edges and events belong to this one.
  for (desktop::ButtonState& k : pending_.keys) desktop::clearEdges(k);
  // A button added to sampleGamepads() must be listed here too, or its edges would carry over into
  // later frames.
  for (desktop::GamepadSample& pad : pending_.gamepads) {
    for (desktop::ButtonState* b : {&pad.dpadLeft, &pad.dpadRight, &pad.dpadUp, &pad.dpadDown, &pad.stickLeft,
                                    &pad.stickRight, &pad.stickUp, &pad.stickDown, &pad.a, &pad.b})
      desktop::clearEdges(*b);
  }
  desktop::clearEdges(pending_.mouseButton0);
  // wheel() adds up, so leftover notches would count again in the next frame. The pointer position
  // is a state and stays.
  pending_.wheel = 0.0f;
  pending_.events.clear();
  return frame;
}

}  // namespace sk::web
