/*
 * Checks the dynamic tree by giving it long runs of seeded random edits and comparing each answer
 * with a plain walk over every shape. TreeWorld holds the tree, the exact shapes and the set of
 * proxies that count as moved, and its edit methods keep the three in step. The random tests edit
 * the world, work out the expected answer from the lists, then ask the tree. Smaller tests pin
 * single rules with hand-placed boxes: early stops, grazing rays, margins, balance and repeatable
 * runs.
 */
#include "platform/physics/dynamic_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/core/random.h"

namespace sk::platform {
namespace {

using PairSet = std::set<std::pair<ProxyId, ProxyId>>;

// Puts the lower id first, so that (7, 3) and (3, 7) become one entry in a PairSet and match the
// tree's a < b pairs.
std::pair<ProxyId, ProxyId> ordered(ProxyId a, ProxyId b) { return {std::min(a, b), std::max(a, b)}; }

// A world of boxes and spheres kept in a tree beside the plain list a brute-force check walks.
class TreeWorld {
 public:
  // The extent is half the side of the square in x and z where shapes appear; heights stay within
  // 2 units of zero, which crowds the shapes into a layer where many overlap.
  explicit TreeWorld(std::uint64_t seed, float extent = 60) : rng_(seed), extent_(extent) {}

  // Returns a sphere or a turned box with even odds. The rotation axis has a fixed y of 1 before
  // it is normalized, so its length can't be zero.
  Shape randomShape() {
    const Vec3 at(rng_.range(-extent_, extent_), rng_.range(-2.f, 2.f), rng_.range(-extent_, extent_));
    if (rng_.range(0, 2) == 0) return Sphere{at, rng_.range(0.5f, 2.5f)};
    const Quat q = glm::angleAxis(rng_.range(0.f, 6.28f), glm::normalize(Vec3(rng_.range(-1.f, 1.f), 1, 0)));
    return makeObb({Vec3(0), Vec3(rng_.range(1.f, 5.f), rng_.range(1.f, 5.f), rng_.range(1.f, 5.f))},
                   {at, q});
  }

  // A new proxy counts as moved: its pairs are due at the next collection although it was never
  // nudged.
  ProxyId add() {
    const Shape s = randomShape();
    const ProxyId id = tree.insert(boundsOf(s), nextUserData_++);
    shapes[id] = s;
    moved.insert(id);
    return id;
  }

  // The id must leave all three containers, or the brute-force checks would ask the tree for the
  // fat box of a proxy it no longer holds.
  void remove(ProxyId id) {
    tree.remove(id);
    shapes.erase(id);
    moved.erase(id);
  }

  // Shifts a shape by a small step, or now and then jumps it elsewhere.
  void nudge(ProxyId id) {
    // The id must be live: operator[] would quietly create a shape for an unknown one.
    Shape& s = shapes[id];
    const Vec3 step = rng_.range(0, 10) == 0 ? Vec3(rng_.range(-30.f, 30.f), 0, rng_.range(-30.f, 30.f))
                                             : Vec3(rng_.range(-0.3f, 0.3f), 0, rng_.range(-0.3f, 0.3f));
    std::visit(
        [&](auto& shape) {
          // Shifts the centre alone, so size and rotation stay as they were made. The requires
          // test lets the lambda compile for a shape type that has no centre.
          if constexpr (requires { shape.center; }) shape.center += step;
        },
        s);
    // The tree returns true only when the shape left its fat box. A smaller step leaves the fat
    // boxes, and so the pairs, unchanged, and must not be expected in the next report.
    if (tree.move(id, boundsOf(s))) moved.insert(id);
  }

  // Needs at least one shape. The walk goes in id order, so the pick depends only on the seed and
  // the edits so far, which the repeatability test relies on.
  ProxyId randomProxy() {
    auto it = shapes.begin();
    std::advance(it, rng_.range(0, static_cast<int>(shapes.size())));
    return it->first;
  }

  Random& rng() { return rng_; }

  DynamicTree tree;
  std::map<ProxyId, Shape> shapes;
  std::set<ProxyId> moved;  // what the tree should report pairs for

 private:
  Random rng_;
  float extent_;
  std::uint64_t nextUserData_ = 100;
};

// Takes the fat boxes from the tree itself, so this checks the pair search and not the fattening.
// When both proxies moved, the pair is met twice and the set keeps one.
PairSet bruteForceFatPairs(const TreeWorld& w) {
  PairSet pairs;
  for (const ProxyId m : w.moved) {
    for (const auto& [other, shape] : w.shapes) {
      if (other != m && overlaps(w.tree.fatAabb(m), w.tree.fatAabb(other))) pairs.insert(ordered(m, other));
    }
  }
  return pairs;
}

// Tests each pair once on tight bounds, then on the exact shapes. It uses nothing from the tree,
// so it also shows up a fat box that fails to cover its shape.
PairSet bruteForceTouching(const TreeWorld& w) {
  std::vector<std::pair<ProxyId, Aabb>> bounds;
  for (const auto& [id, shape] : w.shapes) bounds.push_back({id, boundsOf(shape)});
  PairSet pairs;
  for (size_t i = 0; i < bounds.size(); ++i) {
    for (size_t j = i + 1; j < bounds.size(); ++j) {
      const ProxyId a = bounds[i].first, b = bounds[j].first;
      if (overlaps(bounds[i].second, bounds[j].second) && overlaps(w.shapes.at(a), w.shapes.at(b))) {
        pairs.insert(ordered(a, b));
      }
    }
  }
  return pairs;
}

TEST(DynamicTree, RandomEditsMatchBruteForcePairsAndStayValid) {
  TreeWorld w(2024);
  for (int i = 0; i < 300; ++i) w.add();
  // What a broad phase keeps: candidate pairs whose fat boxes still overlap.
  PairSet candidates;
  std::vector<ProxyPair> reported;
  for (int step = 0; step < 60; ++step) {
    for (int k = 0; k < 40; ++k) w.nudge(w.randomProxy());
    // Removing after the nudges and adding after the removals lets a proxy vanish while its move
    // is still uncollected, and lets its id come back within the same step.
    for (int k = 0; k < 3; ++k) w.remove(w.randomProxy());
    for (int k = 0; k < 3; ++k) w.add();
    // A marked proxy has to be reported with all its neighbours although its box did not change.
    const ProxyId marked = w.randomProxy();
    w.tree.markMoved(marked);
    w.moved.insert(marked);

    // Must be worked out before the collection, while both sides still remember the same moves.
    const PairSet expected = bruteForceFatPairs(w);
    w.tree.collectMovedPairs(reported);
    w.moved.clear();
    ASSERT_TRUE(std::is_sorted(reported.begin(), reported.end(), [](const ProxyPair& x, const ProxyPair& y) {
      return x.a != y.a ? x.a < y.a : x.b < y.b;
    }));
    PairSet got;
    for (const ProxyPair& p : reported) {
      ASSERT_LT(p.a, p.b);
      // The set would hide a repeated pair, so each insertion has to succeed.
      ASSERT_TRUE(got.insert({p.a, p.b}).second) << "pair reported twice";
    }
    ASSERT_EQ(got, expected) << "step " << step;

    // Pairs in which neither side moved are not reported again, so earlier candidates are carried
    // over and dropped only when a proxy is gone or the fat boxes have parted.
    candidates.insert(got.begin(), got.end());
    std::erase_if(candidates, [&](const auto& p) {
      return !w.shapes.contains(p.first) || !w.shapes.contains(p.second) ||
             !overlaps(w.tree.fatAabb(p.first), w.tree.fatAabb(p.second));
    });
    PairSet touching;
    for (const auto& p : candidates) {
      if (overlaps(w.shapes[p.first], w.shapes[p.second])) touching.insert(p);
    }
    // Shapes that touch have overlapping fat boxes, so filtering the candidates by exact shape
    // must give every touching pair. A missing one means a report was lost in this step or an
    // earlier one.
    ASSERT_EQ(touching, bruteForceTouching(w)) << "step " << step;
    ASSERT_TRUE(w.tree.isValid()) << "step " << step;
    ASSERT_EQ(w.tree.proxyCount(), static_cast<int>(w.shapes.size()));
  }
}

TEST(DynamicTree, QueryFindsExactlyTheOverlappingFatBoxes) {
  TreeWorld w(5);
  for (int i = 0; i < 500; ++i) w.add();
  for (int q = 0; q < 100; ++q) {
    const Aabb box = boundsOf(w.randomShape());
    std::vector<ProxyId> found;
    w.tree.query(box, [&](ProxyId id) {
      found.push_back(id);
      return true;
    });
    std::set<ProxyId> expected;
    for (const auto& [id, shape] : w.shapes) {
      if (overlaps(box, w.tree.fatAabb(id))) expected.insert(id);
    }
    ASSERT_EQ(std::set<ProxyId>(found.begin(), found.end()), expected);
    // Comparing sizes catches a proxy found twice, which the set above would swallow.
    ASSERT_EQ(found.size(), expected.size());
  }
  int calls = 0;
  // The box covers the whole world. The callback returns true for calls 1 and 2 and false for call
  // 3, so the count must end at 3.
  w.tree.query({Vec3(-1000), Vec3(1000)}, [&](ProxyId) { return ++calls < 3; });
  EXPECT_EQ(calls, 3) << "returning false stops the query";
}

TEST(DynamicTree, NearestRayHitMatchesBruteForce) {
  TreeWorld w(77);
  for (int i = 0; i < 400; ++i) w.add();
  Random& rng = w.rng();
  for (int r = 0; r < 300; ++r) {
    TreeRay ray{
        {rng.range(-70.f, 70.f), rng.range(-4.f, 4.f), rng.range(-70.f, 70.f)}, {}, rng.range(5.f, 150.f)};
    // Some rays run along an axis, where a slab test would divide by zero.
    ray.dir = r % 5 == 0
                  ? Vec3(0, 0, 1)
                  : glm::normalize(Vec3(rng.range(-1.f, 1.f), rng.range(-0.2f, 0.2f), rng.range(-1.f, 1.f)));
    std::optional<std::pair<float, ProxyId>> best;
    for (const auto& [id, shape] : w.shapes) {
      const std::optional<float> t = raycast(shape, ray.origin, ray.dir, ray.maxDistance);
      if (t && (!best || *t < best->first)) best = {{*t, id}};
    }
    std::optional<std::pair<float, ProxyId>> found;
    // The callback's result becomes the ray's new length. After a hit at 40 the ray is cut to 40,
    // so a shape at 60 no longer hits while one at 25 replaces the result; the last hit stored is
    // therefore the nearest. Returning the current length on a miss changes nothing.
    w.tree.rayCast(ray, [&](ProxyId id, const TreeRay& clipped) {
      const std::optional<float> t = raycast(w.shapes[id], clipped.origin, clipped.dir, clipped.maxDistance);
      if (!t) return clipped.maxDistance;
      found = {{*t, id}};
      return *t;
    });
    ASSERT_EQ(found.has_value(), best.has_value()) << "ray " << r;
    if (found) {
      // Only the distance is compared, since two shapes hit at the same distance may be met in
      // either order.
      EXPECT_EQ(found->first, best->first) << "ray " << r;
    }
  }
}

// Short rays read the grid beside the tree: after moves (within and out of their fat boxes), jumps,
// removals and re-used ids, a nearest-box search finds what a walk over every proxy finds, ties to
// the lower id, for rays along an axis, slanted, straight down and within a box, and wide boxes;
// a proxy listed in several cells is reported once.
TEST(DynamicTree, ShortRaysFindTheNearestBoxAfterEdits) {
  TreeWorld w(31, 40);
  for (int i = 0; i < 300; ++i) w.add();
  // Wide ones, on the grid's own list: a ground slab and a long wall.
  (void)w.tree.insert({Vec3(-100, -3, -100), Vec3(100, -2.5f, 100)}, 1);
  (void)w.tree.insert({Vec3(-30, -2, 10), Vec3(30, 3, 11)}, 2);
  Random& rng = w.rng();
  // Tests fat boxes, not the shapes in them, as unrotated boxes given by centre and half size:
  // −0.25 to 1.25 becomes centre 0.5 and half size 0.75. Equal distances go to the lower id, so
  // the result doesn't depend on the order of the ids passed in.
  auto nearest = [&w](const TreeRay& ray, auto&& boxes) {
    std::optional<std::pair<float, ProxyId>> best;
    for (const ProxyId id : boxes) {
      const Aabb b = w.tree.fatAabb(id);
      const std::optional<float> t = raycast(Obb{(b.min + b.max) * 0.5f, glm::mat3(1.0f), (b.max - b.min) * 0.5f},
                                             ray.origin, ray.dir, ray.maxDistance);
      if (t && (!best || *t < best->first || (*t == best->first && id < best->second))) best = {{*t, id}};
    }
    return best;
  };
  for (int round = 0; round < 20; ++round) {
    for (int e = 0; e < 40; ++e) {
      const int what = rng.range(0, 10);
      // With 50 shapes or fewer a removal turns into a nudge, so the world can't run empty.
      if (what == 0 && w.shapes.size() > 50) w.remove(w.randomProxy());
      else if (what == 1) w.add();
      else w.nudge(w.randomProxy());
    }
    ASSERT_TRUE(w.tree.isValid()) << "round " << round;
    // The ids come from the tree because the two wide boxes are not in w.shapes; for the same
    // reason no edit moves or removes them.
    std::vector<ProxyId> all;
    w.tree.query({Vec3(-1e6f), Vec3(1e6f)}, [&all](ProxyId id) {
      all.push_back(id);
      return true;
    });
    for (int r = 0; r < 50; ++r) {
      // Origins reach 45 while shapes are placed within 40, so some rays start at the rim of the
      // crowd or outside it.
      TreeRay ray{{rng.range(-45.f, 45.f), rng.range(-3.f, 3.f), rng.range(-45.f, 45.f)}, {}, rng.range(0.5f, 12.f)};
      const int kind = r % 4;
      ray.dir = kind == 0   ? Vec3(1, 0, 0)
                : kind == 1 ? Vec3(0, -1, 0)
                            : glm::normalize(Vec3(rng.range(-1.f, 1.f), rng.range(-0.3f, 0.3f), rng.range(-1.f, 1.f)));
      std::optional<std::pair<float, ProxyId>> found;
      std::set<ProxyId> reported;
      w.tree.rayCast(ray, [&](ProxyId id, const TreeRay& clipped) {
        EXPECT_TRUE(reported.insert(id).second) << "reported twice: " << id;
        const std::optional<std::pair<float, ProxyId>> t = nearest(clipped, std::vector<ProxyId>{id});
        // The tie rule needs boxes at exactly the clipped distance to be offered still: if id 9 is
        // hit at 4 and id 3 also lies at 4, id 3 must still arrive and win.
        if (t && (!found || t->first < found->first || (t->first == found->first && id < found->second))) found = t;
        return t ? t->first : clipped.maxDistance;
      });
      const auto want = nearest(ray, all);
      ASSERT_EQ(found.has_value(), want.has_value()) << "round " << round << " ray " << r;
      if (want) {
        EXPECT_EQ(found->first, want->first) << "round " << round << " ray " << r;
        EXPECT_EQ(found->second, want->second) << "round " << round << " ray " << r;
      }
    }
  }
}

TEST(DynamicTree, RayCallbackCanStopTheSearch) {
  DynamicTree tree;
  for (int i = 0; i < 10; ++i) (void)tree.insert({Vec3(i * 3.f, 0, 0), Vec3(i * 3.f + 1, 1, 1)}, i);
  int calls = 0;
  // The ray passes through all ten boxes. Returning 100 keeps its full length and returning 0 ends
  // the search, so there is no third call.
  tree.rayCast({{-5, 0.5f, 0.5f}, {1, 0, 0}, 100},
               [&](ProxyId, const TreeRay&) { return ++calls == 2 ? 0.0f : 100.0f; });
  EXPECT_EQ(calls, 2);
}

TEST(DynamicTree, RayGrazingAFatBoxFaceReportsIt) {
  DynamicTree tree(0.25f);
  const ProxyId a = tree.insert({Vec3(0), Vec3(1)}, 1);  // fat box −0.25 … 1.25
  // The rays run in the plane of a face, the last one along an edge. A margin of 0.25 is exact in
  // binary, so they lie on the boundary without rounding.
  for (const auto& [origin, dir] :
       {std::pair{Vec3(-5, 1.25f, 0.5f), Vec3(1, 0, 0)}, std::pair{Vec3(0.5f, 1.25f, 9), Vec3(0, 0, -1)},
        std::pair{Vec3(-0.25f, -0.25f, -3), Vec3(0, 0, 1)}}) {
    std::vector<ProxyId> seen;
    tree.rayCast({origin, dir, 20}, [&](ProxyId id, const TreeRay& ray) {
      seen.push_back(id);
      return ray.maxDistance;
    });
    EXPECT_EQ(seen, std::vector<ProxyId>{a});
  }
}

TEST(DynamicTree, MovingWithinTheFatBoxKeepsThePlace) {
  DynamicTree tree(0.5f);
  const ProxyId a = tree.insert({Vec3(0), Vec3(1)}, 1);
  const ProxyId b = tree.insert({Vec3(3), Vec3(4)}, 2);
  std::vector<ProxyPair> pairs;
  tree.collectMovedPairs(pairs);
  EXPECT_TRUE(pairs.empty());
  // The fat box of a spans −0.5 to 1.5 and still holds 0.4 to 1.4, so nothing is re-inserted or
  // marked.
  EXPECT_FALSE(tree.move(a, {Vec3(0.4f), Vec3(1.4f)}));
  EXPECT_FALSE(tree.wasMoved(a));
  tree.collectMovedPairs(pairs);
  EXPECT_TRUE(pairs.empty());
  // Leaving the fat box re-inserts the proxy and reports its new neighbour.
  EXPECT_TRUE(tree.move(a, {Vec3(2.2f), Vec3(3.2f)}));
  // The new fat box runs from 2.2 − 0.5 = 1.7 to 3.7 and now meets that of b, which starts at 2.5.
  // The id and its user data outlive the re-insertion.
  EXPECT_EQ(tree.fatAabb(a).min, Vec3(1.7f));
  EXPECT_EQ(tree.userData(a), 1u);
  tree.collectMovedPairs(pairs);
  EXPECT_EQ(pairs, (std::vector<ProxyPair>{{a, b}}));
  tree.collectMovedPairs(pairs);
  EXPECT_TRUE(pairs.empty()) << "moves are forgotten once collected";
}

TEST(DynamicTree, RemovedProxyIsNotReportedAndItsIdIsReused) {
  DynamicTree tree;
  const ProxyId a = tree.insert({Vec3(0), Vec3(1)}, 1);
  const ProxyId b = tree.insert({Vec3(0.5f), Vec3(2)}, 2);
  // Both insertions are still uncollected here and the boxes overlap; the removal has to cancel
  // the pending pair.
  tree.remove(b);
  std::vector<ProxyPair> pairs;
  tree.collectMovedPairs(pairs);
  EXPECT_TRUE(pairs.empty());
  const ProxyId c = tree.insert({Vec3(0.5f), Vec3(2)}, 3);
  tree.remove(a);
  const ProxyId d = tree.insert({Vec3(0.5f), Vec3(2)}, 4);
  tree.collectMovedPairs(pairs);
  // Freed ids can be handed out again, so d may be lower than c; the expected pair is sorted for
  // that reason.
  EXPECT_EQ(pairs, (std::vector<ProxyPair>{{std::min(c, d), std::max(c, d)}}));
  EXPECT_TRUE(tree.isValid());
}

TEST(DynamicTree, SortedInsertionsStayBalanced) {
  // Boxes in a row are the worst order for a tree without rotations: it would become a list.
  DynamicTree tree;
  constexpr int kCount = 4096;
  std::vector<ProxyId> ids;
  for (int i = 0; i < kCount; ++i)
    ids.push_back(tree.insert({Vec3(i * 2.f, 0, 0), Vec3(i * 2.f + 1, 1, 1)}, i));
  EXPECT_TRUE(tree.isValid());
  // With sibling heights at most two apart, n leaves need at most 1.82 log2 n levels.
  EXPECT_LE(tree.height(), static_cast<int>(1.82 * std::log2(kCount)) + 1);
  for (int i = 0; i < kCount; i += 2) tree.remove(ids[i]);
  EXPECT_TRUE(tree.isValid());
  // Worked out, the limit is 1.82 × 12 = 21.84, so 22, for 4096 leaves, and 1.82 × 11 = 20.02, so
  // 21, for the 2048 left: removals have to rebalance too.
  EXPECT_LE(tree.height(), static_cast<int>(1.82 * std::log2(kCount / 2)) + 1);
  for (int i = 1; i < kCount; i += 2) tree.remove(ids[i]);
  EXPECT_EQ(tree.height(), -1);
  EXPECT_TRUE(tree.isValid());
}

// The whole record of a run: ids handed out, pairs reported and the order of query callbacks.
std::uint64_t runHash(std::uint64_t seed) {
  TreeWorld w(seed);
  std::uint64_t hash = 1469598103934665603ull;
  // Multiplying after each xor makes the order count: the same ids in another order give another
  // hash.
  const auto mix = [&](std::uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
  std::vector<ProxyPair> pairs;
  for (int i = 0; i < 200; ++i) mix(static_cast<std::uint64_t>(w.add()));
  for (int step = 0; step < 30; ++step) {
    for (int k = 0; k < 20; ++k) w.nudge(w.randomProxy());
    w.remove(w.randomProxy());
    mix(static_cast<std::uint64_t>(w.add()));
    w.tree.collectMovedPairs(pairs);
    // Packs a pair into one value, a in the upper 32 bits and b in the lower: (3, 7) becomes 3 ×
    // 2^32 + 7.
    for (const ProxyPair& p : pairs)
      mix((static_cast<std::uint64_t>(p.a) << 32) | static_cast<std::uint32_t>(p.b));
    w.tree.query({Vec3(-20), Vec3(20)}, [&](ProxyId id) {
      mix(static_cast<std::uint64_t>(id));
      return true;
    });
  }
  return hash;
}

TEST(DynamicTree, SameEditsGiveTheSameRun) {
  EXPECT_EQ(runHash(9), runHash(9));
  // A different seed must change the hash, or the equality above would prove nothing.
  EXPECT_NE(runHash(9), runHash(10));
}

TEST(DynamicTreeDeathTest, RemovingARemovedProxyAsserts) {
  DynamicTree tree;
  const ProxyId a = tree.insert({Vec3(0), Vec3(1)}, 1);
  (void)tree.insert({Vec3(5), Vec3(6)}, 2);
  tree.remove(a);
  // In debug builds the second removal must abort with this text in its output, so rewording the
  // tree's assertion means changing it here as well.
  EXPECT_DEBUG_DEATH(tree.remove(a), "height == 0");
}

}  // namespace
}  // namespace sk::platform
