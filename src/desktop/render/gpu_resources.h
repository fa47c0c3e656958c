#pragma once
// The OpenGL objects the renderer keeps for its lifetime: programs and their uniforms, the unit meshes with
// their instance attributes, the surface texture array, the UI atlas texture and the streamed buffers.

#include <array>
#include <cstddef>

#include "desktop/render/draw_list.h"
#include "desktop/render/gl.h"
#include "desktop/render/shaders.h"
#include "desktop/render/ui_batch.h"
#include "desktop/window/log.h"

namespace sk::desktop {

struct GpuMesh {
  GLuint vao = 0;
  GLuint vertices = 0;
  GLuint indices = 0;
  GLsizei indexCount = 0;
  bool closed = true;  // closed shapes are culled; Plane and Quad show both sides
};

struct WorldUniforms {
  GLint viewProjection = -1, surfaces = -1, cameraPosition = -1, toLight = -1, lightColour = -1, ambient = -1,
        fogColour = -1, fog = -1, specular = -1;
};
struct SkyUniforms {
  GLint inverseViewProjection = -1, cameraPosition = -1, zenith = -1, horizon = -1, toLight = -1,
        lightColour = -1;
};
struct UiUniforms {
  GLint transform = -1, atlas = -1;
};

class GpuResources {
 public:
  GpuResources() = default;
  ~GpuResources();
  GpuResources(const GpuResources&) = delete;
  GpuResources& operator=(const GpuResources&) = delete;

  // False, with one log line, when a shader does not build; the rest is made regardless.
  bool create(ShaderDialect dialect, const UiAtlas& atlas, const LogFn& log);

  // Points a mesh's instance attributes at `first` in the instance buffer and draws `count` copies.
  void drawInstances(MeshShape primitive, std::size_t first, GLsizei count) const;

  GLuint world = 0;
  GLuint sky = 0;
  GLuint ui = 0;
  WorldUniforms worldUniforms;
  SkyUniforms skyUniforms;
  UiUniforms uiUniforms;
  std::array<GpuMesh, kMeshShapeCount> meshes{};
  GLuint instanceBuffer = 0;
  GLuint emptyVao = 0;  // the sky's full-screen triangle needs no attributes
  GLuint uiVao = 0;
  GLuint uiBuffer = 0;
  GLuint surfaces = 0;  // texture array, one layer per kSurfaceTextureNames entry
  GLuint atlasTexture = 0;

 private:
  bool buildPrograms(ShaderDialect dialect, const LogFn& log);
  void buildMeshes();
  void buildUiBuffers();
  void buildTextures(const UiAtlas& atlas);
};

}  // namespace sk::desktop
