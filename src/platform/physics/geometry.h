// Collider shapes in world space and the exact tests the physics runs on them: overlap, ray cast,
// point containment and bounding boxes. Pure functions, no scene objects.
//
// Touching counts as overlapping: two shapes overlap when the gap between their surfaces is at most
// kTouchSlop (1 mm). That covers float rounding at the coordinates a level uses (a float's step is
// 0.24 mm at 2 km), so a box resting exactly on another reads as touching wherever it stands and
// whichever order the numbers were computed in, while staying far below any size the game uses.
//
// Containment is closed: a point on the surface is inside. A ray whose origin is inside a shape (on
// its surface included) does not hit that shape. A NaN in a shape or point means no overlap, no
// containment and no hit; a ray with a NaN or infinite number hits nothing.
#pragma once

#include <optional>
#include <variant>

#include "platform/core/math.h"

namespace sk::platform {

inline constexpr float kTouchSlop = 1e-3f;

// Where a collider's object sits in the world. `scale` is the lossy world scale (per own axis).
struct Pose {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 scale{1.0f};
};

// Colliders as their object describes them, in the object's own space.
struct BoxDef {
  Vec3 center{0.0f};
  Vec3 size{1.0f};
};
struct SphereDef {
  Vec3 center{0.0f};
  float radius = 0.5f;
};
struct CapsuleDef {
  Vec3 center{0.0f};
  float radius = 0.5f;
  float height = 2.0f;  // full length along the axis, caps included
  int axis = 1;         // 0 = x, 1 = y, 2 = z
};

// World-space shapes.
struct Obb {
  Vec3 center{0.0f};
  glm::mat3 axes{1.0f};  // orthonormal columns: the box's own x, y, z
  Vec3 half{0.0f};       // half extents along those axes
};
struct Sphere {
  Vec3 center{0.0f};
  float radius = 0.0f;
};
// Points within `radius` of the segment a–b.
struct Capsule {
  Vec3 a{0.0f};
  Vec3 b{0.0f};
  float radius = 0.0f;
};
using Shape = std::variant<Obb, Sphere, Capsule>;

struct Aabb {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
};

// World shapes from a collider and its object's pose. Negative sizes and scales count by their
// magnitude. A sphere's radius scales by the largest axis scale; a capsule's radius by the larger of
// the two other axes' scales and its height by its own axis' scale; a capsule shorter than its
// diameter is a sphere.
[[nodiscard]] Obb makeObb(const BoxDef& box, const Pose& pose);
[[nodiscard]] Sphere makeSphere(const SphereDef& sphere, const Pose& pose);
[[nodiscard]] Capsule makeCapsule(const CapsuleDef& capsule, const Pose& pose);

// Overlap, touching included (see kTouchSlop). Symmetric in its arguments.
[[nodiscard]] bool overlaps(const Sphere& a, const Sphere& b);
[[nodiscard]] bool overlaps(const Sphere& a, const Capsule& b);
[[nodiscard]] bool overlaps(const Sphere& a, const Obb& b);
[[nodiscard]] bool overlaps(const Capsule& a, const Capsule& b);
[[nodiscard]] bool overlaps(const Capsule& a, const Obb& b);
[[nodiscard]] bool overlaps(const Obb& a, const Obb& b);
[[nodiscard]] inline bool overlaps(const Capsule& a, const Sphere& b) { return overlaps(b, a); }
[[nodiscard]] inline bool overlaps(const Obb& a, const Sphere& b) { return overlaps(b, a); }
[[nodiscard]] inline bool overlaps(const Obb& a, const Capsule& b) { return overlaps(b, a); }
[[nodiscard]] bool overlaps(const Shape& a, const Shape& b);

// Distance along the ray at which it enters the shape, if that is within maxDistance. `dir` is a unit
// vector. A ray starting inside the shape does not hit it.
[[nodiscard]] std::optional<float> raycast(const Sphere& s, Vec3 origin, Vec3 dir, float maxDistance);
[[nodiscard]] std::optional<float> raycast(const Capsule& c, Vec3 origin, Vec3 dir, float maxDistance);
[[nodiscard]] std::optional<float> raycast(const Obb& b, Vec3 origin, Vec3 dir, float maxDistance);
[[nodiscard]] std::optional<float> raycast(const Shape& shape, Vec3 origin, Vec3 dir, float maxDistance);

// Inside or on the surface.
[[nodiscard]] bool contains(const Sphere& s, Vec3 point);
[[nodiscard]] bool contains(const Capsule& c, Vec3 point);
[[nodiscard]] bool contains(const Obb& b, Vec3 point);
[[nodiscard]] bool contains(const Shape& shape, Vec3 point);

// The tightest axis-aligned box around the shape.
[[nodiscard]] Aabb boundsOf(const Sphere& s);
[[nodiscard]] Aabb boundsOf(const Capsule& c);
[[nodiscard]] Aabb boundsOf(const Obb& b);
[[nodiscard]] Aabb boundsOf(const Shape& shape);

// Axis-aligned boxes; touching boxes overlap.
[[nodiscard]] inline bool overlaps(const Aabb& a, const Aabb& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}
// True when `inner` lies within `outer`, faces included.
[[nodiscard]] inline bool contains(const Aabb& outer, const Aabb& inner) {
  return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z &&
         inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}
[[nodiscard]] inline Aabb unite(const Aabb& a, const Aabb& b) {
  return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
}
[[nodiscard]] inline Aabb fattened(const Aabb& a, float margin) {
  return {a.min - Vec3(margin), a.max + Vec3(margin)};
}
// Half the surface area: the cost a tree pays for a node of this size.
[[nodiscard]] inline float halfArea(const Aabb& a) {
  const Vec3 d = a.max - a.min;
  return d.x * d.y + d.y * d.z + d.z * d.x;
}

}  // namespace sk::platform
