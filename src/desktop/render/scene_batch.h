#pragma once
// The world pass on the CPU: mesh draws sorted into per-shape instance lists (opaque ones near to far,
// blended ones far to near) plus one soft shadow disc per shadow caster. Nothing here touches OpenGL.

#include <array>
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desktop/render/draw_list.h"
#include "desktop/window/log.h"

namespace sk::desktop {

// Laid out as the instance attributes of the world shader.
struct MeshInstance {
  glm::mat4 model{1.0f};
  glm::vec4 colour{1.0f};
  glm::vec4 emissionLayer{0.0f};                  // rgb emission, w the surface texture layer
  glm::vec4 uvTransform{0.0f, 0.0f, 1.0f, 1.0f};  // offset xy, scale zw
};

struct BlendedRun {
  MeshShape primitive;
  int first;  // into SceneBatch::blended
  int count;
};

struct SceneBatch {
  std::array<std::vector<MeshInstance>, kMeshShapeCount> opaque;
  std::vector<MeshInstance> shadows;    // drawn with the Plane primitive and the "blob" layer
  std::vector<MeshInstance> blended;    // far to near
  std::vector<BlendedRun> blendedRuns;  // consecutive blended draws of one shape share a draw call

  void clear();
};

// World-space half extents of a unit primitive before its model matrix.
[[nodiscard]] glm::vec3 primitiveHalfExtents(MeshShape primitive);

// Plane-primitive model matrix of the shadow disc under `model`, lying at groundHeight and slid a little
// away from the light; the alpha to draw it with fades as the object rises. Alpha 0: nothing to show.
[[nodiscard]] std::pair<glm::mat4, float> shadowPlacement(MeshShape primitive, const glm::mat4& model,
                                                          const BlobShadows& shadows,
                                                          glm::vec3 lightDirection);

class SceneBatcher {
 public:
  explicit SceneBatcher(LogFn log) : log_(std::move(log)) {}

  void build(const DrawList& list, SceneBatch& out);
  // Layer of a surface texture; unknown names give "white" and one log line per name.
  [[nodiscard]] int textureLayer(const std::string& name);

 private:
  LogFn log_;
  std::set<std::string, std::less<>> reported_;
};

}  // namespace sk::desktop
