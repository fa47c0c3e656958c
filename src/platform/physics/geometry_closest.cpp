#include "platform/physics/geometry_closest.h"

#include <algorithm>
#include <cmath>

namespace sk::platform::internal {

namespace {

// Edges meeting at a small angle make the 2×2 solve ill-conditioned in float; double keeps the result
// exact to well below the touch slop for segments a few km from the origin.
struct D3 {
  double x, y, z;
};
D3 toD(Vec3 v) { return {v.x, v.y, v.z}; }
D3 sub(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 madd(D3 p, D3 d, double s) { return {p.x + d.x * s, p.y + d.y * s, p.z + d.z * s}; }
double clamp01d(double v) { return std::clamp(v, 0.0, 1.0); }

// Parallel axes would give a zero cross product; this much slack on |R| keeps such axes from
// separating boxes that touch along a face (the face axes decide those cases).
constexpr float kParallelSlack = 1e-6f;

}  // namespace

SegmentClosest closestSegmentSegment(Vec3 p1f, Vec3 q1f, Vec3 p2f, Vec3 q2f) {
  // Minimises |p1 + s d1 − (p2 + t d2)|² over the unit square: clamp s, solve t, re-clamp s if t
  // was clamped. Each step is exact for a convex quadratic, so the pair found is the true minimum.
  constexpr double kTiny = 1e-18;
  const D3 p1 = toD(p1f), p2 = toD(p2f);
  const D3 d1 = sub(toD(q1f), p1), d2 = sub(toD(q2f), p2), r = sub(p1, p2);
  const double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  double s = 0, t = 0;
  if (a <= kTiny && e <= kTiny) {
    // Both are points.
  } else if (a <= kTiny) {
    t = clamp01d(f / e);
  } else {
    const double c = dot(d1, r);
    if (e <= kTiny) {
      s = clamp01d(-c / a);
    } else {
      const double b = dot(d1, d2);
      const double denom = a * e - b * b;
      // Parallel segments: any s works as a start, the clamping below finds the nearest pair.
      s = denom > 1e-12 * a * e ? clamp01d((b * f - c * e) / denom) : 0.0;
      const double tnom = b * s + f;
      if (tnom < 0) {
        s = clamp01d(-c / a);
      } else if (tnom > e) {
        t = 1;
        s = clamp01d((b - c) / a);
      } else {
        t = tnom / e;
      }
    }
  }
  const D3 diff = sub(madd(p1, d1, s), madd(p2, d2, t));
  return {static_cast<float>(dot(diff, diff)), static_cast<float>(s), static_cast<float>(t)};
}

float pointSegmentDistanceSq(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  float t = 0.0f;
  if (len2 > 0.0f) t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  const Vec3 d = p - (a + ab * t);
  return glm::dot(d, d);
}

float pointBoxDistanceSq(Vec3 p, Vec3 half) {
  const Vec3 outside = glm::max(glm::abs(p) - half, Vec3(0.0f));
  return glm::dot(outside, outside);
}

namespace {

// Whether segment a–b passes through the box (slab clipping of its parameter range 0 … 1).
bool segmentCrossesBox(Vec3 a, Vec3 b, Vec3 half) {
  const Vec3 d = b - a;
  float lo = 0.0f, hi = 1.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (std::abs(a[i]) > half[i]) return false;
      continue;
    }
    float t1 = (-half[i] - a[i]) / d[i];
    float t2 = (half[i] - a[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    lo = std::max(lo, t1);
    hi = std::min(hi, t2);
    if (lo > hi) return false;
  }
  return true;
}

}  // namespace

float segmentBoxDistanceSq(Vec3 a, Vec3 b, Vec3 half) {
  if (segmentCrossesBox(a, b, half)) return 0.0f;
  // Apart, the nearest box point lies on an edge, or the nearest segment point is an end (the
  // distance to a face plane is linear along the segment, so a face minimum also occurs at an end
  // or where the face meets an edge).
  float best = std::min(pointBoxDistanceSq(a, half), pointBoxDistanceSq(b, half));
  for (int k = 0; k < 3; ++k) {
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    for (int corner = 0; corner < 4; ++corner) {
      Vec3 p0, p1;
      p0[i] = p1[i] = (corner & 1) ? half[i] : -half[i];
      p0[j] = p1[j] = (corner & 2) ? half[j] : -half[j];
      p0[k] = -half[k];
      p1[k] = half[k];
      best = std::min(best, closestSegmentSegment(a, b, p0, p1).distanceSq);
    }
  }
  return best;
}

bool obbsSeparated(const Obb& a, const Obb& b, float slop) {
  float R[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      R[i][j] = glm::dot(a.axes[i], b.axes[j]);
      absR[i][j] = std::abs(R[i][j]) + kParallelSlack;
    }
  }
  const Vec3 t = toBoxFrame(a, b.center);
  const Vec3& ea = a.half;
  const Vec3& eb = b.half;
  for (int i = 0; i < 3; ++i) {
    const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::abs(t[i]) > ea[i] + rb + slop) return true;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    const float dist = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::abs(dist) > ra + eb[j] + slop) return true;
  }
  // Axes A_i × B_j, unnormalised: every length along them is scaled by |A_i × B_j|.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      const float dist = std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
      const float len = std::sqrt(std::max(0.0f, 1.0f - R[i][j] * R[i][j]));
      if (dist > ra + rb + slop * len) return true;
    }
  }
  return false;
}

}  // namespace sk::platform::internal
