// UI layout and pointer hits on a menu-sized canvas: 200 elements (panels, images, labels, buttons, a
// grid in a scroll view). Goal: layout plus one hit test within 50 µs.
#include <benchmark/benchmark.h>

#include "platform/core/app.h"
#include "platform/ui/ui.h"

using namespace sk::platform;

namespace {

Rect& placed(Object& o, Vec2 anchor, Vec2 pos, Vec2 size) {
  auto& r = o.addComponent<Rect>();
  r.anchorMin = r.anchorMax = anchor;
  r.anchoredPosition = pos;
  r.sizeDelta = size;
  return r;
}

// 1 canvas, 10 panels of 13 (panel image, title label, 5 buttons each with a label), and a scroll
// view whose grid holds 28 cells of 2: 1 + 10 × 13 + 3 + 28 × 2 + 10 = 200 objects.
std::unique_ptr<App> menuApp() {
  auto app = std::make_unique<App>(AppConfig{.loadTemplates = false});
  Object& canvas = app->createObject("Canvas");
  canvas.addComponent<Canvas>();
  int made = 1;
  for (int p = 0; p < 10; ++p) {
    Object& panel = app->createObject("Panel", &canvas);
    placed(panel, {0.5f, 0.5f}, {-500.0f + 100 * p, 0}, {90, 600});
    panel.addComponent<Image>();
    Object& title = app->createObject("Title", &panel);
    placed(title, {0.5f, 1}, {0, -20}, {80, 30}).pivot = {0.5f, 1};
    title.addComponent<Text>().text = "Panel";
    made += 2;
    for (int b = 0; b < 5; ++b) {
      Object& btn = app->createObject("Button", &panel);
      placed(btn, {0.5f, 0}, {0, 60.0f + 90 * b}, {80, 70});
      btn.addComponent<Image>();
      btn.addComponent<Button>().addHandler([] {});
      Object& label = app->createObject("Label", &btn);
      auto& lr = label.addComponent<Rect>();
      lr.anchorMin = {0, 0};
      lr.anchorMax = {1, 1};
      lr.sizeDelta = {0, 0};
      label.addComponent<Text>().text = "Go";
      made += 2;
    }
  }
  Object& view = app->createObject("Scroll", &canvas);
  placed(view, {1, 0}, {-150, 200}, {280, 380});
  auto& scroll = view.addComponent<ScrollView>();
  view.addComponent<Image>();
  Object& content = app->createObject("Content", &view);
  auto& cr = placed(content, {0.5f, 1}, {0, 0}, {280, 100});
  cr.pivot = {0.5f, 1};
  auto& grid = content.addComponent<GridLayout>();
  grid.cellSize = {130, 60};
  grid.spacing = {10, 10};
  grid.fitHeight = true;
  scroll.content = content.ref();
  scroll.setVerticalNormalizedPosition(0.5f);
  Object& spacer = app->createObject("Spacer", &canvas);
  spacer.addComponent<Rect>();
  made += 4;
  for (int c = 0; made + 2 <= 200 && c < 28; ++c) {
    Object& cell = app->createObject("Cell", &content);
    cell.addComponent<Rect>();
    cell.addComponent<Image>();
    cell.addComponent<Button>();
    Object& text = app->createObject("Day", &cell);
    text.addComponent<Text>().text = "Day";
    made += 2;
  }
  while (made < 200) {
    app->createObject("Filler", &spacer).addComponent<Rect>();
    ++made;
  }
  app->frame();
  return app;
}

void BM_UiLayout200(benchmark::State& state) {
  auto app = menuApp();
  UiSystem& sys = ui(*app);
  for (auto _ : state) {
    sys.layout();
    benchmark::DoNotOptimize(sys.drawList().data());
  }
  state.counters["drawItems"] = static_cast<double>(sys.drawList().size());
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_UiLayout200)->Unit(benchmark::kMicrosecond);

// Layout and one hit test, as a pointer press costs in frame step 5.
void BM_UiLayoutAndHit200(benchmark::State& state) {
  auto app = menuApp();
  UiSystem& sys = ui(*app);
  const Vec2 points[] = {{640, 360}, {150, 120}, {1100, 400}, {5, 5}};
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    found += sys.buttonAt(points[i++ % 4]) != nullptr;
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_UiLayoutAndHit200)->Unit(benchmark::kMicrosecond);

// A whole frame with a tap on a button: pointer handling, the click and the rest of the frame.
void BM_UiFrameWithTap200(benchmark::State& state) {
  auto app = menuApp();
  bool down = false;
  for (auto _ : state) {
    down = !down;
    app->input().setPointer(down ? PointerPhase::Down : PointerPhase::Up, {640, 360});
    app->frame();
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_UiFrameWithTap200)->Unit(benchmark::kMicrosecond);

}  // namespace
