// Closest-point and distance primitives behind the shape tests. Exposed for tests.
#pragma once

#include "platform/physics/geometry.h"

namespace sk::platform::internal {

struct SegmentClosest {
  float distanceSq;
  float s;  // parameter on the first segment, 0 … 1
  float t;  // parameter on the second segment, 0 … 1
};

// Closest points of segments p1–q1 and p2–q2; parallel and zero-length segments included.
[[nodiscard]] SegmentClosest closestSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2);
[[nodiscard]] float pointSegmentDistanceSq(Vec3 p, Vec3 a, Vec3 b);
// Box given by its half extents, centred at the origin of its own frame.
[[nodiscard]] float pointBoxDistanceSq(Vec3 p, Vec3 half);
// Exact squared distance from segment a–b to the box (0 when they intersect), in the box's frame.
[[nodiscard]] float segmentBoxDistanceSq(Vec3 a, Vec3 b, Vec3 half);
// A point expressed in the box's frame.
[[nodiscard]] inline Vec3 toBoxFrame(const Obb& box, Vec3 p) { return (p - box.center) * box.axes; }
// Separating axis test with the 15 axes of two boxes; a gap of up to `slop` still counts as touching.
[[nodiscard]] bool obbsSeparated(const Obb& a, const Obb& b, float slop);

}  // namespace sk::platform::internal
