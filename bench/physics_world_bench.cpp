// The physics step through the engine: colliders on scene objects, trigger contacts, ray casts; and
// the same scene built in Bullet (btDbvtBroadphase + btCollisionWorld) and stepped in the same
// iteration, so that the ratio holds on a loaded machine.
//
// The scene: cubes of 1–5 m over 2 km × 2 km at the density of 10,000 colliders there (smaller
// counts take a smaller square); movers go 0.5 m a step and bounce off the edge, so the density
// stays the same however long the benchmark runs.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/app.h"
#include "platform/physics/dynamic_tree.h"
#include "platform/physics/physics.h"

using namespace sk::platform;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Counts the object's live trigger contacts (enter and leave only: stay stays the engine's no-op).
class ContactCount final : public Component {
 public:
  static inline int live = 0;
  void onTriggerEnter(Collider&) override { ++live; }
  void onTriggerExit(Collider&) override { --live; }
};

struct Cube {
  Vec3 at;
  float size;
  Vec3 step{0.0f};  // per physics step, zero for a still cube
};

// The cubes and how the movers move, shared by both engines.
struct Scene {
  float half;
  std::vector<Cube> cubes;
  std::vector<int> movers;
  Scene(int n, double movingShare) : half(1000.0f * std::sqrt(static_cast<float>(n) / 10000.0f)) {
    Random rnd(7);
    for (int i = 0; i < n; ++i) {
      Cube c{{rnd.range(-half, half), 0, rnd.range(-half, half)}, rnd.range(1.0f, 5.0f)};
      if (i < n * movingShare) {
        const float heading = rnd.range(0.0f, 6.283f);
        c.step = Vec3(std::cos(heading), 0, std::sin(heading)) * 0.5f;
        movers.push_back(i);
      }
      cubes.push_back(c);
    }
  }
  void advance() {
    for (const int i : movers) {
      Cube& c = cubes[static_cast<std::size_t>(i)];
      c.at += c.step;
      if (std::abs(c.at.x) > half) c.step.x = -c.step.x;
      if (std::abs(c.at.z) > half) c.step.z = -c.step.z;
    }
  }
};

// Ours: one object with a box collider per cube. Every component class is registered, as the engine
// expects (and so it knows that neither class has updates to run).
struct Ours {
  std::unique_ptr<App> app = std::make_unique<App>(
      AppConfig{.loadTemplates = false}, [](ClassRegistry& r) { r.add<ContactCount>("ContactCount"); });
  std::vector<Object*> objects;
  Ours(const Scene& scene, bool allTriggers, bool counted) {
    ContactCount::live = 0;
    for (std::size_t i = 0; i < scene.cubes.size(); ++i) {
      Object& o = app->createObject("c");
      o.setPosition(scene.cubes[i].at);
      auto& box = o.addComponent<BoxCollider>();
      box.size = Vec3(scene.cubes[i].size);
      box.isTrigger = allTriggers || i % 2 == 0;
      if (counted) o.addComponent<ContactCount>();
      objects.push_back(&o);
    }
    app->frame();
  }
  void place(const Scene& scene) {
    for (const int i : scene.movers) objects[static_cast<std::size_t>(i)]->setPosition(scene.cubes[static_cast<std::size_t>(i)].at);
  }
  void step() { app->frame(0.02); }  // one frame of 1/50 s: exactly one fixed step
};

// Bullet: a collision object with a box shape per cube. Still cubes sleep, so that neither their
// boxes nor their pairs with each other are updated, as a still collider should cost.
class Bullet {
 public:
  // padding: 0 for Bullet's own (its contact threshold on every moved box each step), else a fat box
  // of that many metres that is only replaced when the true box leaves it, as our tree does.
  Bullet(const Scene& scene, float padding)
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &config_), padding_(padding) {
    world_.setForceUpdateAllAabbs(false);
    for (const Cube& c : scene.cubes) {
      shapes_.push_back(std::make_unique<btBoxShape>(btVector3(c.size, c.size, c.size) * 0.5f));
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shapes_.back().get());
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.at.x, c.at.y, c.at.z)));
      o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      world_.addCollisionObject(o.get());
      objects_.push_back(std::move(o));
    }
    fat_.resize(objects_.size());
    for (std::size_t i = 0; i < objects_.size(); ++i) refit(i, true);
    detect();  // every pair once, all awake
    std::vector<bool> moving(objects_.size());
    for (const int i : scene.movers) moving[static_cast<std::size_t>(i)] = true;
    for (std::size_t i = 0; i < objects_.size(); ++i)
      objects_[i]->forceActivationState(moving[i] ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  }
  void place(const Scene& scene) {
    for (const int i : scene.movers) {
      const Vec3 at = scene.cubes[static_cast<std::size_t>(i)].at;
      objects_[static_cast<std::size_t>(i)]->getWorldTransform().setOrigin(btVector3(at.x, at.y, at.z));
    }
    movers_ = &scene.movers;
  }
  void step() {
    if (padding_ != 0)
      for (const int i : *movers_) refit(static_cast<std::size_t>(i), false);
    detect();
  }
  // Pairs whose boxes overlap (a negative distance), not just come near.
  int touching() {
    int n = 0;
    for (int m = 0; m < dispatcher_.getNumManifolds(); ++m) {
      const btPersistentManifold* pm = dispatcher_.getManifoldByIndexInternal(m);
      for (int p = 0; p < pm->getNumContacts(); ++p) {
        if (pm->getContactPoint(p).getDistance() < 0) {
          ++n;
          break;
        }
      }
    }
    return n;
  }
  btCollisionWorld& world() { return world_; }

 private:
  void detect() {
    if (padding_ == 0) {
      world_.performDiscreteCollisionDetection();
      return;
    }
    // Our boxes stand in for the world's own update of them; the rest is the world's step.
    broadphase_.calculateOverlappingPairs(&dispatcher_);
    dispatcher_.dispatchAllCollisionPairs(broadphase_.getOverlappingPairCache(), world_.getDispatchInfo(),
                                          &dispatcher_);
  }
  void refit(std::size_t i, bool always) {
    if (padding_ == 0) return;
    btCollisionObject& o = *objects_[i];
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    Fat& f = fat_[i];
    if (!always && lo.x() >= f.lo.x() && lo.y() >= f.lo.y() && lo.z() >= f.lo.z() && hi.x() <= f.hi.x() &&
        hi.y() <= f.hi.y() && hi.z() <= f.hi.z())
      return;
    const btVector3 pad(padding_, padding_, padding_);
    f = {lo - pad, hi + pad};
    broadphase_.setAabb(o.getBroadphaseHandle(), f.lo, f.hi, &dispatcher_);
  }

  struct Fat {
    btVector3 lo, hi;
  };
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btCollisionWorld world_;
  float padding_;
  std::vector<std::unique_ptr<btBoxShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<Fat> fat_;
  const std::vector<int>* movers_ = nullptr;
};

// Args: collider count, percent of them moving. Half the colliders are triggers. Timed: the frame
// with movers; beside it, interleaved step by step, the same app with nothing moving (`still_us`),
// whose ratio `x_still` is what the movers add.
void BM_PhysicsStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene scene(n, static_cast<double>(state.range(1)) / 100.0);
  Ours moving(scene, false, false);
  Ours still(scene, false, false);
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    scene.advance();
    moving.place(scene);
    auto start = Clock::now();
    moving.step();
    const double t = secondsSince(start);
    start = Clock::now();
    still.step();
    baseline += secondsSince(start);
    ours += t;
    state.SetIterationTime(t);
  }
  state.counters["colliders"] = n;
  state.counters["still_us"] = baseline / static_cast<double>(state.iterations()) * 1e6;
  state.counters["x_still"] = baseline > 0 ? ours / baseline : 0.0;
}
BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"colliders", "moving%"})
    ->Args({500, 10})
    ->Args({1000, 10})
    ->Args({10000, 10})
    ->Args({10000, 3})
    ->Args({10000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// An empty frame of an app without objects: what a frame costs the engine before any physics.
void BM_EmptyFrameBaseline(benchmark::State& state) {
  auto app = std::make_unique<App>(AppConfig{.loadTemplates = false});
  app->frame();
  for (auto _ : state) app->frame(0.02);
}
BENCHMARK(BM_EmptyFrameBaseline)->Unit(benchmark::kMicrosecond);

// Args: collider count, percent moving. Every collider a trigger. Timed: our frame; in the same
// iteration, Bullet's step with its own margins (`bullet_us`, `x_bullet`) and with our padding
// (`bullet_pad_us`, `x_bullet_pad`). The set-up checks that both find the same touching pairs.
void BM_PhysicsStepVsBullet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene scene(n, static_cast<double>(state.range(1)) / 100.0);
  Ours ours(scene, true, true);
  Bullet plain(scene, 0.0f), padded(scene, DynamicTree::kDefaultMargin);
  plain.place(scene);
  padded.place(scene);
  const int pairs = ContactCount::live / 2;
  if (pairs != plain.touching() || pairs != padded.touching()) {
    state.SkipWithError("the two engines find different touching pairs");
    return;
  }
  double tOurs = 0, tPlain = 0, tPadded = 0;
  for (auto _ : state) {
    scene.advance();
    ours.place(scene);
    plain.place(scene);
    padded.place(scene);
    auto start = Clock::now();
    ours.step();
    const double t = secondsSince(start);
    start = Clock::now();
    plain.step();
    tPlain += secondsSince(start);
    start = Clock::now();
    padded.step();
    tPadded += secondsSince(start);
    tOurs += t;
    state.SetIterationTime(t);
  }
  const double it = static_cast<double>(state.iterations());
  state.counters["touching"] = ContactCount::live / 2;
  state.counters["touching_bullet"] = plain.touching();
  state.counters["bullet_us"] = tPlain / it * 1e6;
  state.counters["bullet_pad_us"] = tPadded / it * 1e6;
  state.counters["x_bullet"] = tOurs / tPlain;
  state.counters["x_bullet_pad"] = tOurs / tPadded;
}
BENCHMARK(BM_PhysicsStepVsBullet)
    ->ArgNames({"colliders", "moving%"})
    ->Args({10000, 10})
    ->Args({500, 10})
    ->Args({10000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Level rays from a car's height, 100 m long, the nearest hit among 1,000 still colliders, in ours
// and (interleaved, `bullet_ns`, `x_bullet`) Bullet's rayTest with its closest-hit callback.
void BM_RayCast1000(benchmark::State& state) {
  Scene scene(1000, 0);
  Ours ours(scene, true, false);
  Bullet bullet(scene, 0.0f);
  Random rnd(3);
  double tOurs = 0, tBullet = 0;
  int hits = 0, agree = 0;
  for (auto _ : state) {
    const Vec3 origin(rnd.range(-scene.half, scene.half), 0.4f, rnd.range(-scene.half, scene.half));
    const float a = rnd.range(0.0f, 6.28f);
    const Vec3 dir(std::cos(a), 0, std::sin(a));
    auto start = Clock::now();
    RaycastHit hit = raycast(*ours.app, {.origin = origin, .direction = dir, .maxDistance = 100});
    benchmark::DoNotOptimize(hit);
    const double t = secondsSince(start);
    const btVector3 from(origin.x, origin.y, origin.z), to = from + btVector3(dir.x, dir.y, dir.z) * 100;
    btCollisionWorld::ClosestRayResultCallback nearest(from, to);
    start = Clock::now();
    bullet.world().rayTest(from, to, nearest);
    benchmark::ClobberMemory();
    tBullet += secondsSince(start);
    tOurs += t;
    state.SetIterationTime(t);
    hits += hit.hit;
    // Within 2 cm: Bullet's convex cast stops within its own tolerance of the face.
    agree += hit.hit == nearest.hasHit() &&
             (!hit.hit || std::abs(hit.distance - nearest.m_closestHitFraction * 100) < 0.02f);
  }
  const double it = static_cast<double>(state.iterations());
  state.counters["hit_share"] = hits / it;
  state.counters["agree_share"] = agree / it;
  state.counters["bullet_ns"] = tBullet / it * 1e9;
  state.counters["x_bullet"] = tOurs / tBullet;
}
BENCHMARK(BM_RayCast1000)->UseManualTime()->Unit(benchmark::kNanosecond);

}  // namespace
