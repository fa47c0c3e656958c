#pragma once
// Draws a DrawList with OpenGL 3.3 core: opaque meshes instanced (one draw call per shape, near to far),
// the sky behind them, soft shadow discs, blended meshes far to near, then the whole UI in one call.

#include <glm/glm.hpp>
#include <memory>

#include "desktop/render/draw_list.h"
#include "desktop/render/shaders.h"
#include "desktop/render/ui_batch.h"
#include "desktop/window/log.h"

namespace sk::desktop {

struct RendererDef {
  UiAtlasDef ui;
  ShaderDialect dialect = ShaderDialect::Desktop330;
  LogFn log;
};

struct FrameStats {
  int drawCalls = 0;
  int meshInstances = 0;
  int shadowDiscs = 0;
  int uiTriangles = 0;
};

class Renderer {
 public:
  // Needs the window's OpenGL context current. Null, with one log line, when a shader does not build.
  [[nodiscard]] static std::unique_ptr<Renderer> create(const RendererDef& def);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void render(const DrawList& list, glm::ivec2 framebufferSize);
  [[nodiscard]] const FrameStats& lastFrame() const { return stats_; }
  // Fonts and sprite cells, for a front end that measures text.
  [[nodiscard]] const UiAtlas& uiAtlas() const;

 private:
  struct Gpu;
  explicit Renderer(std::unique_ptr<Gpu> gpu);

  std::unique_ptr<Gpu> gpu_;
  FrameStats stats_;
};

}  // namespace sk::desktop
