#include "desktop/render/scene_batch.h"

#include <algorithm>
#include <cmath>

#include "desktop/render/textures.h"

namespace sk::desktop {
namespace {

// The blob texture is fully dark out to kBlobCore of its radius; the disc is sized so that the dark core
// reaches kShadowMargin past the caster's footprint and the soft edge shows round even a low object.
constexpr float kBlobCore = 0.6f;
constexpr float kShadowMargin = 0.2f;
constexpr float kShadowMaxShift = 1.5f;    // metres the disc may slide away from under its caster
constexpr float kShadowFadeHeight = 8.0f;  // height above the ground where a shadow has faded out
constexpr float kShadowLift = 0.02f;       // above the ground, with polygon offset, against z-fighting
constexpr float kPlaneSize = 10.0f;

glm::vec2 flat(glm::vec4 axis) { return {axis.x, axis.z}; }

float cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

float distanceSquared(const MeshInstance& instance, glm::vec3 from) {
  const glm::vec3 d = glm::vec3(instance.model[3]) - from;
  return glm::dot(d, d);
}

}  // namespace

void SceneBatch::clear() {
  for (auto& list : opaque) list.clear();
  shadows.clear();
  blended.clear();
  blendedRuns.clear();
}

glm::vec3 primitiveHalfExtents(MeshShape primitive) {
  switch (primitive) {
    case MeshShape::Cube:
    case MeshShape::Sphere:
      return {0.5f, 0.5f, 0.5f};
    case MeshShape::Cylinder:
    case MeshShape::Capsule:
      return {0.5f, 1.0f, 0.5f};
    case MeshShape::Plane:
      return {5.0f, 0.0f, 5.0f};
    case MeshShape::Quad:
      return {0.5f, 0.5f, 0.0f};
  }
  return {0.5f, 0.5f, 0.5f};
}

std::pair<glm::mat4, float> shadowPlacement(MeshShape primitive, const glm::mat4& model,
                                            const BlobShadows& shadows, glm::vec3 lightDirection) {
  const glm::vec3 half = primitiveHalfExtents(primitive);
  const glm::vec3 center(model[3]);
  // The two local axes that span the largest footprint seen from above; works for boxes turned about y
  // as well as for a cylinder lying on its side.
  const glm::vec2 axes[3] = {flat(model[0]) * half.x, flat(model[1]) * half.y, flat(model[2]) * half.z};
  std::pair<int, int> best{0, 2};
  float bestArea = std::abs(cross2(axes[0], axes[2]));
  for (const auto& [a, b] : {std::pair{0, 1}, std::pair{1, 2}}) {
    const float area = std::abs(cross2(axes[a], axes[b]));
    if (area > bestArea) {
      bestArea = area;
      best = {a, b};
    }
  }
  const float height = center.y - shadows.groundHeight;
  const float alpha = shadows.opacity * std::clamp(1.0f - height / kShadowFadeHeight, 0.0f, 1.0f);
  if (bestArea <= 1e-6f || height < -0.5f || alpha <= 0.0f) return {glm::mat4(1.0f), 0.0f};
  auto grown = [](glm::vec2 axis) {
    const float length = glm::length(axis);
    return length > 0.0f ? axis * ((length + kShadowMargin) / (kBlobCore * length) * 2.0f / kPlaneSize)
                         : axis;
  };
  const glm::vec2 u = grown(axes[best.first]);
  const glm::vec2 v = grown(axes[best.second]);
  glm::mat4 placed(1.0f);
  placed[0] = glm::vec4(u.x, 0.0f, u.y, 0.0f);
  placed[1] = glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
  placed[2] = glm::vec4(v.x, 0.0f, v.y, 0.0f);
  // Slid along the light's ground direction by the caster's height, as a real shadow would be.
  glm::vec2 shift{0.0f};
  if (lightDirection.y < -1e-3f)
    shift = glm::vec2(lightDirection.x, lightDirection.z) * (height / -lightDirection.y);
  if (glm::length(shift) > kShadowMaxShift) shift *= kShadowMaxShift / glm::length(shift);
  placed[3] = glm::vec4(center.x + shift.x, shadows.groundHeight + kShadowLift, center.z + shift.y, 1.0f);
  return {placed, alpha};
}

int SceneBatcher::textureLayer(const std::string& name) {
  if (name.empty()) return 0;
  for (std::size_t i = 0; i < kSurfaceTextureNames.size(); ++i) {
    if (kSurfaceTextureNames[i] == name) return static_cast<int>(i);
  }
  if (reported_.insert(name).second) logLine(log_, "render: unknown texture '" + name + "', drawn white");
  return 0;
}

void SceneBatcher::build(const DrawList& list, SceneBatch& out) {
  out.clear();
  const int blobLayer = textureLayer("blob");
  struct Blended {
    float distance;
    MeshShape primitive;
    MeshInstance instance;
  };
  std::vector<Blended> blended;
  for (const MeshDraw& draw : list.meshes) {
    if (draw.colour.a <= 0.0f) continue;
    const MeshInstance instance{
        draw.model, draw.colour,
        glm::vec4(glm::vec3(draw.emission), static_cast<float>(textureLayer(draw.texture))),
        glm::vec4(draw.textureOffset, draw.textureScale)};
    if (draw.colour.a < 1.0f) {
      blended.push_back(
          {glm::length(glm::vec3(draw.model[3]) - list.camera.position), draw.primitive, instance});
    } else {
      out.opaque[static_cast<std::size_t>(draw.primitive)].push_back(instance);
    }
    if (draw.castsShadow) {
      const auto [placed, alpha] =
          shadowPlacement(draw.primitive, draw.model, list.shadows, list.light.direction);
      if (alpha > 0.0f) {
        out.shadows.push_back({placed, glm::vec4(0.0f, 0.0f, 0.0f, alpha),
                               glm::vec4(0.0f, 0.0f, 0.0f, static_cast<float>(blobLayer)),
                               glm::vec4(0.0f, 0.0f, 1.0f, 1.0f)});
      }
    }
  }
  // Near to far, so the depth test spares the fragments behind the first things drawn.
  for (auto& instances : out.opaque) {
    std::sort(instances.begin(), instances.end(), [&](const MeshInstance& a, const MeshInstance& b) {
      return distanceSquared(a, list.camera.position) < distanceSquared(b, list.camera.position);
    });
  }
  std::stable_sort(blended.begin(), blended.end(),
                   [](const Blended& a, const Blended& b) { return a.distance > b.distance; });
  for (const Blended& b : blended) {
    if (out.blendedRuns.empty() || out.blendedRuns.back().primitive != b.primitive) {
      out.blendedRuns.push_back({b.primitive, static_cast<int>(out.blended.size()), 0});
    }
    out.blended.push_back(b.instance);
    ++out.blendedRuns.back().count;
  }
}

}  // namespace sk::desktop
