// A headless game scene: the player vehicle and 200 computer-driven vehicles on the shared motion
// model, feelers (two ray casts each) included; with the endless ground plane, and without it, where
// every vehicle also follows the ground by two more ray casts. Goal: one frame ≤ 0.5 ms, i.e. at
// least 60× faster than real time at 30 fps.
#include <benchmark/benchmark.h>

#include <chrono>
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
    const Vec3 at(rnd.range(-150.0f, 150.0f), -5, rnd.range(-150.0f, 150.0f));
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
