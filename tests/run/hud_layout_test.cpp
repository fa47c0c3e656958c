// The run's HUD on window shapes from 20:9 landscape to 9:20 portrait, on a desktop and on a phone: no
// two shown elements overlap, none leaves the screen, and the mini map stays square; the run's screens
// stay on the screen too. The core's layout gives the rectangles (pixels from the bottom-left), so no
// picture is needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/row_name.h"
#include "platform/presentation/presentation.h"
#include "platform/ui/ui.h"
#include "run/game_fixture.h"

namespace sk::test {
namespace {

struct Shape {
  const char* name;
  int width, height;
  bool phone;  // a touch screen in stick mode: the stick and the input-mode buttons show
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

// One HUD element: the union of its shown parts' rectangles.
struct Element {
  const char* name;
  std::vector<const char*> parts;
};

const std::vector<Element> kElements = {
    {"score", {"gameCanvas/Score"}},
    {"coins", {"gameCanvas/Coins", "gameCanvas/Coins/Icon"}},
    {"challenge number", {"gameCanvas/ChallengeNumber"}},
    {"challenge task", {"gameCanvas/ChallengeTask"}},
    {"coin video", {"gameCanvas/CoinVideo"}},
    {"pause", {"gameCanvas/PauseButton"}},
    {"stick mode", {"gameCanvas/JoystickMode"}},
    {"touch mode", {"gameCanvas/TouchMode"}},
    {"stick", {"gameCanvas/Joystick", "gameCanvas/JoystickKnob"}},
    {"hearts",
     {"healthCanvas/Heart0", "healthCanvas/Heart1", "healthCanvas/Heart2", "healthCanvas/Heart3",
      "healthCanvas/Full", "healthCanvas/Text"}},
    {"combo meter", {"comboCanvas/PowerFrame", "comboCanvas/PowerBar", "comboCanvas/Near", "comboCanvas/Animatio"}},
    {"combo label", {"comboCanvas/Combo", "comboCanvas/Combo/combocount"}},
    {"progress", {"challengeCanvas/DailyChallenge"}},
    {"skip", {"challengeCanvas/Skip"}},
    {"rung banner", {"challengeCanvas/ChallengeCompleted"}},
    {"resume count", {"Countdown/Panel/Digits"}},
};

// Shown only at some moments of a run; the test shows them all at once.
const char* const kMomentary[] = {"comboCanvas/Combo",       "comboCanvas/Animatio", "challengeCanvas/ChallengeCompleted",
                                  "challengeCanvas/Skip",    "gameCanvas/CoinVideo", "Countdown"};

UiRect unite(const UiRect& a, const UiRect& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

bool overlap(const UiRect& a, const UiRect& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0.5f && h > 0.5f;
}

std::string show(const UiRect& r) {
  auto i = [](float v) { return std::to_string(static_cast<int>(v)); };
  return "(" + i(r.x) + ", " + i(r.y) + ", " + i(r.w) + " x " + i(r.h) + ")";
}

class HudLayout : public ::testing::TestWithParam<Shape> {};

TEST_P(HudLayout, NoShownElementsOverlapOrLeaveTheScreen) {
  const Shape& shape = GetParam();
  GameScene g([&](Store& s) { s.setInt("Joystick", shape.phone ? 0 : 1); });
  g.app->input().setScreen(shape.width, shape.height);
  g.app->input().setMobile(shape.phone);
  ASSERT_TRUE(g.app->loadScene("RuvoGame"));  // again, as the device it now is
  g.app->frame();
  g.startAndSettle();
  // Laid out at once: the run's behaviours would hide them again in the next frame.
  for (const char* path : kMomentary) g.obj(path).setActive(true);
  for (const char* path : kMomentary) ASSERT_TRUE(g.shown(path)) << path;
  ui(*g.app).layout();

  std::map<std::string, UiRect> rects;
  for (const Element& e : kElements) {
    bool any = false;
    UiRect r;
    for (const char* path : e.parts) {
      Object& o = g.obj(path);
      if (!o.shown()) continue;
      const UiRect part = o.getComponent<Rect>()->screenRect();
      r = any ? unite(r, part) : part;
      any = true;
    }
    if (any) rects[e.name] = r;
  }
  const Camera& map = *g.obj("MiniMap/MiniMapCamera").getComponent<Camera>();
  const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
  const UiRect mapRect{map.viewport.x * w, map.viewport.y * h, map.viewport.z * w, map.viewport.w * h};
  rects["mini map"] = mapRect;
  EXPECT_NEAR(mapRect.w, mapRect.h, 1.0f) << "the mini map keeps its aspect " << show(mapRect);
  EXPECT_GT(mapRect.w, 0.12f * std::min(w, h)) << "the mini map stays readable";

  // The challenge's texts stay readable on the smallest window: at least 14 pixels.
  for (const char* path : {"gameCanvas/ChallengeNumber", "gameCanvas/ChallengeTask"}) {
    const float scale = g.obj("gameCanvas").getComponent<Canvas>()->scaleFactor();
    EXPECT_GE(g.obj(path).getComponent<Text>()->fontSize * scale, 14.0f) << path;
  }
  for (const char* always : {"score", "coins", "pause", "hearts", "challenge number", "combo meter"})
    EXPECT_TRUE(rects.count(always)) << always << " is shown in a run";
  EXPECT_EQ(rects.count("stick mode") == 1, shape.phone) << "the input-mode buttons serve touch screens";
  for (const auto& [name, r] : rects)
    EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= w + 0.5f && r.y + r.h <= h + 0.5f)
        << name << " " << show(r) << " leaves the screen";
  for (auto a = rects.begin(); a != rects.end(); ++a)
    for (auto b = std::next(a); b != rects.end(); ++b)
      EXPECT_FALSE(overlap(a->second, b->second))
          << a->first << " " << show(a->second) << " overlaps " << b->first << " " << show(b->second);
}

// A new window size moves the mini map with the HUD at once, still square.
TEST(HudLayoutResize, TheMiniMapFollowsTheWindow) {
  GameScene g;
  g.startAndSettle();
  const Camera& map = *g.obj("MiniMap/MiniMapCamera").getComponent<Camera>();
  g.app->input().setScreen(1080, 2400);
  g.app->frame();
  const Vec4 tall = map.viewport;
  EXPECT_NEAR(tall.z * 1080, tall.w * 2400, 1.0f);
  g.app->input().setScreen(1280, 720);
  g.app->frame();
  EXPECT_NEAR(map.viewport.z * 1280, map.viewport.w * 720, 1.0f);
  EXPECT_NE(map.viewport.w, tall.w);
}

// The run's screens, opened one after another on the same shapes: every shown part stays on the screen.
class ScreensLayout : public ::testing::TestWithParam<Shape> {};

void expectOnScreen(Object& o, float w, float h) {
  if (!o.shown()) return;
  if (const Rect* rect = o.getComponent<Rect>()) {
    const UiRect r = rect->screenRect();
    EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= w + 0.5f && r.y + r.h <= h + 0.5f)
        << o.path() << " " << show(r) << " leaves the screen";
  }
  for (std::size_t i = 0; i < o.childCount(); ++i) expectOnScreen(*o.child(i), w, h);
}

TEST_P(ScreensLayout, EveryShownPartStaysOnTheScreen) {
  const Shape& shape = GetParam();
  GameScene g;
  g.app->input().setScreen(shape.width, shape.height);
  const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
  const std::vector<std::vector<const char*>> screens = {
      {"Canvasmenu/StartPanel/Hint"},
      {"pauseCanvas"},
      {"confirmCanvas"},
      {"Countdown1/Offer", "Countdown1/Offer/Close"},
      {"gameOverCanvas", "gameOverCanvas/Base/NewBest"},
  };
  for (const auto& screen : screens) {
    for (const char* path : screen) g.obj(path).setActive(true);
    ui(*g.app).layout();
    ASSERT_TRUE(g.shown(screen.front()));
    expectOnScreen(g.obj(screen.front()), w, h);
    g.obj(screen.front()).setActive(false);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreensLayout,
                         ::testing::Values(Shape{"1280x720", 1280, 720, false}, Shape{"800x600", 800, 600, false},
                                           Shape{"720x1280", 720, 1280, false}, Shape{"1080x2400", 1080, 2400, false},
                                           Shape{"2400x1080", 2400, 1080, false}),
                         RowName());

INSTANTIATE_TEST_SUITE_P(Shapes, HudLayout,
                         ::testing::Values(Shape{"desktop 1280x720", 1280, 720, false},
                                           Shape{"desktop 800x600", 800, 600, false},
                                           Shape{"desktop 1024x768", 1024, 768, false},
                                           Shape{"desktop 720x1280", 720, 1280, false},
                                           Shape{"desktop 1080x2400", 1080, 2400, false},
                                           Shape{"phone 2400x1080", 2400, 1080, true},
                                           Shape{"phone 1280x720", 1280, 720, true},
                                           Shape{"phone 800x600", 800, 600, true},
                                           Shape{"phone 720x1280", 720, 1280, true},
                                           Shape{"phone 1080x2400", 1080, 2400, true}),
                         RowName());

}  // namespace
}  // namespace sk::test
