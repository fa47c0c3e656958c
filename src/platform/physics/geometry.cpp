#include "platform/physics/geometry.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/physics/geometry_closest.h"

namespace sk::platform {

using internal::toBoxFrame;

namespace {

Vec3 placePoint(const Pose& pose, Vec3 local) { return pose.position + pose.rotation * (pose.scale * local); }

float maxComponent(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

float square(float v) { return v * v; }

[[maybe_unused]] bool isUnit(Vec3 dir) { return std::abs(glm::dot(dir, dir) - 1.0f) < 1e-3f; }

// NaN compares false, which would turn "no separating axis found" and "no reason to miss" into an
// overlap or a hit; the tests that could say yes check their inputs first.
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Sphere& s) { return finite(s.center) && std::isfinite(s.radius); }
bool finite(const Capsule& c) { return finite(c.a) && finite(c.b) && std::isfinite(c.radius); }
bool finite(const Obb& b) {
  return finite(b.center) && finite(b.half) && finite(b.axes[0]) && finite(b.axes[1]) && finite(b.axes[2]);
}
bool finiteRay(Vec3 origin, Vec3 dir, float maxDistance) {
  return finite(origin) && finite(dir) && maxDistance >= 0.0f;  // NaN distance fails too
}

// Entry distance of a ray whose origin is known to be outside the sphere.
std::optional<float> enterSphere(Vec3 center, float radius, Vec3 origin, Vec3 dir) {
  const Vec3 m = origin - center;
  const float b = glm::dot(m, dir);
  if (b > 0.0f) return std::nullopt;  // heading away
  // r² − |m − b·dir|² keeps precision for far origins, unlike b² − (|m|² − r²).
  const Vec3 nearest = m - b * dir;
  const float disc = radius * radius - glm::dot(nearest, nearest);
  if (disc < 0.0f) return std::nullopt;
  return std::max(0.0f, -b - std::sqrt(disc));
}

// Entry through the side of the cylinder around segment a–b, if the entry point lies between the
// ends. The origin is outside the capsule.
std::optional<float> enterCylinderSide(const Capsule& c, Vec3 origin, Vec3 dir) {
  const Vec3 axis = c.b - c.a;
  const float length = glm::length(axis);
  if (length <= 0.0f) return std::nullopt;
  const Vec3 u = axis / length;
  const Vec3 m = origin - c.a;
  const float mu = glm::dot(m, u), du = glm::dot(dir, u);
  const Vec3 mPerp = m - mu * u, dPerp = dir - du * u;
  const float qa = glm::dot(dPerp, dPerp);
  // Along the axis, or already within the infinite cylinder beyond an end: the caps decide.
  if (qa < 1e-12f || glm::dot(mPerp, mPerp) <= c.radius * c.radius) return std::nullopt;
  const float qb = glm::dot(mPerp, dPerp);
  if (qb >= 0.0f) return std::nullopt;
  // As for the sphere: from the point of closest approach across the axis, not from b² − ac,
  // which cancels badly for a far origin.
  const float tNearest = -qb / qa;
  const Vec3 nearest = mPerp + tNearest * dPerp;
  const float disc = c.radius * c.radius - glm::dot(nearest, nearest);
  if (disc < 0.0f) return std::nullopt;
  const float t = tNearest - std::sqrt(disc / qa);
  const float along = mu + t * du;
  if (along < 0.0f || along > length) return std::nullopt;
  return std::max(0.0f, t);
}

std::optional<float> within(std::optional<float> t, float maxDistance) {
  if (t && *t <= maxDistance) return t;
  return std::nullopt;
}

}  // namespace

Obb makeObb(const BoxDef& box, const Pose& pose) {
  return {placePoint(pose, box.center), glm::mat3_cast(glm::normalize(pose.rotation)),
          glm::abs(pose.scale * box.size) * 0.5f};
}

Sphere makeSphere(const SphereDef& sphere, const Pose& pose) {
  return {placePoint(pose, sphere.center), std::abs(sphere.radius) * maxComponent(glm::abs(pose.scale))};
}

Capsule makeCapsule(const CapsuleDef& capsule, const Pose& pose) {
  assert(capsule.axis >= 0 && capsule.axis <= 2);
  const int k = capsule.axis;
  const Vec3 s = glm::abs(pose.scale);
  const float radius = std::abs(capsule.radius) * std::max(s[(k + 1) % 3], s[(k + 2) % 3]);
  const float halfSegment = std::max(0.0f, 0.5f * std::abs(capsule.height) * s[k] - radius);
  const Vec3 center = placePoint(pose, capsule.center);
  Vec3 localAxis(0.0f);
  localAxis[k] = 1.0f;
  const Vec3 offset = glm::normalize(pose.rotation) * localAxis * halfSegment;
  return {center - offset, center + offset, radius};
}

// ---- Overlap ----

bool overlaps(const Sphere& a, const Sphere& b) {
  const Vec3 d = a.center - b.center;
  return glm::dot(d, d) <= square(a.radius + b.radius + kTouchSlop);
}

bool overlaps(const Sphere& a, const Capsule& b) {
  return internal::pointSegmentDistanceSq(a.center, b.a, b.b) <= square(a.radius + b.radius + kTouchSlop);
}

bool overlaps(const Sphere& a, const Obb& b) {
  return internal::pointBoxDistanceSq(toBoxFrame(b, a.center), b.half) <= square(a.radius + kTouchSlop);
}

bool overlaps(const Capsule& a, const Capsule& b) {
  return internal::closestSegmentSegment(a.a, a.b, b.a, b.b).distanceSq <=
         square(a.radius + b.radius + kTouchSlop);
}

bool overlaps(const Capsule& a, const Obb& b) {
  if (!finite(a) || !finite(b)) return false;
  const float d2 = internal::segmentBoxDistanceSq(toBoxFrame(b, a.a), toBoxFrame(b, a.b), b.half);
  return d2 <= square(a.radius + kTouchSlop);
}

bool overlaps(const Obb& a, const Obb& b) {
  return finite(a) && finite(b) && !internal::obbsSeparated(a, b, kTouchSlop);
}

bool overlaps(const Shape& a, const Shape& b) {
  return std::visit([](const auto& x, const auto& y) { return overlaps(x, y); }, a, b);
}

// ---- Ray casts ----

std::optional<float> raycast(const Sphere& s, Vec3 origin, Vec3 dir, float maxDistance) {
  assert(isUnit(dir));
  if (!finiteRay(origin, dir, maxDistance) || !finite(s) || contains(s, origin)) return std::nullopt;
  return within(enterSphere(s.center, s.radius, origin, dir), maxDistance);
}

std::optional<float> raycast(const Capsule& c, Vec3 origin, Vec3 dir, float maxDistance) {
  assert(isUnit(dir));
  if (!finiteRay(origin, dir, maxDistance) || !finite(c) || contains(c, origin)) return std::nullopt;
  // The capsule is the union of its side cylinder and two end spheres, and the origin is outside
  // all three, so the entry is the earliest entry into any of them.
  std::optional<float> best = enterCylinderSide(c, origin, dir);
  for (const Vec3& end : {c.a, c.b}) {
    const std::optional<float> t = enterSphere(end, c.radius, origin, dir);
    if (t && (!best || *t < *best)) best = t;
  }
  return within(best, maxDistance);
}

std::optional<float> raycast(const Obb& b, Vec3 origin, Vec3 dir, float maxDistance) {
  assert(isUnit(dir));
  if (!finiteRay(origin, dir, maxDistance) || !finite(b) || contains(b, origin)) return std::nullopt;
  const Vec3 o = toBoxFrame(b, origin);
  const Vec3 d = dir * b.axes;
  float enter = 0.0f, exit = maxDistance;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (std::abs(o[i]) > b.half[i]) return std::nullopt;
      continue;
    }
    float t1 = (-b.half[i] - o[i]) / d[i];
    float t2 = (b.half[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    enter = std::max(enter, t1);
    exit = std::min(exit, t2);
    if (enter > exit) return std::nullopt;
  }
  return enter;
}

std::optional<float> raycast(const Shape& shape, Vec3 origin, Vec3 dir, float maxDistance) {
  return std::visit([&](const auto& s) { return raycast(s, origin, dir, maxDistance); }, shape);
}

// ---- Containment ----

bool contains(const Sphere& s, Vec3 point) {
  const Vec3 d = point - s.center;
  return glm::dot(d, d) <= s.radius * s.radius;
}

bool contains(const Capsule& c, Vec3 point) {
  return internal::pointSegmentDistanceSq(point, c.a, c.b) <= c.radius * c.radius;
}

bool contains(const Obb& b, Vec3 point) {
  const Vec3 p = glm::abs(toBoxFrame(b, point));
  return p.x <= b.half.x && p.y <= b.half.y && p.z <= b.half.z;
}

bool contains(const Shape& shape, Vec3 point) {
  return std::visit([&](const auto& s) { return contains(s, point); }, shape);
}

// ---- Bounds ----

Aabb boundsOf(const Sphere& s) { return {s.center - Vec3(s.radius), s.center + Vec3(s.radius)}; }

Aabb boundsOf(const Capsule& c) {
  return {glm::min(c.a, c.b) - Vec3(c.radius), glm::max(c.a, c.b) + Vec3(c.radius)};
}

Aabb boundsOf(const Obb& b) {
  const glm::mat3 absAxes(glm::abs(b.axes[0]), glm::abs(b.axes[1]), glm::abs(b.axes[2]));
  const Vec3 extent = absAxes * b.half;
  return {b.center - extent, b.center + extent};
}

Aabb boundsOf(const Shape& shape) {
  return std::visit([](const auto& s) { return boundsOf(s); }, shape);
}

}  // namespace sk::platform
