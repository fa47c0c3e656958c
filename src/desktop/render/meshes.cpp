#include "desktop/render/meshes.h"

#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

namespace sk::desktop {
namespace {

constexpr int kSegments = 16;  // around the y axis; software renderers pay per vertex
constexpr int kRings = 12;     // pole to pole of a sphere
constexpr float kPi = std::numbers::pi_v<float>;

void addQuad(MeshData& mesh, glm::vec3 center, glm::vec3 u, glm::vec3 v, glm::vec3 normal) {
  const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
  mesh.vertices.push_back({center - u - v, normal, {0.0f, 0.0f}});
  mesh.vertices.push_back({center + u - v, normal, {1.0f, 0.0f}});
  mesh.vertices.push_back({center + u + v, normal, {1.0f, 1.0f}});
  mesh.vertices.push_back({center - u + v, normal, {0.0f, 1.0f}});
  for (int i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(static_cast<std::uint16_t>(base + i));
}

// Each face's texture runs left to right and bottom to top as seen from outside, with the top face's
// u along +x and v along +z, so that a texture offset by a position moves with the world's axes.
MeshData makeCube() {
  struct Face {
    glm::vec3 normal, u, v;
  };
  constexpr Face kFaces[6] = {
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
  };
  MeshData mesh;
  for (const Face& f : kFaces) addQuad(mesh, f.normal * 0.5f, f.u * 0.5f, f.v * 0.5f, f.normal);
  return mesh;
}

// A grid of rows × (kSegments + 1) vertices; the seam column is doubled so the uv wraps cleanly.
void addGridIndices(MeshData& mesh, std::uint16_t base, int rows) {
  const int stride = kSegments + 1;
  for (int r = 0; r + 1 < rows; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const auto a = static_cast<std::uint16_t>(base + r * stride + s);
      const auto b = static_cast<std::uint16_t>(a + stride);
      for (std::uint16_t i : {a, b, static_cast<std::uint16_t>(b + 1), a, static_cast<std::uint16_t>(b + 1),
                              static_cast<std::uint16_t>(a + 1)}) {
        mesh.indices.push_back(i);
      }
    }
  }
}

glm::vec3 ringPoint(float phi, float theta) {
  return {std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
}

// Sphere of radius 0.5; with a nonzero stretch, the two halves move apart by it (a capsule).
MeshData makeRoundShape(float stretch) {
  MeshData mesh;
  const int halfRings = kRings / 2;
  const float vSpan = 1.0f + 2.0f * stretch;
  for (int half = 0; half < 2; ++half) {
    const float shift = half == 0 ? stretch : -stretch;
    for (int r = 0; r <= halfRings; ++r) {
      const float phi = kPi * static_cast<float>(half * halfRings + r) / static_cast<float>(kRings);
      for (int s = 0; s <= kSegments; ++s) {
        const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(kSegments);
        const glm::vec3 n = ringPoint(phi, theta);
        const glm::vec3 p = n * 0.5f + glm::vec3(0.0f, shift, 0.0f);
        mesh.vertices.push_back({p, n, {static_cast<float>(s) / kSegments, (p.y + vSpan * 0.5f) / vSpan}});
      }
    }
  }
  // Rings 0..half and half..end are separate grids; the band between the equators joins them.
  const int stride = kSegments + 1;
  addGridIndices(mesh, 0, halfRings + 1);
  addGridIndices(mesh, static_cast<std::uint16_t>(halfRings * stride), 2);
  addGridIndices(mesh, static_cast<std::uint16_t>((halfRings + 1) * stride), halfRings + 1);
  return mesh;
}

MeshData makeCylinder() {
  MeshData mesh;
  for (float y : {1.0f, -1.0f}) {
    for (int s = 0; s <= kSegments; ++s) {
      const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(kSegments);
      const glm::vec3 n{std::cos(theta), 0.0f, std::sin(theta)};
      mesh.vertices.push_back(
          {n * 0.5f + glm::vec3(0, y, 0), n, {static_cast<float>(s) / kSegments, y > 0 ? 1.0f : 0.0f}});
    }
  }
  addGridIndices(mesh, 0, 2);
  for (float y : {1.0f, -1.0f}) {
    const auto center = static_cast<std::uint16_t>(mesh.vertices.size());
    const glm::vec3 n{0.0f, y, 0.0f};
    mesh.vertices.push_back({{0.0f, y, 0.0f}, n, {0.5f, 0.5f}});
    for (int s = 0; s < kSegments; ++s) {
      const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(kSegments);
      const glm::vec2 c{std::cos(theta), std::sin(theta)};
      mesh.vertices.push_back({{c.x * 0.5f, y, c.y * 0.5f}, n, c * 0.5f + 0.5f});
    }
    for (int s = 0; s < kSegments; ++s) {
      mesh.indices.push_back(center);
      mesh.indices.push_back(static_cast<std::uint16_t>(center + 1 + s));
      mesh.indices.push_back(static_cast<std::uint16_t>(center + 1 + (s + 1) % kSegments));
    }
  }
  return mesh;
}

// Flips any triangle whose face points against its vertices' normals, so every shape winds one way
// whatever order its builder happened to use.
void orientOutward(MeshData& mesh) {
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const MeshVertex& a = mesh.vertices[mesh.indices[i]];
    const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
    const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
    const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f)
      std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
  }
}

}  // namespace

MeshData makePrimitiveMesh(MeshShape primitive) {
  MeshData mesh;
  switch (primitive) {
    case MeshShape::Cube:
      mesh = makeCube();
      break;
    case MeshShape::Sphere:
      mesh = makeRoundShape(0.0f);
      break;
    case MeshShape::Capsule:
      mesh = makeRoundShape(0.5f);
      break;
    case MeshShape::Cylinder:
      mesh = makeCylinder();
      break;
    case MeshShape::Plane:
      addQuad(mesh, {0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 1, 0});
      break;
    case MeshShape::Quad:
      addQuad(mesh, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
      break;
  }
  assert(!mesh.vertices.empty() && "every primitive has a mesh");
  orientOutward(mesh);
  return mesh;
}

}  // namespace sk::desktop
