// Engine overhead: update callbacks, timed actions, copies and scene loading, each beside a baseline
// timed in the same run (machines are noisy; the ratios are what to compare).
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/app.h"

using namespace sk::platform;

namespace {

class Tiny : public Component {
 public:
  int ticks = 0;
  void onUpdate() override { ++ticks; }
  void Fire() { ++ticks; }
  static void reflect(Reflect<Tiny>& r) { r.field("ticks", &Tiny::ticks).action("Fire", &Tiny::Fire); }
};

std::unique_ptr<App> benchApp() {
  return std::make_unique<App>(AppConfig{.loadTemplates = false}, [](ClassRegistry& r) { r.add<Tiny>("Tiny"); });
}

// One frame of N shown objects with one behaviour each.
void BM_FrameOfUpdates(benchmark::State& state) {
  auto app = benchApp();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) app->createObject("o").addComponent<Tiny>();
  app->frame();
  for (auto _ : state) app->frame();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameOfUpdates)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Baseline: a plain loop of virtual calls over the same behaviours.
void BM_PlainVirtualLoop(benchmark::State& state) {
  auto app = benchApp();
  const int n = static_cast<int>(state.range(0));
  std::vector<Component*> list;
  for (int i = 0; i < n; ++i) list.push_back(&app->createObject("o").addComponent<Tiny>());
  for (auto _ : state) {
    for (Component* c : list) c->onUpdate();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// 10,000 pending timed actions, 100 of them falling due each frame.
void BM_TimersHundredDuePerFrame(benchmark::State& state) {
  auto app = benchApp();
  Tiny& t = app->createObject("t").addComponent<Tiny>();
  app->frame();
  const double dt = 1.0 / 30;
  // Each frame 100 fall due and are replaced by repetitions 100 frames later.
  for (int i = 0; i < 10000; ++i) t.invokeRepeating("Fire", static_cast<float>(dt * (1 + i / 100)), static_cast<float>(dt * 100));
  app->frame();
  for (auto _ : state) app->frame();
}
BENCHMARK(BM_TimersHundredDuePerFrame)->Unit(benchmark::kMicrosecond);

void BM_TimersNothingDue(benchmark::State& state) {
  auto app = benchApp();
  Tiny& t = app->createObject("t").addComponent<Tiny>();
  for (int i = 0; i < static_cast<int>(state.range(0)); ++i) t.invoke("Fire", 1e6f);
  app->frame();
  for (auto _ : state) app->frame();
}
BENCHMARK(BM_TimersNothingDue)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_TimersFireTenThousand(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto app = benchApp();
    Tiny& t = app->createObject("t").addComponent<Tiny>();
    for (int i = 0; i < 10000; ++i) t.invoke("Fire", 0.01f);
    app->frame();
    state.ResumeTiming();
    app->frame();  // all 10,000 fall due in this frame
  }
}
BENCHMARK(BM_TimersFireTenThousand)->Unit(benchmark::kMicrosecond)->Iterations(50);

// Copying a 20-object template.
void BM_CopyTemplate20(benchmark::State& state) {
  auto app = benchApp();
  Object& root = app->createTemplate("T");
  for (int i = 0; i < 19; ++i) {
    Object& c = app->createTemplateChild(root, "c" + std::to_string(i));
    c.addComponent<Tiny>();
  }
  root.addComponent<Tiny>();
  std::vector<Object*> copies;
  for (auto _ : state) {
    Object& copy = app->instantiate(root);
    copies.push_back(&copy);
    if (copies.size() == 500) {
      state.PauseTiming();  // the copies go outside the timing, so the app stays the same size
      for (Object* c : copies) app->destroy(*c);
      copies.clear();
      app->frame();
      state.ResumeTiming();
    }
  }
  state.counters["objects"] = static_cast<double>(app->liveObjectCount());
}
BENCHMARK(BM_CopyTemplate20)->Unit(benchmark::kMicrosecond);

// Loading a 1,000-object scene file.
void BM_LoadScene1000(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "skerryrun-bench-scene.json").string();
  {
    nlohmann::json objs = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i)
      objs.push_back({{"name", "o" + std::to_string(i)},
                      {"position", {i, 0, 0}},
                      {"components", {{{"type", "Tiny"}, {"fields", {{"ticks", i}}}}}}});
    std::ofstream(path) << nlohmann::json{{"objects", objs}}.dump();
  }
  auto app = benchApp();
  for (auto _ : state) {
    const std::string err = app->loadSceneFile(path);
    if (!err.empty()) state.SkipWithError(err.c_str());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

}  // namespace
