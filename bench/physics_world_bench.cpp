// The physics step through the engine: colliders on scene objects, trigger contacts, ray casts.
#include <benchmark/benchmark.h>

#include "platform/core/app.h"
#include "platform/physics/physics.h"

using namespace sk::platform;

namespace {

struct World {
  std::unique_ptr<App> app = std::make_unique<App>(AppConfig{.loadTemplates = false});
  std::vector<Object*> movers;
  World(int n, double movingShare) {
    Random rnd(7);
    for (int i = 0; i < n; ++i) {
      Object& o = app->createObject("c");
      o.setPosition({rnd.range(-1000.0f, 1000.0f), 0, rnd.range(-1000.0f, 1000.0f)});
      auto& box = o.addComponent<BoxCollider>();
      box.size = Vec3(rnd.range(1.0f, 5.0f));
      box.isTrigger = i % 2 == 0;
      if (i < n * movingShare) movers.push_back(&o);
    }
    app->frame();
  }
  void moveSome(float t) {
    for (std::size_t i = 0; i < movers.size(); ++i)
      movers[i]->translate({std::sin(t + static_cast<float>(i)) * 0.5f, 0, 0.5f}, Space::World);
  }
};

// One frame of 1/50 s: exactly one fixed step.
void BM_PhysicsStep(benchmark::State& state) {
  World w(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)) / 100.0);
  float t = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.moveSome(t += 0.1f);
    state.ResumeTiming();
    w.app->frame(0.02);
  }
  state.counters["colliders"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PhysicsStep)
    ->Args({500, 10})
    ->Args({1000, 10})
    ->Args({10000, 10})
    ->Args({10000, 3})
    ->Unit(benchmark::kMicrosecond);

// An empty frame of the same app: what the frame costs without physics work.
void BM_EmptyFrameBaseline(benchmark::State& state) {
  auto app = std::make_unique<App>(AppConfig{.loadTemplates = false});
  app->frame();
  for (auto _ : state) app->frame(0.02);
}
BENCHMARK(BM_EmptyFrameBaseline)->Unit(benchmark::kMicrosecond);

void BM_RayCast1000(benchmark::State& state) {
  World w(1000, 0);
  Random rnd(3);
  for (auto _ : state) {
    const Vec3 origin(rnd.range(-1000.0f, 1000.0f), 0.5f, rnd.range(-1000.0f, 1000.0f));
    const float a = rnd.range(0.0f, 6.28f);
    RaycastHit hit = raycast(*w.app, {.origin = origin, .direction = {std::cos(a), 0, std::sin(a)}, .maxDistance = 100});
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_RayCast1000);

}  // namespace
