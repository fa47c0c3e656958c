// The garage screens on wide and tall screens: ScreenFit's placements and camera fit on a tiny scene,
// then the real carousel and shop laid out at 1280x720 and 720x1280, where no label may cover another
// or the row of vehicles, and the shop's stats panel may not cover its display inset.
#include <gtest/gtest.h>

#include <cmath>

#include "common/row_name.h"
#include "garage/garage_fixture.h"
#include "garage/screen_fit.h"
#include "platform/presentation/presentation.h"
#include "platform/ui/ui.h"
#include "run/game_fixture.h"

namespace sk::test {
namespace {

using garage::ScreenFit;

// --- the component --------------------------------------------------------------------------------------

struct FitCase {
  const char* name;
  int width, height;
  // The expected verdict for the row. Width and height alone must decide it, so a square and a 0x0
  // screen both expect false.
  bool tall;
};
class Fit : public ::testing::TestWithParam<FitCase> {};

// Every expectation picks between two full sets of numbers by `c.tall`, so a row fails both when a
// tall screen keeps the wide placement and when a wide screen takes the tall one.
TEST_P(Fit, TakesTheTallPlacementOnlyOnATallScreenAndGivesTheWideOneBack) {
  const FitCase& c = GetParam();
  auto app = makeApp();
  Object& canvas = app->createObject("Canvas");
  canvas.addComponent<Canvas>();
  Object& label = app->createObject("Label", &canvas);
  Rect& rect = label.addComponent<Rect>();
  // This is the wide placement, set before the first frame. The anchors are left at their
  // defaults, which the wide rows below expect to be (0.5, 0.5).
  rect.anchoredPosition = {0, 300};
  rect.sizeDelta = {600, 70};
  ScreenFit& fit = label.addComponent<ScreenFit>();
  fit.moveRect = true;
  // Both anchors sit at the top centre, so the -285 below counts down from the top edge, while the
  // wide y of 300 counts up from the middle.
  fit.anchorMin = fit.anchorMax = {0.5f, 1};
  fit.anchoredPosition = {0, -285};
  fit.sizeDelta = {400, 60};
  Object& eye = app->createObject("Eye");
  Camera& camera = eye.addComponent<Camera>();
  camera.fieldOfView = 42;
  camera.viewport = {0.36f, 0.14f, 0.6f, 0.72f};
  ScreenFit& lens = eye.addComponent<ScreenFit>();
  lens.moveViewport = true;
  lens.viewport = {0.04f, 0.49f, 0.92f, 0.41f};

  // The size is set before any frame has run, so the first frame already has to choose by the
  // row's own shape.
  app->input().setScreen(c.width, c.height);
  app->frame();
  EXPECT_EQ(fit.tall(), c.tall);
  EXPECT_EQ(rect.anchoredPosition, c.tall ? Vec2(0, -285) : Vec2(0, 300));
  EXPECT_EQ(rect.sizeDelta, c.tall ? Vec2(400, 60) : Vec2(600, 70));
  EXPECT_EQ(rect.anchorMin, c.tall ? Vec2(0.5f, 1) : Vec2(0.5f, 0.5f));
  EXPECT_EQ(camera.viewport, c.tall ? Vec4(0.04f, 0.49f, 0.92f, 0.41f) : Vec4(0.36f, 0.14f, 0.6f, 0.72f));
  EXPECT_EQ(camera.fieldOfView, 42) << "no least horizontal view asked for";

  // The window turned to the other shape, and back.
  app->input().setScreen(c.height, c.width);
  // The Wide row is 720x1280 for this frame and takes the tall numbers, then must get its own back
  // on the next. That works only if the wide values outlive being overwritten. Square and
  // UnknownSize swap into themselves and must simply not drift.
  app->frame();
  app->input().setScreen(c.width, c.height);
  app->frame();
  EXPECT_EQ(rect.anchoredPosition, c.tall ? Vec2(0, -285) : Vec2(0, 300));
  EXPECT_EQ(camera.viewport, c.tall ? Vec4(0.04f, 0.49f, 0.92f, 0.41f) : Vec4(0.36f, 0.14f, 0.6f, 0.72f));
}

INSTANTIATE_TEST_SUITE_P(Table, Fit,
                         ::testing::Values(FitCase{"Wide", 1280, 720, false}, FitCase{"Tall", 720, 1280, true},
                                           FitCase{"Square", 1000, 1000, false},
                                           FitCase{"UnknownSize", 0, 0, false}),
                         RowName{});

TEST(Fit, ACameraDrawsInsideTheRectItFollowsAtEveryShape) {
  auto app = makeApp();
  Object& canvas = app->createObject("Canvas");
  canvas.addComponent<Canvas>();
  Object& inset = app->createObject("Inset", &canvas);
  Rect& rect = inset.addComponent<Rect>();
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 1};
  rect.anchoredPosition = {205, 18};  // 460 from the left, 50 from the right, 137 up, 101 down
  // With stretched anchors the size is the parent's less the margins: 460 + 50 = 510 across and
  // 137 + 101 = 238 in height. The position above is half the difference of opposite margins: (460
  // - 50) / 2 = 205 and (137 - 101) / 2 = 18.
  rect.sizeDelta = {-510, -238};
  Object& eye = app->createObject("Eye");
  Camera& camera = eye.addComponent<Camera>();
  ScreenFit& lens = eye.addComponent<ScreenFit>();
  lens.viewportRect = Ref<Rect>(&rect);
  // One app goes through all three sizes, so the viewport has to be worked out again after each
  // resize, not just on the first frame.
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1000, 1000}, std::pair{1024, 768}}) {
    app->input().setScreen(w, h);
    app->frame();
    const UiRect r = rect.screenRect();
    // An empty rect would let the width comparison below pass as 0 against 0.
    EXPECT_GT(r.w, 0) << w << "x" << h;
    // The viewport holds fractions of the screen and the rect holds pixels, so each fraction is
    // multiplied by the screen's width or height before comparing.
    EXPECT_FLOAT_EQ(camera.viewport.x * static_cast<float>(w), r.x) << w << "x" << h;
    EXPECT_FLOAT_EQ(camera.viewport.y * static_cast<float>(h), r.y) << w << "x" << h;
    EXPECT_FLOAT_EQ(camera.viewport.z * static_cast<float>(w), r.w) << w << "x" << h;
    EXPECT_FLOAT_EQ(camera.viewport.w * static_cast<float>(h), r.h) << w << "x" << h;
  }
}

struct FovCase {
  const char* name;
  // Angles are in degrees and aspect is width over height, so 0.5625 is a 720x1280 screen.
  float vertical, minHorizontal, aspect;
  float expected;
};
class FovFit : public ::testing::TestWithParam<FovCase> {};

// The vertical angle only ever grows. At 16:9, 50° across needs just 2 atan(tan(25°) / 1.78) =
// 29.4°, so 42 stays. At an aspect of 0.01 it would need about 177°, so the result stops at 120. A
// zero or NaN aspect gives back the vertical angle unchanged.
TEST_P(FovFit, WidensTheVerticalViewToKeepTheLeastHorizontalOne) {
  const FovCase& c = GetParam();
  const float got = garage::fitVerticalFov(c.vertical, c.minHorizontal, c.aspect);
  EXPECT_FALSE(std::isnan(got));
  EXPECT_NEAR(got, c.expected, 0.01f);
}

// 2 atan(tan(25°) / 0.5625) = 79.32°: a phone held upright keeps 50° across.
INSTANTIATE_TEST_SUITE_P(Table, FovFit,
                         ::testing::Values(FovCase{"WideScreenKeepsItsOwn", 42, 50, 16.0f / 9, 42},
                                           FovCase{"TallScreenWidens", 42, 50, 0.5625f, 79.32f},
                                           FovCase{"NoLeastViewAsked", 42, 0, 0.5625f, 42},
                                           FovCase{"ZeroAspect", 42, 50, 0, 42},
                                           FovCase{"NotANumberAspect", 42, 50, NAN, 42},
                                           FovCase{"ASliverStopsAt120", 42, 50, 0.01f, 120}),
                         RowName{});

// --- the real screens -----------------------------------------------------------------------------------

bool overlap(const UiRect& a, const UiRect& b) {
  // The comparisons are strict, so rects that only share an edge do not overlap: one from 0 to 10
  // and one starting at 10 fail `10 < 10`.
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A missing object or Rect is reported with its path, and a default rect is returned so the
// caller's loop can go on to the other labels.
UiRect rectOf(App& app, const std::string& path) {
  Object* o = app.findObject(path);
  EXPECT_NE(o, nullptr) << path;
  const Rect* r = o ? o->getComponent<Rect>() : nullptr;
  EXPECT_NE(r, nullptr) << path;
  return r ? r->screenRect() : UiRect{};
}

struct ShapeCase {
  const char* name;
  int width, height;
};
// The three tests below each run at every shape in the table at the end of the file.
class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, CarouselLabelsStayClearOfEachOtherAndOfTheRow) {
  const ShapeCase& c = GetParam();
  MenuScene m([](Store& s) { s.setInt("MOLTA_CURRENT_CHARACTER", kCoinVehicle); });  // shows the price
  // The scene has already loaded and run a frame at the starting size, so this is a live resize.
  // The frames and the layout pass that follow must come before any rect is read.
  m.app->input().setScreen(c.width, c.height);
  m.frames(2);
  ui(*m.app).layout();
  const std::vector<std::string> labels = {"Canvas/Title", "Canvas/Best", "Canvas/Coins", "Canvas/MenuButtons",
                                           "Canvas/VehicleName", "Canvas/PriceArea"};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Screen y grows upward, so `a.y` is the label's lower edge: on a screen 720 high it must lie
    // above 432.
    const UiRect a = rectOf(*m.app, labels[i]);
    EXPECT_GE(a.x, 0) << labels[i];
    EXPECT_LE(a.x + a.w, static_cast<float>(c.width)) << labels[i];
    // The row of vehicles stands across the middle of the screen: labels keep above it.
    EXPECT_GT(a.y, c.height * 0.6f) << labels[i];
    // Starting at i + 1 checks each pair once and never a label against itself; six labels make 15
    // pairs.
    for (std::size_t j = i + 1; j < labels.size(); ++j)
      EXPECT_FALSE(overlap(a, rectOf(*m.app, labels[j]))) << labels[i] << " covers " << labels[j];
  }
}

TEST_P(Shapes, TheMenusBottomControlsStayClearOfEachOther) {
  const ShapeCase& c = GetParam();
  MenuScene m;
  m.app->input().setScreen(c.width, c.height);
  // The panel is switched on before the frames and the layout, so it is placed for the new size
  // along with the other controls.
  m.app->findObject("TimedRewards/Panel")->setActive(true);  // the free gift, once its clock is known
  m.frames(2);
  ui(*m.app).layout();
  const std::vector<std::string> parts = {"Canvas/Actions/Play", "Canvas/CoinVideo", "Canvas/Version",
                                          "TimedRewards/Panel"};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const UiRect a = rectOf(*m.app, parts[i]);
    EXPECT_GE(a.x, 0) << parts[i];
    EXPECT_GE(a.y, 0) << parts[i];
    EXPECT_LE(a.x + a.w, static_cast<float>(c.width)) << parts[i];
    for (std::size_t j = i + 1; j < parts.size(); ++j)
      EXPECT_FALSE(overlap(a, rectOf(*m.app, parts[j]))) << parts[i] << " covers " << parts[j];
  }
}

TEST_P(Shapes, TheShopsStatsPanelLeavesTheDisplayInsetFree) {
  const ShapeCase& c = GetParam();
  GameScene g;
  g.app->input().setScreen(c.width, c.height);
  // The later checks mean nothing unless the shop is open, so a failed click ends the test here.
  ASSERT_TRUE(clickButton(*g.app, "Canvasmenu/StartPanel/Garage"));
  g.app->frame();
  g.app->frame();
  ui(*g.app).layout();
  const Vec4 v = g.obj("ShopCamera").getComponent<Camera>()->viewport;
  // Turned into pixels from the same corner as `screenRect()`, so the inset can be compared
  // directly with the panel rects.
  const UiRect inset{v.x * c.width, v.y * c.height, v.z * c.width, v.w * c.height};
  // Without a least size, a display shrunk to nothing would pass the overlap checks. At 1280x720
  // it must be at least 512 by 216 pixels.
  EXPECT_GE(inset.w, c.width * 0.4f) << "a display worth looking at";
  EXPECT_GE(inset.h, c.height * 0.3f) << "a display worth looking at";
  for (const char* part : {"Shop/Base", "Shop/Buttons/Previous", "Shop/Buttons/Select", "Shop/Buttons/Next",
                           "Shop/Back", "Shop/Money"}) {
    const UiRect r = rectOf(*g.app, part);
    EXPECT_FALSE(overlap(r, inset)) << part << " covers the display";
    EXPECT_GE(r.x, 0) << part;
    EXPECT_LE(r.x + r.w, static_cast<float>(c.width)) << part;
  }
  // The loop compares parts with the inset only, so the panel and the button could both clear it
  // and still cover each other.
  EXPECT_FALSE(overlap(rectOf(*g.app, "Shop/Base"), rectOf(*g.app, "Shop/Buttons/Select")));
}

// The first four shapes count as wide, the square being the limit, and the last two as tall.
// 1080x2400 is narrower still than 720x1280, at 0.45 against 0.5625.
INSTANTIATE_TEST_SUITE_P(Table, Shapes,
                         ::testing::Values(ShapeCase{"Wide1280x720", 1280, 720}, ShapeCase{"Laptop1280x800", 1280, 800},
                                           ShapeCase{"FourByThree1024x768", 1024, 768},
                                           ShapeCase{"Square1000x1000", 1000, 1000},
                                           ShapeCase{"Tall720x1280", 720, 1280},
                                           ShapeCase{"LongPhone1080x2400", 1080, 2400}),
                         RowName{});

}  // namespace
}  // namespace sk::test
