// Physics geometry: a broad-phase step (tree pair update plus exact tests) over spread-out worlds of
// boxes and spheres, beside the all-pairs method in the same run, and nearest-hit ray casts.
//
// Worlds keep the density of 10,000 colliders on 2 km × 2 km (one per 400 m²), sizes 1–5 m, so
// that smaller counts show how the cost per collider holds as the world grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/random.h"
#include "platform/physics/dynamic_tree.h"
#include "platform/physics/geometry.h"

using namespace sk::platform;

namespace {

constexpr float kStep = 1.0f / 60.0f;

struct Body {
  Shape shape;
  Vec3 velocity{0.0f};
  float turnRate = 0.0f;  // radians per second about y, boxes only
  bool moving = false;    // every step
  ProxyId proxy = kNullProxy;
};

// A candidate pair from the tree and whether the shapes touched when last tested.
struct Candidate {
  std::uint64_t key;  // lower proxy id in the high half
  bool touching;
};

std::uint64_t pairKey(ProxyId a, ProxyId b) {
  return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b);
}

class World {
 public:
  World(int count, float movingShare, std::uint64_t seed = 1) : rng_(seed) {
    half_ = 1000.0f * std::sqrt(count / 10000.0f);
    for (int i = 0; i < count; ++i) {
      bodies_.push_back(makeBody(i < count * movingShare));
      if (bodies_.back().moving) movers_.push_back(i);
    }
  }

  int size() const { return static_cast<int>(bodies_.size()); }
  int touching() const { return touching_; }
  int exactTests() const { return exactTests_; }
  Random& rng() { return rng_; }
  float halfExtent() const { return half_; }
  const std::vector<Body>& bodies() const { return bodies_; }

  void addToTree(DynamicTree& tree) {
    for (std::size_t i = 0; i < bodies_.size(); ++i)
      bodies_[i].proxy = tree.insert(boundsOf(bodies_[i].shape), i);
  }

  // Moves the moving bodies one step, bouncing off the world's edge.
  void advance() {
    for (const int i : movers_) {
      Body& b = bodies_[i];
      std::visit([&](auto& s) { advanceShape(b, s); }, b.shape);
    }
  }

  // The broad phase as physics keeps it: candidates live while their fat boxes overlap, new ones
  // come from the tree's moved pairs, and only pairs with a moved body are tested again.
  void treeStep(DynamicTree& tree) {
    advance();
    for (const int i : movers_) {
      const Body& b = bodies_[i];
      tree.move(b.proxy, boundsOf(b.shape), b.velocity * kStep);
    }
    tree.collectMovedPairs(fresh_);
    merged_.clear();
    auto old = candidates_.begin();
    for (const ProxyPair& p : fresh_) {
      const std::uint64_t key = pairKey(p.a, p.b);
      for (; old != candidates_.end() && old->key < key; ++old) merged_.push_back(*old);
      if (old != candidates_.end() && old->key == key) ++old;
      merged_.push_back({key, false});
      mustTest_.push_back(key);
    }
    merged_.insert(merged_.end(), old, candidates_.end());
    candidates_.swap(merged_);

    touching_ = exactTests_ = 0;
    std::erase_if(candidates_, [&](Candidate& c) {
      const ProxyId a = static_cast<ProxyId>(c.key >> 32), b = static_cast<ProxyId>(c.key & 0xffffffffu);
      if (!overlaps(tree.fatAabb(a), tree.fatAabb(b))) return true;
      const Body& ba = bodies_[tree.userData(a)];
      const Body& bb = bodies_[tree.userData(b)];
      if (ba.moving || bb.moving || isFresh(c.key)) {
        c.touching = overlaps(ba.shape, bb.shape);
        ++exactTests_;
      }
      touching_ += c.touching;
      return false;
    });
    mustTest_.clear();
  }

  // Every pair each step: bounds first, then the exact test.
  void allPairsStep() {
    advance();
    bounds_.resize(bodies_.size());
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
      if (bodies_[i].moving || !boundsReady_) bounds_[i] = boundsOf(bodies_[i].shape);
    }
    boundsReady_ = true;
    touching_ = exactTests_ = 0;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
      for (std::size_t j = i + 1; j < bodies_.size(); ++j) {
        if (!overlaps(bounds_[i], bounds_[j])) continue;
        ++exactTests_;
        touching_ += overlaps(bodies_[i].shape, bodies_[j].shape);
      }
    }
  }

 private:
  Body makeBody(bool moving) {
    Body b;
    const Vec3 at(rng_.range(-half_, half_), rng_.range(0.0f, 2.0f), rng_.range(-half_, half_));
    if (rng_.range(0, 2) == 0) {
      b.shape = Sphere{at, rng_.range(0.5f, 2.5f)};
    } else {
      const Vec3 size(rng_.range(1.0f, 5.0f), rng_.range(1.0f, 5.0f), rng_.range(1.0f, 5.0f));
      b.shape = makeObb({Vec3(0), size}, {at, glm::angleAxis(rng_.range(0.0f, 6.283f), Vec3(0, 1, 0))});
      b.turnRate = moving ? rng_.range(-1.0f, 1.0f) : 0.0f;
    }
    b.moving = moving;
    if (moving) {
      const float heading = rng_.range(0.0f, 6.283f), speed = rng_.range(5.0f, 30.0f);
      b.velocity = Vec3(std::cos(heading), 0, std::sin(heading)) * speed;
    }
    return b;
  }

  void bounce(Body& b, Vec3& center) {
    center += b.velocity * kStep;
    if (std::abs(center.x) > half_) b.velocity.x = -b.velocity.x;
    if (std::abs(center.z) > half_) b.velocity.z = -b.velocity.z;
  }
  void advanceShape(Body& b, Sphere& s) { bounce(b, s.center); }
  void advanceShape(Body& b, Obb& o) {
    bounce(b, o.center);
    o.axes = glm::mat3_cast(glm::angleAxis(b.turnRate * kStep, Vec3(0, 1, 0))) * o.axes;
  }
  void advanceShape(Body& b, Capsule& c) {
    Vec3 mid = (c.a + c.b) * 0.5f;
    const Vec3 before = mid;
    bounce(b, mid);
    c.a += mid - before;
    c.b += mid - before;
  }

  bool isFresh(std::uint64_t key) const {
    return std::binary_search(mustTest_.begin(), mustTest_.end(), key);
  }

  Random rng_;
  float half_;
  std::vector<Body> bodies_;
  std::vector<int> movers_;
  std::vector<Candidate> candidates_, merged_;
  std::vector<ProxyPair> fresh_;
  std::vector<std::uint64_t> mustTest_;  // sorted: pairs new this step
  std::vector<Aabb> bounds_;
  bool boundsReady_ = false;
  int touching_ = 0;
  int exactTests_ = 0;
};

void reportStep(benchmark::State& state, const World& world) {
  state.counters["colliders"] = world.size();
  state.counters["touching"] = world.touching();
  state.counters["exact_tests"] = world.exactTests();
  // Time per collider per step: the figure that should hold as the world grows.
  state.counters["per_collider"] = benchmark::Counter(
      world.size(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Args: collider count, percent of them moving.
void BM_TreeStep(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)), state.range(1) / 100.0f);
  DynamicTree tree;
  world.addToTree(tree);
  for (int i = 0; i < 10; ++i) world.treeStep(tree);  // settle the first step's full pair search
  for (auto _ : state) world.treeStep(tree);
  reportStep(state, world);
  state.counters["tree_height"] = tree.height();
}
BENCHMARK(BM_TreeStep)
    ->ArgNames({"colliders", "moving%"})
    ->Args({500, 10})
    ->Args({1000, 10})
    ->Args({10000, 10})
    ->Args({10000, 3})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_AllPairsStep(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)), state.range(1) / 100.0f);
  for (auto _ : state) world.allPairsStep();
  reportStep(state, world);
}
BENCHMARK(BM_AllPairsStep)
    ->ArgNames({"colliders", "moving%"})
    ->Args({500, 10})
    ->Args({1000, 10})
    ->Args({10000, 10})
    ->Unit(benchmark::kMicrosecond);

// Rays from a car's height in random level directions, or straight down as a ground probe.
std::vector<TreeRay> makeRays(World& world, bool down, float length) {
  std::vector<TreeRay> rays;
  Random& rng = world.rng();
  const float h = world.halfExtent();
  for (int i = 0; i < 1024; ++i) {
    const Vec3 origin(rng.range(-h, h), down ? 10.0f : rng.range(0.5f, 1.5f), rng.range(-h, h));
    const float heading = rng.range(0.0f, 6.283f);
    const Vec3 dir = down ? Vec3(0, -1, 0) : Vec3(std::cos(heading), 0, std::sin(heading));
    rays.push_back({origin, dir, length});
  }
  return rays;
}

// Args: collider count, ray length in m, 1 for downward probes.
void BM_RayNearestTree(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)), 0.0f);
  DynamicTree tree;
  world.addToTree(tree);
  const std::vector<TreeRay> rays = makeRays(world, state.range(2) != 0, static_cast<float>(state.range(1)));
  std::size_t next = 0;
  int hits = 0;
  for (auto _ : state) {
    const TreeRay& ray = rays[next++ & 1023];
    float nearest = -1.0f;
    tree.rayCast(ray, [&](ProxyId id, const TreeRay& clipped) {
      const auto t =
          raycast(world.bodies()[tree.userData(id)].shape, clipped.origin, clipped.dir, clipped.maxDistance);
      if (!t) return clipped.maxDistance;
      nearest = *t;
      return *t;
    });
    hits += nearest >= 0.0f;
    benchmark::DoNotOptimize(nearest);
  }
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RayNearestTree)
    ->ArgNames({"colliders", "length", "down"})
    ->Args({1000, 100, 0})
    ->Args({1000, 1000, 0})
    ->Args({1000, 20, 1})
    ->Args({10000, 100, 0})
    ->Unit(benchmark::kNanosecond);

void BM_RayNearestAllColliders(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)), 0.0f);
  const std::vector<TreeRay> rays = makeRays(world, state.range(2) != 0, static_cast<float>(state.range(1)));
  std::size_t next = 0;
  for (auto _ : state) {
    const TreeRay& ray = rays[next++ & 1023];
    float nearest = ray.maxDistance;
    for (const Body& b : world.bodies()) {
      if (const auto t = raycast(b.shape, ray.origin, ray.dir, nearest)) nearest = *t;
    }
    benchmark::DoNotOptimize(nearest);
  }
}
BENCHMARK(BM_RayNearestAllColliders)
    ->ArgNames({"colliders", "length", "down"})
    ->Args({1000, 100, 0})
    ->Unit(benchmark::kNanosecond);

}  // namespace
