// The browser page as the game's window: a WebGL2 context on the page's canvas, which fills the page
// and is kept at the screen's pixel density, and the page's input between two frames (keys, mouse,
// the first finger of a touch, the Gamepad API, focus and visibility) collected as the desktop window
// collects it, so the desktop's input mapping and feed serve both.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "desktop/window/input.h"
#include "desktop/window/log.h"

struct EmscriptenTouchEvent;

namespace sk::web {

struct PageDef {
  std::string canvas = "#canvas";  // CSS selector of the canvas to draw on
  desktop::LogFn log;
  // Called at once when the page is hidden (true) or shown again: no frame runs while it is hidden.
  std::function<void(bool hidden)> visibility;
};

class Page {
 public:
  // Null, with one log line, when the browser gives no WebGL2.
  [[nodiscard]] static std::unique_ptr<Page> open(const PageDef& def = {});
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // Fits the canvas to its size on the page, samples the gamepads and returns what happened since
  // the previous poll.
  [[nodiscard]] desktop::RawInput poll();

  [[nodiscard]] glm::ivec2 framebufferSize() const { return framebuffer_; }
  [[nodiscard]] double time() const;  // seconds since the page opened
  // A touch screen: found at start (a coarse pointer or touch points) or from the first touch.
  [[nodiscard]] bool touchDevice() const { return touch_; }

  // Event handlers (the browser calls them between frames).
  void key(const char* code, bool down);
  void pointer(double cssX, double cssY, int held);  // held: 1 down, 0 up, -1 unchanged (a move)
  void touch(const EmscriptenTouchEvent& e, int phase);
  void wheel(double notches) { pending_.wheel += static_cast<float>(notches); }
  void event(desktop::WindowEvent e) { pending_.events.push_back(e); }
  void visibility(bool hidden);

 private:
  Page() = default;
  void fitCanvas();
  void sampleGamepads();

  std::string canvas_;
  desktop::LogFn log_;
  std::function<void(bool)> visibility_;
  int context_ = 0;
  glm::ivec2 framebuffer_{0};
  glm::dvec2 css_{1.0};
  double startMs_ = 0;
  bool touch_ = false;
  long finger_ = -1;  // the touch that drives the pointer
  desktop::RawInput pending_;
};

}  // namespace sk::web
