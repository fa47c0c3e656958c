#pragma once
// The desktop window: GLFW with an OpenGL 3.3 core context, and the input it collects between polls.
// One Window at a time: it owns GLFW's initialisation.

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "desktop/window/input.h"
#include "desktop/window/log.h"

struct GLFWwindow;

namespace sk::desktop {

struct WindowDef {
  int width = 1280;  // screen coordinates; scaled by the monitor's content scale on high-DPI screens
  int height = 720;
  std::string title = "Skerryrun";
  bool vsync = true;
  bool fullscreen = false;
  bool visible = true;
  int samples = 4;  // multisampling; dropped when the driver has none
  // Software OpenGL (llvmpipe) pays for every sample on the CPU: without this, it gets no multisampling.
  bool multisampleInSoftware = false;
  LogFn log;
};

class Window {
 public:
  // Null, with one log line naming the cause, when there is no display or no OpenGL 3.3.
  [[nodiscard]] static std::unique_ptr<Window> open(const WindowDef& def = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles pending events and samples gamepads; returns what happened since the previous poll.
  [[nodiscard]] RawInput poll();
  void swapBuffers();

  [[nodiscard]] bool shouldClose() const;
  void requestClose();
  void setVsync(bool on);
  [[nodiscard]] bool vsync() const { return vsync_; }
  void setFullscreen(bool on);
  [[nodiscard]] bool fullscreen() const { return fullscreen_; }
  void toggleFullscreen() { setFullscreen(!fullscreen_); }
  void setTitle(const std::string& title);
  void setClipboardText(const std::string& text);

  [[nodiscard]] glm::ivec2 framebufferSize() const;  // pixels: what the renderer draws and the UI uses
  [[nodiscard]] glm::ivec2 windowSize() const;       // screen coordinates
  [[nodiscard]] double time() const;                 // seconds since the window opened
  [[nodiscard]] bool softwareRendered() const { return software_; }

 private:
  Window() = default;
  static void onKey(GLFWwindow* handle, int key, int scancode, int action, int mods);
  static void onMouseButton(GLFWwindow* handle, int button, int action, int mods);
  static void onScroll(GLFWwindow* handle, double x, double y);
  static void onFocus(GLFWwindow* handle, int focused);
  static void onIconify(GLFWwindow* handle, int iconified);
  static void onClose(GLFWwindow* handle);

  void sampleGamepads();

  GLFWwindow* handle_ = nullptr;
  LogFn log_;
  RawInput pending_;
  bool vsync_ = true;
  bool fullscreen_ = false;
  bool software_ = false;
  glm::ivec2 windowedPosition_{0};
  glm::ivec2 windowedSize_{1280, 720};
};

}  // namespace sk::desktop
