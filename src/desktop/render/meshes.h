#pragma once
// Vertex data of the unit primitives (see MeshShape for their sizes), made once at start.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "desktop/render/draw_list.h"

namespace sk::desktop {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // triangles, counter-clockwise seen from outside
};

[[nodiscard]] MeshData makePrimitiveMesh(MeshShape primitive);

}  // namespace sk::desktop
