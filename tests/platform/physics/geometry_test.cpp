/*
 * Checks the geometry functions for spheres, capsules and oriented boxes: building them from
 * collider definitions and poses, overlap, distance, ray casts, containment and bounds.
 * Hand-worked tables pin down touching, grazing and degenerate cases, and the overlap and ray
 * tables are repeated after a rigid motion far from the origin. Random shapes are then compared
 * with slower reference methods written here, such as direction sampling, ternary search and
 * bisection. The random generators have fixed seeds, so adding or reordering draws changes the
 * shapes that follow within the same test.
 */
#include "platform/physics/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "platform/physics/geometry_closest.h"

namespace sk::platform {
namespace {

// Also how far a box of side 2 reaches along an axis once it is turned by 45 degrees, which is how
// most cases below use it.
constexpr float kRoot2 = 1.41421356f;

// The axis is normalized here, so callers can pass directions such as {1, 2, 3} directly.
Quat rot(float degrees, Vec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }
// `size` is the full edge length, which makeObb halves: box(Vec3(0), Vec3(2)) spans −1 … 1 on each
// axis.
Obb box(Vec3 center, Vec3 size, Quat q = Quat(1, 0, 0, 0)) { return makeObb({Vec3(0), size}, {center, q}); }

// Takes half extents, unlike box(). The three axes must already be perpendicular to each other,
// since only their lengths are corrected.
Obb boxFromAxes(Vec3 center, Vec3 e1, Vec3 e2, Vec3 e3, Vec3 half) {
  return {center, glm::mat3(glm::normalize(e1), glm::normalize(e2), glm::normalize(e3)), half};
}

// The same rigid motion applied to every part of a shape.
Shape placed(const Shape& shape, Quat q, Vec3 t) {
  // Rotation comes before translation, so the shape turns about the world origin and not about its
  // own center. The ray test moves its origins in the same order.
  const auto point = [&](Vec3 p) { return q * p + t; };
  if (const auto* s = std::get_if<Sphere>(&shape)) return Sphere{point(s->center), s->radius};
  if (const auto* c = std::get_if<Capsule>(&shape)) return Capsule{point(c->a), point(c->b), c->radius};
  const Obb& b = std::get<Obb>(shape);
  // Axes are directions, so they are turned but not shifted. The half extents are measured along
  // them and stay as they are.
  return Obb{point(b.center), glm::mat3_cast(q) * b.axes, b.half};
}

// Two boxes whose edges pass each other at `gap`, arranged so that no face axis of either separates
// them: only the cross product of the two edges does.
std::pair<Obb, Obb> edgeEdgeBoxes(float gap) {
  // A spans −1 … 1, so its vertical edge is at x = y = 1. The axis n is also the direction of the
  // cross product of that edge (along z) with B's edge (along d).
  const Vec3 n = glm::normalize(Vec3(1, 1, 0));  // from A's edge x = y = 1 outwards
  const Vec3 d = glm::normalize(Vec3(1, -1, 0));
  const Vec3 z(0, 0, 1);
  const float h = 0.5f;
  const Obb a = box(Vec3(0), Vec3(2));
  const Vec3 edgeCenter = Vec3(1, 1, 0) + n * gap;
  // B is tilted so that one of its edges faces A. That edge lies h·√2 ≈ 0.707 from B's center
  // towards −n, so moving the center out by the same amount puts the edge exactly at `edgeCenter`.
  // On the x axis B still reaches back to about 0.43 at zero gap, well inside A's 1, so that face
  // axis cannot separate the two.
  return {a, boxFromAxes(edgeCenter + n * (kRoot2 * h), d, (n + z) / kRoot2, (z - n) / kRoot2, {0.8f, h, h})};
}

// ---- Building shapes from colliders ----

TEST(GeometryBuild, BoxTakesPoseRotationAndLossyScale) {
  // The negative z scale is there to show that half extents use its absolute value.
  const Pose pose{{10, 0, 0}, rot(90, {0, 1, 0}), {2, 3, -1}};
  const Obb b = makeObb({{1, 0, 0}, {1, 2, 4}}, pose);
  // Local +x scaled by 2 and turned a quarter about y points to −z.
  EXPECT_NEAR(glm::distance(b.center, Vec3(10, 0, -2)), 0.0f, 1e-5f);
  // Half of size times absolute scale: 1·2/2 = 1, 2·3/2 = 3 and 4·1/2 = 2.
  EXPECT_NEAR(glm::distance(b.half, Vec3(1, 3, 2)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(b.axes[0], Vec3(0, 0, -1)), 0.0f, 1e-6f);
}

TEST(GeometryBuild, SphereRadiusFollowsLargestScale) {
  // The center is scaled, then turned, then moved: (0, 1, 0) becomes (0, −4, 0), the half turn
  // about x makes it (0, 4, 0), and the position adds 5 in z. The radius takes the largest
  // absolute scale, 0.5·4 = 2.
  const Sphere s = makeSphere({{0, 1, 0}, 0.5f}, {{0, 0, 5}, rot(180, {1, 0, 0}), {1, -4, 2}});
  EXPECT_NEAR(glm::distance(s.center, Vec3(0, 4, 5)), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(s.radius, 2.0f);
}

TEST(GeometryBuild, CapsuleScalesRadiusByOtherAxesAndHeightByOwn) {
  struct Case {
    std::string name;
    // Filled in the order center, radius, full height including both caps, and the index of the
    // long axis (0 = x, 1 = y, 2 = z).
    CapsuleDef def;
    Vec3 scale;
    Vec3 a, b;
    float radius;
  };
  // The end points lie half the scaled height minus the scaled radius from the center. For "along
  // x, stretched" the height is 2·3 = 6 and the radius 0.5·max(1, 2) = 1, which gives 3 − 1 = 2.
  // When that difference would be negative, both ends fall on the center and the capsule acts as a
  // sphere.
  const std::vector<Case> cases = {
      {"upright", {{0, 0, 0}, 0.5f, 4.0f, 1}, {1, 1, 1}, {0, -1.5f, 0}, {0, 1.5f, 0}, 0.5f},
      {"along x, stretched", {{0, 0, 0}, 0.5f, 2.0f, 0}, {3, 1, 2}, {-2, 0, 0}, {2, 0, 0}, 1.0f},
      {"along z, off center", {{0, 0, 1}, 1.0f, 6.0f, 2}, {1, 1, 1}, {0, 0, -1}, {0, 0, 3}, 1.0f},
      {"shorter than wide is a sphere", {{0, 0, 0}, 1.0f, 1.0f, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, 1.0f},
      {"wide scale swallows height", {{0, 0, 0}, 0.5f, 2.0f, 1}, {4, 1, 1}, {0, 0, 0}, {0, 0, 0}, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Capsule cap = makeCapsule(c.def, {Vec3(0), Quat(1, 0, 0, 0), c.scale});
    EXPECT_NEAR(glm::distance(cap.a, c.a), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(cap.b, c.b), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(cap.radius, c.radius);
  }
  // A quarter turn about z takes +y to −x, so the upper end at 1.5 above the center lands at 1 −
  // 1.5 = −0.5 in x.
  const Capsule turned = makeCapsule({{0, 0, 0}, 0.5f, 4.0f, 1}, {{1, 2, 3}, rot(90, {0, 0, 1})});
  EXPECT_NEAR(glm::distance(turned.b, Vec3(-0.5f, 2, 3)), 0.0f, 1e-5f);
}

// ---- Overlaps ----

struct OverlapCase {
  // Shown through SCOPED_TRACE, so a failure names its row.
  std::string name;
  Shape a, b;
  bool expected;
  bool farToo = true;  // false where the gap is below float precision a km out
};

// Most rows come in pairs that differ by a hundredth or two around contact, so a wrong sign or a
// missing axis flips one of them. In the last two rows the turned box has half extents 2, 0.5,
// 0.5. Along its short axis (0.5, 0, 0.866) the two boxes need 0.5 + 0.25 + 0.866 = 1.616 between
// centers. A z offset of 1.75 gives 1.516 and overlaps, while 2.0 gives 1.732 and is apart,
// although the bounds still overlap.
std::vector<OverlapCase> overlapCases() {
  const auto [edgeA, edgeApart] = edgeEdgeBoxes(0.01f);
  const auto [edgeA2, edgeCrossing] = edgeEdgeBoxes(-0.01f);
  // A gap of half the slop must still count as contact.
  const auto [edgeA3, edgeTouching] = edgeEdgeBoxes(0.5f * kTouchSlop);
  // Outward diagonal at a corner of `unit`. A sphere center 0.51 along it is at about 1.294 on
  // each axis, so a radius of 0.5 reaches back to 0.794, inside each face slab. Only the direction
  // to the corner itself shows the 0.01 gap.
  const Vec3 corner(1, 1, 1), outCorner = glm::normalize(corner);
  // For the capsules passing the edge x = y = 1: n is the way out from the edge, and d runs across
  // it, at right angles to both n and the edge.
  const Vec3 n = glm::normalize(Vec3(1, 1, 0)), d = glm::normalize(Vec3(1, -1, 0));
  const Obb unit = box(Vec3(0), Vec3(2));
  return {
      {"spheres apart", Sphere{{0, 0, 0}, 1}, Sphere{{2.01f, 0, 0}, 1}, false},
      {"spheres touching", Sphere{{0, 0, 0}, 1}, Sphere{{0, 2, 0}, 1}, true, false},
      {"spheres nested", Sphere{{0, 0, 0}, 3}, Sphere{{0.5f, 0, 0}, 0.1f}, true},
      {"sphere by capsule side", Sphere{{0, 1, 1.49f}, 0.5f}, Capsule{{0, 0, 0}, {0, 3, 0}, 1}, true},
      {"sphere beyond capsule cap", Sphere{{1.1f, 4.1f, 0}, 0.5f}, Capsule{{0, 0, 0}, {0, 3, 0}, 1}, false},
      {"capsules crossing", Capsule{{-2, 0, 0}, {2, 0, 0}, 0.1f},
       Capsule{{0, -2, 0.15f}, {0, 2, 0.15f}, 0.1f}, true},
      {"capsules skew apart", Capsule{{-2, 0, 0}, {2, 0, 0}, 0.1f},
       Capsule{{0, -2, 0.21f}, {0, 2, 0.21f}, 0.1f}, false},
      {"capsules parallel apart", Capsule{{0, 0, 0}, {0, 5, 0}, 0.5f},
       Capsule{{1.01f, 1, 0}, {1.01f, 9, 0}, 0.5f}, false},
      {"capsules parallel overlapping", Capsule{{0, 0, 0}, {0, 5, 0}, 0.5f},
       Capsule{{0.99f, 4, 0}, {0.99f, 9, 0}, 0.5f}, true},
      {"capsules in line, end to end", Capsule{{0, 0, 0}, {0, 5, 0}, 0.5f},
       Capsule{{0, 6.02f, 0}, {0, 9, 0}, 0.5f}, false},
      {"sphere off a face", Sphere{{0, 1.6f, 0}, 0.59f}, unit, false},
      {"sphere into a face", Sphere{{0, 1.6f, 0}, 0.61f}, unit, true},
      {"sphere off a corner, inside every face slab", Sphere{corner + outCorner * 0.51f, 0.5f}, unit, false},
      {"sphere on a corner", Sphere{corner + outCorner * 0.49f, 0.5f}, unit, true},
      {"sphere at the center of a turned box", Sphere{{0, 0, 0}, 0.1f},
       box(Vec3(0), Vec3(4), rot(33, {1, 2, 3})), true},
      {"capsule through a box, ends outside", Capsule{{-5, 0.2f, 0}, {5, 0.2f, 0}, 0.1f}, unit, true},
      {"capsule past an edge",
       Capsule{corner * Vec3(1, 1, 0) + n * 0.31f - d * 2.0f, corner * Vec3(1, 1, 0) + n * 0.31f + d * 2.0f,
               0.3f},
       unit, false},
      {"capsule grazing an edge",
       Capsule{corner * Vec3(1, 1, 0) + n * 0.29f - d * 2.0f, corner * Vec3(1, 1, 0) + n * 0.29f + d * 2.0f,
               0.3f},
       unit, true},
      {"capsule along a face, just off", Capsule{{-3, 1.51f, 0.3f}, {3, 1.51f, -0.3f}, 0.5f}, unit, false},
      {"capsule along a face, just on", Capsule{{-3, 1.49f, 0.3f}, {3, 1.49f, -0.3f}, 0.5f}, unit, true},
      {"capsule end near a corner", Capsule{corner + outCorner * 0.21f, corner + outCorner * 3.0f, 0.2f},
       unit, false},
      {"capsule inside a box", Capsule{{-0.2f, 0, 0}, {0.2f, 0, 0}, 0.1f}, unit, true},
      {"boxes apart along x", unit, box({2.01f, 0, 0}, Vec3(2)), false},
      {"boxes face to face", unit, box({2, 0.5f, 0.3f}, Vec3(2)), true, false},
      {"boxes same axes, apart diagonally", unit, box({2.05f, 2.05f, 2.05f}, Vec3(2)), false},
      {"turned box corner short of a face", unit,
       box({1 + kRoot2 + 0.01f, 0, 0}, Vec3(2), rot(45, {0, 0, 1})), false},
      {"turned box corner into a face", unit, box({1 + kRoot2 - 0.01f, 0, 0}, Vec3(2), rot(45, {0, 0, 1})),
       true},
      {"edges pass apart", edgeA, edgeApart, false},
      {"edges cross", edgeA2, edgeCrossing, true},
      {"edges within the slop", edgeA3, edgeTouching, true, false},
      {"long boxes turned alike, overlapping at the ends", box(Vec3(0), {20, 0.2f, 0.2f}, rot(40, {1, 2, 3})),
       box(rot(40, {1, 2, 3}) * Vec3(19, 0.1f, 0), {20, 0.2f, 0.2f}, rot(40, {1, 2, 3})), true},
      {"thin box inside a big one", box(Vec3(0), {10, 10, 10}), box({1, 1, 1}, {0.01f, 5, 0.01f}), true},
      {"scaled boxes", makeObb({{0, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, rot(30, {0, 1, 0}), {4, 1, 1}}),
       makeObb({{0, 0, 0}, {1, 1, 1}}, {{0, 0, 1.75f}, Quat(1, 0, 0, 0), {1, 1, 2}}), true},
      {"scaled boxes apart on a turned axis, bounds overlapping",
       makeObb({{0, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, rot(30, {0, 1, 0}), {4, 1, 1}}),
       makeObb({{0, 0, 0}, {1, 1, 1}}, {{0, 0, 2.0f}, Quat(1, 0, 0, 0), {1, 1, 2}}), false},
  };
}

TEST(GeometryOverlap, TableOfPairsInBothOrdersAndFarFromTheOrigin) {
  const Quat q = rot(37, {0.3f, 1, -0.5f});
  // Between 1024 and 2048 neighbouring floats are about 0.00012 apart, so gaps of 0.01 survive the
  // move but exact contact does not.
  const Vec3 far(1500, 3, -800);
  for (const OverlapCase& c : overlapCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(overlaps(c.a, c.b), c.expected);
    // Each pair of shape types may be handled in one order and swapped for the other, so both
    // orders are checked.
    EXPECT_EQ(overlaps(c.b, c.a), c.expected);
    if (c.farToo) {
      EXPECT_EQ(overlaps(placed(c.a, q, far), placed(c.b, q, far)), c.expected);
    }
  }
}

// Support function: the farthest extent of a shape along u.
float support(const Shape& shape, Vec3 u) {
  if (const auto* s = std::get_if<Sphere>(&shape)) return glm::dot(s->center, u) + s->radius;
  if (const auto* c = std::get_if<Capsule>(&shape))
    return std::max(glm::dot(c->a, u), glm::dot(c->b, u)) + c->radius;
  const Obb& b = std::get<Obb>(shape);
  // Vector times matrix in glm multiplies by the transpose, which expresses u in the box's own
  // axes. Taking absolute values picks the corner farthest along u without trying all eight.
  const Vec3 local = glm::abs(u * b.axes);
  return glm::dot(b.center, u) + glm::dot(local, b.half);
}

// Signed distance of two convex shapes: the largest gap between them along any direction (negative:
// the smallest overlap). Found by sampling directions, then climbing from the best few.
float referenceSignedDistance(const Shape& a, const Shape& b) {
  // The lowest point of b along u minus the highest point of a. For unit spheres at x = 0 and x =
  // 2.01, u = +x gives 1.01 − 1 = 0.01. A positive result for even one direction proves the shapes
  // are apart.
  const auto gap = [&](Vec3 u) { return -support(b, -u) - support(a, u); };
  std::vector<std::pair<float, Vec3>> samples;
  constexpr int kDirections = 1500;
  for (int i = 0; i < kDirections; ++i) {
    // Points on a spiral with even steps in y and a golden-angle turn between them, which covers
    // the sphere almost evenly. The half step keeps y away from ±1.
    const float y = 1 - 2 * (i + 0.5f) / kDirections, r = std::sqrt(1 - y * y), phi = 2.39996323f * i;
    const Vec3 u(r * std::cos(phi), y, r * std::sin(phi));
    samples.push_back({gap(u), u});
  }
  // Only the six best directions are put in order. Overlapping shapes can have several local
  // maxima, so one starting point could climb the wrong one.
  std::partial_sort(samples.begin(), samples.begin() + 6, samples.end(),
                    [](const auto& x, const auto& y) { return x.first > y.first; });
  Random rng(7);
  float best = samples[0].first;
  for (int s = 0; s < 6; ++s) {
    auto [value, u] = samples[s];
    // The step shrinks from 0.05 to 1e-6 in 67 rounds of six tries each, so early tries explore
    // and late ones refine.
    for (float step = 0.05f; step > 1e-6f; step *= 0.85f) {
      for (int k = 0; k < 6; ++k) {
        const Vec3 v =
            glm::normalize(u + step * Vec3(rng.range(-1.f, 1.f), rng.range(-1.f, 1.f), rng.range(-1.f, 1.f)));
        const float g = gap(v);
        // Only improvements are kept. Since each value is a gap along a real direction, the result
        // can fall short of the true distance but, apart from rounding, not exceed it.
        if (g > value) value = g, u = v;
      }
    }
    best = std::max(best, value);
  }
  return best;
}

// Normalizing makes the four random numbers a valid rotation. The rotations are not spread evenly,
// which these tests do not need.
Quat randomRotation(Random& rng) {
  return glm::normalize(
      Quat(rng.range(-1.f, 1.f), rng.range(-1.f, 1.f), rng.range(-1.f, 1.f), rng.range(-1.f, 1.f)));
}

Vec3 randomVec(Random& rng, float extent) {
  return {rng.range(-extent, extent), rng.range(-extent, extent), rng.range(-extent, extent)};
}

// Kinds are 0 for a sphere, 1 for a capsule and anything else for a box. `spread` limits each
// coordinate of the position, so a small value makes overlapping pairs more common.
Shape randomShape(Random& rng, int kind, float spread = 2) {
  const Pose pose{
      randomVec(rng, spread), randomRotation(rng), {rng.range(0.5f, 2.f), rng.range(0.5f, 2.f), 1}};
  switch (kind) {
    case 0:
      return makeSphere({randomVec(rng, 0.3f), rng.range(0.1f, 1.f)}, pose);
    case 1:
      return makeCapsule(
          {randomVec(rng, 0.3f), rng.range(0.05f, 0.6f), rng.range(0.5f, 4.f), rng.range(0, 3)}, pose);
    default:
      return makeObb(
          {randomVec(rng, 0.3f), {rng.range(0.1f, 2.f), rng.range(0.1f, 2.f), rng.range(0.1f, 2.f)}}, pose);
  }
}

TEST(GeometryOverlap, AgreesWithSupportFunctionDistanceOnRandomPairs) {
  Random rng(42);
  int decided = 0;
  for (int i = 0; i < 300; ++i) {
    // The two remainders walk through all nine ordered pairings of kinds every nine rounds; i = 5,
    // for example, gives a box and a capsule.
    const Shape a = randomShape(rng, i % 3, 1.2f), b = randomShape(rng, (i / 3) % 3, 1.2f);
    const float distance = referenceSignedDistance(a, b);
    if (std::abs(distance) < 0.01f) continue;  // too close for the sampled reference to be sure
    ++decided;
    SCOPED_TRACE("pair " + std::to_string(i) + ", reference distance " + std::to_string(distance));
    EXPECT_EQ(overlaps(a, b), distance < 0);
  }
  // Guards against the skip above hollowing out the test: at most 49 of the 300 pairs may be left
  // undecided.
  EXPECT_GT(decided, 250);
}

// ---- Distance primitives ----

// Minimum over 0 … 1 of a convex function, by ternary search.
double minimizeConvex(const std::function<double(double)>& f) {
  double lo = 0, hi = 1;
  for (int i = 0; i < 100; ++i) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (f(m1) < f(m2)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  return f((lo + hi) / 2);
}

TEST(GeometryDistance, SegmentToBoxIsExactAgainstConvexSearch) {
  Random rng(3);
  for (int i = 0; i < 400; ++i) {
    // The box is centered on the origin and aligned with the axes, as both internal functions
    // expect; the segment is given in that same frame.
    const Vec3 half(rng.range(0.1f, 2.f), rng.range(0.1f, 2.f), rng.range(0.1f, 2.f));
    const Vec3 a = randomVec(rng, 4);
    // Every fourth segment runs along a box axis, the hard case for a clipping test.
    Vec3 b = randomVec(rng, 4);
    // Leaves the x and y parts of the direction exactly zero.
    if (i % 4 == 0) b = a + Vec3(0, 0, rng.range(-5.f, 5.f));
    const double expected = minimizeConvex([&](double t) {
      const Vec3 p = a + (b - a) * static_cast<float>(t);
      // The distance from a point moving along a line to a convex box is itself convex in t, as
      // the search requires.
      return std::sqrt(static_cast<double>(internal::pointBoxDistanceSq(p, half)));
    });
    EXPECT_NEAR(std::sqrt(internal::segmentBoxDistanceSq(a, b, half)), expected, 1e-4) << "segment " << i;
  }
}

TEST(GeometryDistance, SegmentToSegmentIncludingParallelAndPoints) {
  struct Case {
    std::string name;
    // Equal end points turn a segment into a single point.
    Vec3 p1, q1, p2, q2;
    float distance;
  };
  // For the disjoint and antiparallel rows the nearest points are end points: (1, 0, 0) to (4, 0,
  // 3) gives √(9 + 9), and (1, 0, 0) to (4, 1, 0) gives √(9 + 1).
  const std::vector<Case> cases = {
      {"parallel, overlapping span", {0, 0, 0}, {4, 0, 0}, {1, 2, 0}, {6, 2, 0}, 2},
      {"parallel, disjoint span", {0, 0, 0}, {1, 0, 0}, {4, 0, 3}, {5, 0, 3}, std::sqrt(18.0f)},
      {"antiparallel", {0, 0, 0}, {1, 0, 0}, {5, 1, 0}, {4, 1, 0}, std::sqrt(10.0f)},
      {"collinear gap", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}, 2},
      {"point and segment", {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {2, 0, 0}, 1},
      {"two points", {0, 0, 0}, {0, 0, 0}, {0, 3, 4}, {0, 3, 4}, 5},
      {"skew crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, 2},
      {"nearly parallel, far out", {1000, 0, 0}, {1010, 0, 0}, {1000, 0.5f, 0}, {1010, 0.5001f, 0}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(std::sqrt(internal::closestSegmentSegment(c.p1, c.q1, c.p2, c.q2).distanceSq), c.distance,
                1e-4f);
    // Swaps the two segments and also reverses one of them; neither may change the distance.
    EXPECT_NEAR(std::sqrt(internal::closestSegmentSegment(c.q2, c.p2, c.p1, c.q1).distanceSq), c.distance,
                1e-4f);
  }
}

// ---- Ray casts and containment ----

struct RayCase {
  std::string name;
  Shape shape;
  Vec3 origin, dir;
  float maxDistance;
  // Empty when no hit is due: the ray misses, the shape lies behind or beyond the length, or the
  // origin is inside.
  std::optional<float> expected;
};

std::vector<RayCase> rayCases() {
  const Vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  // Its near side is at z = 8. A ray 1 off center enters √(4 − 1) = √3 before the center.
  const Sphere ball{{0, 0, 10}, 2};
  // The caps reach y = −1 and y = 5. At 0.6 off the axis the lower cap is only √(1 − 0.36) = 0.8
  // deep, so a ray from y = −5 hits after 4.2.
  const Capsule pill{{0, 0, 0}, {0, 4, 0}, 1};
  const Obb turned = box({0, 0, 0}, {2, 2, 2}, rot(45, y));
  // Local center 0.5 times scale 4 puts the center at (5, 2, 0), with half extents 1, 2, 1. The
  // top is therefore at y = 4, 6 below a ray starting at y = 10.
  const Obb scaled = makeObb({{0, 0.5f, 0}, {1, 1, 1}}, {{5, 0, 0}, Quat(1, 0, 0, 0), {2, 4, 2}});
  return {
      {"sphere straight on", ball, {0, 0, 0}, z, 100, 8.0f},
      {"sphere off to one side", ball, {0, 1, 0}, z, 100, 10 - std::sqrt(3.0f)},
      {"sphere missed", ball, {0, 2.01f, 0}, z, 100, std::nullopt},
      {"sphere behind", ball, {0, 0, 20}, z, 100, std::nullopt},
      {"sphere beyond the length", ball, {0, 0, 0}, z, 7.99f, std::nullopt},
      {"sphere at the length", ball, {0, 0, 0}, z, 8.0f, 8.0f},
      {"sphere from inside", ball, {0, 0, 11}, z, 100, std::nullopt},
      {"capsule side", pill, {-5, 2, 0}, x, 100, 4.0f},
      {"capsule cap from above", pill, {0, 10, 0}, -y, 100, 5.0f},
      {"capsule cap from below, off axis", pill, {0.6f, -5, 0}, y, 100, 5 - 0.8f},
      {"capsule cap from the side", pill, {-5, 4.5f, 0}, x, 100, 5 - std::sqrt(0.75f)},
      {"capsule from inside", pill, {0, 4.5f, 0}, y, 100, std::nullopt},
      {"capsule passed above", pill, {-5, 5.01f, 0}, x, 100, std::nullopt},
      {"turned box to an edge", turned, {-5, 0, 0}, x, 100, 5 - kRoot2},
      {"turned box along a face", turned, {-5, 0, -kRoot2 / 2}, x, 100, 5 - kRoot2 / 2},
      {"turned box from inside", turned, {0.5f, 0.5f, 0}, x, 100, std::nullopt},
      {"scaled box from above", scaled, {5, 10, 0}, -y, 100, 6.0f},
      {"scaled box ray parallel to a face, outside", scaled, {4.5f, 4.01f, -5}, z, 100, std::nullopt},
      {"scaled box ray parallel to a face, inside the slab", scaled, {4.5f, 3.99f, -5}, z, 100, 4.0f},
      {"diagonal ray", box({0, 0, 0}, {2, 2, 2}), Vec3(-3), glm::normalize(Vec3(1)), 100,
       2 * std::sqrt(3.0f)},
  };
}

TEST(GeometryRaycast, TableOfHitsMissesInsideAndLength) {
  const Quat q = rot(-70, {1, 1, 0.2f});
  const Vec3 far(-900, 40, 1200);
  for (const RayCase& c : rayCases()) {
    SCOPED_TRACE(c.name);
    const std::optional<float> hit = raycast(c.shape, c.origin, c.dir, c.maxDistance);
    // Fatal on mismatch, so the values below are only read when both sides have one.
    ASSERT_EQ(hit.has_value(), c.expected.has_value());
    if (hit) {
      EXPECT_NEAR(*hit, *c.expected, 1e-4f);
    }
    // The same scene turned and moved far out gives the same distance, to float precision there.
    const std::optional<float> farHit =
        raycast(placed(c.shape, q, far), q * c.origin + far, q * c.dir, c.maxDistance + 1e-3f);
    // The extra 1e-3 of length keeps the row whose hit lies exactly at its limit from being lost
    // to rounding. It is still too small to let the 7.99 row reach the sphere at 8.
    ASSERT_EQ(farHit.has_value(), c.expected.has_value());
    if (farHit) {
      EXPECT_NEAR(*farHit, *c.expected, 2e-3f);
    }
  }
}

TEST(GeometryRaycast, OriginOnTheSurfaceCountsAsInside) {
  // The origin is exactly on the near side, 10 − 2 = 8, and the ray points inwards.
  EXPECT_FALSE(raycast(Sphere{{0, 0, 10}, 2}, {0, 0, 8}, {0, 0, 1}, 100).has_value());
  EXPECT_FALSE(raycast(box(Vec3(0), Vec3(2)), {-1, 0, 0}, {1, 0, 0}, 100).has_value());
}

TEST(GeometryRaycast, RandomRaysEnterWhereMarchingFindsTheShape) {
  Random rng(11);
  for (int i = 0; i < 300; ++i) {
    const Shape shape = randomShape(rng, i % 3);
    // Aim at a point inside: its center's neighbourhood, found by rejection.
    const Aabb bounds = boundsOf(shape);
    Vec3 target;
    do {
      // Picks a point in the bounding box; the loop repeats until the point also lies in the
      // shape.
      target = glm::mix(bounds.min, bounds.max, Vec3(rng.value(), rng.value(), rng.value()));
    } while (!contains(shape, target));
    const Vec3 dir = glm::normalize(randomVec(rng, 1));
    const Vec3 origin = target - dir * 20.0f;  // farther than any random shape is long
    SCOPED_TRACE("ray " + std::to_string(i));
    // Together with the target being inside, this gives the bisection its starting state: outside
    // at 0, inside at 20.
    ASSERT_FALSE(contains(shape, origin));
    // Along a ray, the inside of a convex shape is one interval, so bisection finds its start.
    float lo = 0, hi = 20;
    for (int k = 0; k < 40; ++k) {
      // `lo` stays outside and `hi` stays inside, so they close in on the entry point. Forty
      // halvings of 20 go below float precision.
      const float mid = (lo + hi) / 2;
      (contains(shape, origin + dir * mid) ? hi : lo) = mid;
    }
    const std::optional<float> hit = raycast(shape, origin, dir, 100);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(*hit, hi, 2e-4f);
    // Stopping a hundredth short of the surface must give no hit, so the length limit is tested on
    // each random shape too.
    EXPECT_FALSE(raycast(shape, origin, dir, hi - 1e-2f).has_value());
    EXPECT_FALSE(raycast(shape, target, dir, 100).has_value()) << "origin inside";
  }
}

TEST(GeometryContains, PointsInsideOnAndOutside) {
  const Obb turned = box({1, 2, 3}, {2, 4, 6}, rot(90, {1, 0, 0}));  // y and z swap
  const Capsule pill{{0, 0, 0}, {0, 0, 4}, 0.5f};
  struct Case {
    Shape shape;
    Vec3 point;
    bool inside;
  };
  // Points on the surface count as inside, as for (2, 2, 3) on the box's x face. The pill point at
  // 0.36, 0.36 past the end is √0.2592 ≈ 0.509 from the cap center, just over the radius of 0.5.
  const std::vector<Case> cases = {
      {turned, {1, 2 + 2.99f, 3}, true},
      {turned, {1, 2 + 3.01f, 3}, false},
      {turned, {1, 2, 3 + 1.99f}, true},
      {turned, {1, 2, 3 + 2.01f}, false},
      {turned, {2, 2, 3}, true},
      {pill, {0, 0.5f, 4}, true},
      {pill, {0, 0.36f, 4.36f}, false},
      {pill, {0.49f, 0, 2}, true},
      {Sphere{{0, 0, 0}, 1}, {1, 0, 0}, true},
      {Sphere{{0, 0, 0}, 1}, {0.8f, 0.61f, 0}, false},
  };
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(contains(cases[i].shape, cases[i].point), cases[i].inside) << i;
}

TEST(GeometryBounds, EnclosesTheShapeTightly) {
  // Turned about y, the box reaches √2 in x and z but still only 1 in y.
  const Obb turned = box({1, 0, 0}, {2, 2, 2}, rot(45, {0, 1, 0}));
  const Aabb b = boundsOf(Shape{turned});
  EXPECT_NEAR(glm::distance(b.min, Vec3(1 - kRoot2, -1, -kRoot2)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(b.max, Vec3(1 + kRoot2, 1, kRoot2)), 0.0f, 1e-5f);
  const Aabb c = boundsOf(Shape{Capsule{{0, 0, 0}, {3, -1, 0}, 0.5f}});
  // The bounds are the smaller and larger end point coordinates moved out by the radius. These
  // values are exact in binary, so plain equality works.
  EXPECT_EQ(c.min, Vec3(-0.5f, -1.5f, -0.5f));
  EXPECT_EQ(c.max, Vec3(3.5f, 0.5f, 0.5f));
}

// Comparisons with NaN are false, so a test written as "too far, so reject" would let NaN through
// as a hit. These cases hold the functions to a negative answer wherever the NaN enters: position,
// radius, extent, rotation, ray or point.
TEST(GeometryNonFinite, NaNNeverOverlapsContainsOrHits) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<Shape> good = {Sphere{{0, 0, 0}, 1}, Capsule{{0, -1, 0}, {0, 1, 0}, 0.5f},
                                   box(Vec3(0), Vec3(2))};
  const std::vector<Shape> bad = {Sphere{{nan, 0, 0}, 1},
                                  Sphere{{0, 0, 0}, nan},
                                  Capsule{{0, 0, 0}, {0, nan, 0}, 0.5f},
                                  Capsule{{0, 0, 0}, {0, 1, 0}, nan},
                                  Obb{{0, nan, 0}, glm::mat3(1), Vec3(1)},
                                  Obb{{0, 0, 0}, glm::mat3(1), Vec3(1, nan, 1)},
                                  box(Vec3(0), Vec3(1), Quat(nan, 0, 0, 0))};
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE("bad shape " + std::to_string(i));
    for (const Shape& g : good) {
      EXPECT_FALSE(overlaps(bad[i], g));
      EXPECT_FALSE(overlaps(g, bad[i]));
    }
    EXPECT_FALSE(raycast(bad[i], {-5, 0, 0}, {1, 0, 0}, 100).has_value());
    EXPECT_FALSE(contains(bad[i], Vec3(0)));
  }
  for (const Shape& g : good) {
    EXPECT_FALSE(raycast(g, {-5, nan, 0}, {1, 0, 0}, 100).has_value());
    // An infinite origin with an infinite length can turn into NaN through inf − inf.
    EXPECT_FALSE(raycast(g, {-inf, 0, 0}, {1, 0, 0}, inf).has_value());
    EXPECT_FALSE(raycast(g, {-5, 0, 0}, {1, 0, 0}, nan).has_value());
    EXPECT_FALSE(contains(g, {nan, 0, 0}));
  }
}

TEST(GeometryRaycastDeathTest, DirectionMustBeUnit) {
  // In builds with NDEBUG the statement simply runs and no death is expected. Otherwise the
  // process must stop with a message that contains "isUnit".
  EXPECT_DEBUG_DEATH((void)raycast(Sphere{{0, 0, 5}, 1}, Vec3(0), Vec3(0, 0, 2), 10.0f), "isUnit");
}

}  // namespace
}  // namespace sk::platform
