// The real game scene under pursuit, headless: one frame at score 500 with the spawners' maximum of
// live pursuers, and a ten-minute run at 30 frames per second through every score band.
//
// In those the player vehicle is kept alive (its health is set out of reach) so that the run goes
// on, which no real run does; it is also stood at height 0, where the spawner places pursuers, so
// that they ram it as in play. A third run plays as `skerryrun sim` does: the scene left to itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "game.h"
#include "platform/core/app.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"

using namespace sk::platform;

namespace {

constexpr float kOutOfReach = 1e9f;

class PursuitRun {
 public:
  PursuitRun() : app_(AppConfig{.seed = 5}, sk::registerGameClasses) {
    if (!app_.loadScene("RuvoGame")) std::abort();  // no shipped scene: nothing to measure
    app_.frame();  // the scene loads, the player vehicle is placed
    gc_ = app_.findComponent<sk::run::RuvoGameController>();
    gc_->StartGame();
  }

  // One frame; the player vehicle stays on the ground and alive.
  void frame() {
    if (sk::vehicles::RuvoCar* car = gc_->playerObject.get()) {
      Vec3 p = car->object().position();
      if (p.y != 0) car->object().setPosition({p.x, 0, p.z});
      car->health = car->healthMax = kOutOfReach;
    }
    app_.frame();
  }
  int livePursuers() const {
    int n = 0;
    for (const char* tag : {"Enemy", "Enemy1", "Enemy2", "Enemy3", "Enemy4", "Enemy5", "Enemy6", "Enemy7"})
      n += static_cast<int>(app_.countWithTag(tag));
    return n;
  }
  App& app() { return app_; }
  sk::run::RuvoGameController& controller() { return *gc_; }

 private:
  App app_;
  sk::run::RuvoGameController* gc_ = nullptr;
};

// At score 500 the spawners keep four "Enemy" cars and one each of "Enemy4" and "Enemy5" alive.
void BM_PursuitFrameAtScore500(benchmark::State& state) {
  PursuitRun run;
  for (int i = 0; i < 60 * 30 && run.livePursuers() < 6; ++i) {
    run.controller().score = 500;
    run.frame();
  }
  int most = 0;
  for (auto _ : state) {
    run.controller().score = 500;  // the band stays put while the clock runs
    run.frame();
    most = std::max(most, run.livePursuers());
  }
  state.counters["livePursuers"] = run.livePursuers();
  state.counters["mostPursuers"] = most;
  state.counters["objects"] = static_cast<double>(run.app().liveObjectCount());
}
BENCHMARK(BM_PursuitFrameAtScore500)->Unit(benchmark::kMicrosecond);

constexpr int kTenMinuteFrames = 10 * 60 * 30;

// How many times faster than real time the timed runs of game time `gameSeconds` each went.
double realtimeX(const benchmark::State& state, double gameSeconds, double wallSeconds) {
  return wallSeconds > 0 ? gameSeconds * static_cast<double>(state.iterations()) / wallSeconds : 0.0;
}

// Ten minutes of game time at 30 frames per second from the start of the run, the player kept alive.
void BM_TenMinuteRunPlayerKeptAlive(benchmark::State& state) {
  int score = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    PursuitRun run;
    for (int i = 0; i < kTenMinuteFrames; ++i) run.frame();
    score = run.controller().score;
    benchmark::DoNotOptimize(score);
  }
  state.counters["finalScore"] = score;
  state.counters["realtime_x"] = realtimeX(
      state, 600.0, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_TenMinuteRunPlayerKeptAlive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Ten minutes as `skerryrun sim --scene RuvoGame --seconds 600` plays them with a script that calls
// StartGame at 0.5 s: nothing keeps the player vehicle alive, so the pursuers end the run and the
// game-over screen stays up for the rest.
void BM_TenMinuteRunAsSim(benchmark::State& state) {
  std::size_t objects = 0;
  int score = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    App app(AppConfig{.seed = 5}, sk::registerGameClasses);
    if (!app.loadScene("RuvoGame")) std::abort();  // no shipped scene: nothing to measure
    sk::run::RuvoGameController* gc = nullptr;
    for (int i = 0; i < kTenMinuteFrames; ++i) {
      if (i == 15 && (gc = app.findComponent<sk::run::RuvoGameController>())) gc->StartGame();
      app.frame(1.0 / 30.0);
    }
    objects = app.liveObjectCount();
    if (gc) score = gc->score;
  }
  state.counters["finalScore"] = score;
  state.counters["finalObjects"] = static_cast<double>(objects);
  state.counters["realtime_x"] = realtimeX(
      state, 600.0, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_TenMinuteRunAsSim)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
