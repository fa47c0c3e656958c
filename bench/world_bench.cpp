// The real game scene with every spawn group open: a ten-minute headless run at 30 frames per second
// with the score held at the densest thresholds from the start, and one frame of it at steady state.
// The live object count must stay bounded: the removal rules keep up with the spawners.
//
// The player vehicle is kept alive (its health is set out of reach) and drives on with a short turn
// every four seconds, so that the ring spawner's copies are met, collected, hit and left behind as in
// play. With circling:1 it turns all the time instead: nothing is left behind but by the 100-unit
// rules, which is the crowded case.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "game.h"
#include "platform/core/app.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"

using namespace sk::platform;

namespace {

constexpr float kOutOfReach = 1e9f;
constexpr int kDensest = 1000;  // every group of both spawners is open from this score on
constexpr int kFps = 30;

class DenseRun {
 public:
  explicit DenseRun(bool circling = false)
      : app_(AppConfig{.seed = 11}, sk::registerGameClasses), circling_(circling) {
    if (!app_.loadScene("RuvoGame")) std::abort();  // no shipped scene: nothing to measure
    app_.frame();  // the scene loads, the player vehicle is placed
    gc_ = app_.findComponent<sk::run::RuvoGameController>();
    gc_->StartGame();
  }

  void frame() {
    if (sk::vehicles::RuvoCar* car = gc_->playerObject.get()) car->health = car->healthMax = kOutOfReach;
    gc_->score = std::max(gc_->score, kDensest);
    app_.input().setAxisRaw("Horizontal", steering(static_cast<long>(app_.frameCount())));
    app_.frame();
    most_ = std::max(most_, app_.liveObjectCount());
    if (app_.frameCount() % kFps == 0) mostRoots_ = std::max(mostRoots_, roots());
  }
  App& app() { return app_; }
  // Live objects, children included, and live root objects (the copies themselves), at most.
  std::size_t most() const { return most_; }
  std::size_t mostRoots() const { return mostRoots_; }

 private:
  // A 0.4 s turn right, then left, each eight seconds; or four seconds right, four left.
  float steering(long f) const {
    if (circling_) return (f / (4 * kFps)) % 2 ? 1.0f : -1.0f;
    const long c = f % (8 * kFps);
    if (c < 12) return 1;
    if (c >= 4 * kFps && c < 4 * kFps + 12) return -1;
    return 0;
  }

  std::size_t roots() const {
    std::size_t n = 0;
    for (const auto& o : app_.objects()) n += o->parent() == nullptr;
    return n;
  }

  App app_;
  sk::run::RuvoGameController* gc_ = nullptr;
  std::size_t most_ = 0, mostRoots_ = 0;
  bool circling_;
};

void BM_TenMinuteDenseRunPlayerKeptAlive(benchmark::State& state) {
  std::size_t most = 0, mostRoots = 0, last = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    DenseRun run(state.range(0) != 0);
    for (int i = 0; i < 10 * 60 * kFps; ++i) run.frame();
    most = run.most();
    mostRoots = run.mostRoots();
    last = run.app().liveObjectCount();
  }
  state.counters["mostObjects"] = static_cast<double>(most);
  state.counters["mostRoots"] = static_cast<double>(mostRoots);
  state.counters["finalObjects"] = static_cast<double>(last);
  // How many times faster than real time (a plain multiple, not a rate).
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["realtime_x"] = wall > 0 ? 600.0 * static_cast<double>(state.iterations()) / wall : 0.0;
}
BENCHMARK(BM_TenMinuteDenseRunPlayerKeptAlive)
    ->ArgName("circling")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// One frame after two minutes of the dense run, when the population has settled.
void BM_DenseFrame(benchmark::State& state) {
  DenseRun run;
  for (int i = 0; i < 2 * 60 * kFps; ++i) run.frame();
  for (auto _ : state) run.frame();
  state.counters["objects"] = static_cast<double>(run.app().liveObjectCount());
  state.counters["mostObjects"] = static_cast<double>(run.most());
}
BENCHMARK(BM_DenseFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
