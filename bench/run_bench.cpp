// A headless game scene: the player vehicle and 200 computer-driven vehicles on the shared motion
// model, feelers (two ray casts each) included; with the endless ground plane, and without it, where
// every vehicle also follows the ground by two more ray casts. Goal: one frame ≤ 0.5 ms, i.e. at
// least 60× faster than real time at 30 fps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game.h"
#include "platform/core/app.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"

using namespace sk::platform;

namespace {

struct Scenario {
  const char* name;
  int chasers;
  bool groundPlane;
  bool spawners = true;  // off: the spawners' own per-frame counting is left out
  float spread = 150;    // the chasers start within this many metres of the player on x and z
};

std::unique_ptr<App> gameScene(const Scenario& s) {
  auto app = std::make_unique<App>(AppConfig{}, sk::registerGameClasses);
  if (!app->loadScene("RuvoGame")) std::abort();  // no shipped scene: nothing to measure
  app->frame();
  auto* gc = app->findComponent<sk::run::RuvoGameController>();
  gc->StartGame();
  if (!s.spawners)
    for (auto& c : gc->object().components())
      if (c.get() != gc) c->setEnabled(false);
  if (!s.groundPlane) {
    // Terrain instead of the plane: one big ground box on the ground layer.
    gc->groundObject->setActive(false);
    Object& terrain = app->createObject("Terrain");
    terrain.setLayer(8);
    auto& box = terrain.addComponent<BoxCollider>();
    box.size = {4000, 1, 4000};
    box.center = {0, -5.5f, 0};
    box.setEnabled(false);
    box.setEnabled(true);
  }
  const Object* source = app->templateNamed("PlayerCar1");
  Random rnd(7);
  for (int i = 0; i < s.chasers; ++i) {
    const Vec3 at(rnd.range(-s.spread, s.spread), -5, rnd.range(-s.spread, s.spread));
    Object& copy = app->instantiate(
        *source, {.position = at, .rotation = quatFromEuler({0, rnd.range(0.0f, 360.0f), 0})});
    copy.getComponent<sk::vehicles::RuvoCar>()->ColliderActive();
  }
  app->runFrames(30);  // set-ups done, the chase under way
  return app;
}

// Frames of 10-second episodes from a fresh spread: left alone, the chasers would all pile up on the
// player over thousands of frames, which no run of the game does (pursuers there ram each other).
void BM_GameFrame(benchmark::State& state, Scenario s) {
  constexpr int kEpisodeFrames = 300;
  auto app = gameScene(s);
  int frames = 0;
  double wall = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (frames++ == kEpisodeFrames) {
      state.PauseTiming();
      wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      app = gameScene(s);
      frames = 1;
      start = std::chrono::steady_clock::now();
      state.ResumeTiming();
    }
    app->frame();
  }
  wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["vehicles"] = s.chasers + 1;
  // How many times faster than real time at 30 fps: a plain multiple, not a rate.
  state.counters["realtime_x"] = wall > 0 ? static_cast<double>(state.iterations()) / 30.0 / wall : 0.0;
}

// What one computer-driven vehicle adds to a frame, at 50 to 400 of them: the same scene with and
// without them, stepped frame by frame in the same iteration (`per_car_us` = the difference over the
// count; timed: the frame with them). They start at the density of 200 in 300 m × 300 m, so that the
// count, not the crowding, is what changes; episodes of 10 s as above.
void BM_GameFramePerCar(benchmark::State& state) {
  constexpr int kEpisodeFrames = 300;
  const int cars = static_cast<int>(state.range(0));
  const Scenario with{"", cars, true, true, 150.0f * std::sqrt(static_cast<float>(cars) / 200.0f)};
  const Scenario without{"", 0, true};
  auto app = gameScene(with);
  auto alone = gameScene(without);
  int frames = 0;
  double tWith = 0, tAlone = 0;
  for (auto _ : state) {
    if (frames++ == kEpisodeFrames) {
      app = gameScene(with);
      alone = gameScene(without);
      frames = 1;
    }
    auto start = std::chrono::steady_clock::now();
    app->frame();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    alone->frame();
    tAlone += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    tWith += t;
    state.SetIterationTime(t);
  }
  const double it = static_cast<double>(state.iterations());
  state.counters["cars"] = cars;
  state.counters["without_us"] = tAlone / it * 1e6;
  state.counters["per_car_us"] = (tWith - tAlone) / it / cars * 1e6;
}
BENCHMARK(BM_GameFramePerCar)->ArgName("cars")->Arg(50)->Arg(100)->Arg(200)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond);

const Scenario kScenarios[] = {
    {"plane/200", 200, true},
    {"terrain/200", 200, false},
    {"plane/200/no-spawners", 200, true, false},
    {"plane/0", 0, true},
};

[[maybe_unused]] const bool registered = [] {
  for (const Scenario& s : kScenarios)
    benchmark::RegisterBenchmark((std::string("BM_GameFrame/") + s.name).c_str(), BM_GameFrame, s)
        ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
