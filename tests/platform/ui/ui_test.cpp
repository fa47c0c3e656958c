// The UI model: layout in pixels for two screen sizes, draw order, pointer hits, clicks in code and
// from scene bindings, clamped values, scroll views, grids and the input focus.
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/fixtures.h"
#include "common/ui_rig.h"

namespace sk::test {
namespace {

// Scale of a 1280×720 reference canvas on an 800×600 screen, matching width and height half each.
const float kS800 = std::sqrt(0.625f * (600.0f / 720.0f));

// The tolerance of a thousandth of a pixel absorbs float rounding in the scale factor. All four
// sides are checked without stopping at the first miss, and the label says which rectangle was
// wrong.
void expectRect(const UiRect& got, const UiRect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.w, want.w, 1e-3) << what;
  EXPECT_NEAR(got.h, want.h, 1e-3) << what;
}

// Each test gets an app of its own. The reference to the UI system is taken from that app, so app
// has to stay declared before sys: members are initialised in declaration order.
struct UiFixture : ::testing::Test {
  std::unique_ptr<App> app = makeApp();
  UiSystem& sys = ui(*app);

  Object& canvas(const std::string& name, int sortOrder = 0) { return addCanvas(*app, name, sortOrder); }
  Object& box(Object& parent, const std::string& name, UiRect r) { return addUiBox(*app, parent, name, r); }
  // The handler keeps the raw counter pointer, so the int must outlive every click the button can
  // receive. The Image gives the button a surface that can block the pointer even when the Button
  // component is switched off, which the blocker table relies on.
  Button& button(Object& parent, const std::string& name, UiRect r, int* clicks) {
    Object& o = box(parent, name, r);
    o.addComponent<Image>();
    auto& b = o.addComponent<Button>();
    b.addHandler([clicks] { ++*clicks; });
    return b;
  }
  // A frame runs after each phase, so the press and the release are handled in separate frames. A
  // tap that falls inside a single frame is tested separately, without this helper.
  void tap(Vec2 p) {
    app->input().setPointer(PointerPhase::Down, p);
    app->frame();
    app->input().setPointer(PointerPhase::Up, p);
    app->frame();
  }
};

// --- layout ---

struct Anchored {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, position, size;
  // Expected rectangles in screen pixels, as x, y, width and height with y counted upwards from
  // the bottom edge.
  UiRect at1280, at800;
};

// The parameter picks the screen: false is 1280×720, where one canvas unit is one pixel, and true
// is 800×600, where the factor is about 0.722.
class UiLayoutSizes : public UiFixture, public ::testing::WithParamInterface<bool> {};

// Anchors are fractions of the parent's rectangle, while position and size are canvas units that
// get scaled. The stretched case spans 1280 units, and its size of -20 leaves 1260, centred, so it
// starts at 10. The top-right case has its pivot at 1280 - 5 = 1275 and extends 200 to the left,
// giving 1075. On the small screen the 800 and 600 stay as they are and only the margins and sizes
// are multiplied by s.
TEST_P(UiLayoutSizes, AnchoredRectsInPixelsFromBottomLeft) {
  const bool small = GetParam();
  const float s = kS800;
  const Anchored cases[] = {
      {"bottom-left corner",
       {0, 0},
       {0, 0},
       {0, 0},
       {10, 20},
       {100, 50},
       {10, 20, 100, 50},
       {10 * s, 20 * s, 100 * s, 50 * s}},
      {"stretched with a margin",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -20},
       {10, 10, 1260, 700},
       {10 * s, 10 * s, 800 - 20 * s, 600 - 20 * s}},
      {"top-right corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {-5, -5},
       {200, 100},
       {1075, 615, 200, 100},
       {800 - 205 * s, 600 - 105 * s, 200 * s, 100 * s}},
      {"top strip",
       {0, 1},
       {1, 1},
       {0.5f, 1},
       {0, 0},
       {0, 80},
       {0, 640, 1280, 80},
       {0, 600 - 80 * s, 800, 80 * s}},
  };
  app->input().setScreen(small ? 800 : 1280, small ? 600 : 720);
  Object& c = canvas("Canvas");
  std::vector<Rect*> rects;
  for (const Anchored& a : cases) {
    auto& r = app->createObject(a.name, &c).addComponent<Rect>();
    r.anchorMin = a.anchorMin;
    r.anchorMax = a.anchorMax;
    r.pivot = a.pivot;
    r.anchoredPosition = a.position;
    r.sizeDelta = a.size;
    // The pointers are used after more objects have been created, so a component has to keep its
    // address once it has been added.
    rects.push_back(&r);
  }
  // A child of a centred 400×200 panel, at the middle of its bottom edge.
  Object& panel = app->createObject("Panel", &c);
  // Only the size is set, so the panel relies on the default anchors and pivot lying at the
  // centre. On the large screen it covers x 440 to 840 and y 260 to 460.
  panel.addComponent<Rect>().sizeDelta = {400, 200};
  auto& inner = app->createObject("Inner", &panel).addComponent<Rect>();
  // Minimum anchor, maximum anchor and pivot share one point, the middle of the panel's bottom
  // edge, here (640, 260). Moving up by 10 and centring a width of 100 gives the expected (590,
  // 270).
  inner.anchorMin = inner.anchorMax = inner.pivot = {0.5f, 0};
  inner.anchoredPosition = {0, 10};
  inner.sizeDelta = {100, 40};

  // Rectangles are computed by this call. No frame has run yet, so reading screenRect() earlier
  // would not show the values set above.
  sys.layout();
  EXPECT_NEAR(c.getComponent<Canvas>()->scaleFactor(), small ? s : 1.0f, 1e-6);
  for (std::size_t i = 0; i < rects.size(); ++i)
    expectRect(rects[i]->screenRect(), small ? cases[i].at800 : cases[i].at1280, cases[i].name);
  expectRect(inner.screenRect(),
             small ? UiRect{400 - 50 * s, 300 - 90 * s, 100 * s, 40 * s} : UiRect{590, 270, 100, 40},
             "nested");
}

INSTANTIATE_TEST_SUITE_P(Screens, UiLayoutSizes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Screen800x600" : "Screen1280x720"; });

// With a match of 0 only the width counts: 800 / 1280 = 0.625. A reference resolution of zero
// offers nothing to divide by, and the canvas then uses a factor of 1. The scaled box is placed in
// that second canvas so that its numbers are plain pixels.
TEST_F(UiFixture, CanvasScaleFollowsMatchAndReferenceAndObjectScale) {
  app->input().setScreen(800, 600);
  Object& widthOnly = canvas("W");
  widthOnly.getComponent<Canvas>()->matchWidthOrHeight = 0;
  Object& fixed = canvas("F");
  fixed.getComponent<Canvas>()->referenceResolution = {0, 0};
  Object& scaled = box(fixed, "Scaled", {100, 100, 40, 20});  // pivot bottom-left
  // The object's scale multiplies its size about the pivot: 40 × 2 = 80 wide and 20 × 0.5 = 10
  // high, with the corner staying at (100, 100).
  scaled.setLocalScale({2, 0.5f, 1});
  // A child inherits the scale for its offset as well as its size: x is 100 + 10 × 2 = 120, y is
  // 100 + 10 × 0.5 = 105, and the size becomes 20 by 5.
  Object& under = box(scaled, "Under", {10, 10, 10, 10});
  sys.layout();
  EXPECT_FLOAT_EQ(widthOnly.getComponent<Canvas>()->scaleFactor(), 0.625f);
  EXPECT_FLOAT_EQ(fixed.getComponent<Canvas>()->scaleFactor(), 1.0f);
  expectRect(scaled.getComponent<Rect>()->screenRect(), {100, 100, 80, 10}, "scaled about its pivot");
  expectRect(under.getComponent<Rect>()->screenRect(), {120, 105, 20, 5}, "child of a scaled parent");
}

// Front is created first but has sort order 5, so it comes last. Back and AlsoBack tie at 0 and
// fall back to creation order. Inside a canvas a parent precedes its children, and on one object
// the image precedes the text. Later entries are drawn over earlier ones.
TEST_F(UiFixture, DrawOrderBySortOrderThenCreationThenHierarchy) {
  Object& front = canvas("Front", 5);
  Object& back = canvas("Back", 0);
  Object& also = canvas("AlsoBack", 0);
  for (Object* c : {&front, &back, &also}) {
    Object& parent = box(*c, "P", {0, 0, 10, 10});
    parent.addComponent<Image>();
    parent.addComponent<Text>();
    box(parent, "C", {0, 0, 5, 5}).addComponent<Image>();
  }
  Object& off = box(back, "Off", {0, 0, 5, 5});
  // There are two ways to leave the draw list: a disabled component here, and an inactive object
  // for Hidden below. Neither may appear in the expected order.
  off.addComponent<Image>().setEnabled(false);
  box(back, "Hidden", {0, 0, 5, 5}).addComponent<Image>();
  back.findChild("Hidden")->setActive(false);
  sys.layout();
  std::vector<std::string> order;
  for (const UiDrawItem& d : sys.drawList())
    order.push_back(d.object->path() + (d.text ? ":text" : ":image"));
  EXPECT_EQ(order, (std::vector<std::string>{"Back/P:image", "Back/P:text", "Back/P/C:image",
                                             "AlsoBack/P:image", "AlsoBack/P:text", "AlsoBack/P/C:image",
                                             "Front/P:image", "Front/P:text", "Front/P/C:image"}));
}

// Two columns need 100 + 10 + 100 = 210 of the 250 units and a third would need 320, so the width
// allows two. The fitted height is 50 + 5 + 50 = 105, and the grid shrinks towards its top edge:
// 600 - 105 = 495.
TEST_F(UiFixture, GridPlacesShownChildrenAndFitsItsHeight) {
  Object& c = canvas("Canvas");
  Object& g = box(c, "Grid", {100, 100, 250, 500});
  auto& grid = g.addComponent<GridLayout>();
  grid.cellSize = {100, 50};
  grid.spacing = {10, 5};
  grid.fitHeight = true;
  std::vector<Object*> cells;
  // The 1×1 boxes are placeholders, since the grid overwrites both the position and the size of
  // its children with the cell size.
  for (int i = 0; i < 5; ++i) cells.push_back(&box(g, "Cell" + std::to_string(i), {0, 0, 1, 1}));
  cells[1]->setActive(false);
  sys.layout();
  // Two columns fit; four shown cells make two rows of 50 with spacing 5, under the top edge at 600.
  expectRect(g.getComponent<Rect>()->screenRect(), {100, 495, 250, 105}, "grid");
  expectRect(cells[0]->getComponent<Rect>()->screenRect(), {100, 550, 100, 50}, "cell 0");
  expectRect(cells[2]->getComponent<Rect>()->screenRect(), {210, 550, 100, 50},
             "cell 2 takes the hidden one's place");
  expectRect(cells[3]->getComponent<Rect>()->screenRect(), {100, 495, 100, 50}, "cell 3");
  expectRect(cells[4]->getComponent<Rect>()->screenRect(), {210, 495, 100, 50}, "cell 4");
  // An explicit column count overrides what fits, even though three columns overflow the grid's
  // width. Cell 3 is the third shown child, so it moves up to the first row at x = 100 + 2 × 110 =
  // 320.
  grid.columns = 3;
  sys.layout();
  expectRect(cells[3]->getComponent<Rect>()->screenRect(), {320, 550, 100, 50}, "three columns");
}

// The content is 1000 high in a view of 300, so 700 can scroll. Position 1 aligns the top edges:
// 400 - 1000 = -600. Position 0 aligns the bottom edges at y = 100.
TEST_F(UiFixture, ScrollViewMovesItsContentAndClipsIt) {
  Object& c = canvas("Canvas");
  Object& view = box(c, "View", {0, 100, 200, 300});
  auto& scroll = view.addComponent<ScrollView>();
  Object& content = box(view, "Content", {0, 0, 200, 1000});
  scroll.content = content.ref();
  Object& item = box(content, "Item", {0, 0, 200, 100});
  item.addComponent<Image>();
  const Rect& cr = *content.getComponent<Rect>();
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1.0f);  // starts at the top
  sys.layout();
  expectRect(cr.screenRect(), {0, -600, 200, 1000}, "top shown");
  scroll.setVerticalNormalizedPosition(0);
  sys.layout();
  expectRect(cr.screenRect(), {0, 100, 200, 1000}, "bottom shown");
  // Values outside 0 to 1 are clamped when they are set. NaN must not be stored either, as it
  // would spread into the content's rectangle.
  scroll.setVerticalNormalizedPosition(-3);
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0.0f);
  scroll.setVerticalNormalizedPosition(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0.0f);
  // Only the item carries an Image, so the list has one entry. Its clip is the view's rectangle,
  // not that of the much taller content.
  ASSERT_EQ(sys.drawList().size(), 1u);
  EXPECT_TRUE(sys.drawList()[0].clipped);
  expectRect(sys.drawList()[0].clip, {0, 100, 200, 300}, "clip");

  // A drag upward by 70 px shows what lies lower: the position falls by 70 / (1000 − 300).
  scroll.setVerticalNormalizedPosition(1);
  // The press lands inside the view with no button in the scene, so this checks dragging alone.
  // The frame between press and move lets the view register where the drag began.
  app->input().setPointer(PointerPhase::Down, {100, 300});
  app->frame();
  app->input().setPointer(PointerPhase::Move, {100, 370});
  app->frame();
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.9f, 1e-5);
  app->input().setPointer(PointerPhase::Up, {100, 370});
  app->frame();
}

// --- pointer ---

TEST_F(UiFixture, TopmostButtonWinsAcrossCanvasesAndSiblings) {
  // The two buttons named B overlap between 50 and 100, in canvases with different sort orders. S1
  // and S2 overlap between x 550 and 600 inside one canvas, where the later sibling lies on top.
  int lowCanvas = 0, highCanvas = 0, first = 0, second = 0;
  Object& high = canvas("High", 2);  // created first, drawn last
  Object& low = canvas("Low", 1);
  button(low, "B", {0, 0, 100, 100}, &lowCanvas);
  button(high, "B", {50, 50, 100, 100}, &highCanvas);
  button(low, "S1", {500, 0, 100, 100}, &first);
  button(low, "S2", {550, 0, 100, 100}, &second);
  // The lookup is made before any layout call or frame, so it has to work on rectangles that
  // nobody has asked for yet.
  EXPECT_EQ(sys.buttonAt({75, 75}), high.findChild("B")->getComponent<Button>());
  EXPECT_EQ(sys.buttonAt({25, 25}), low.findChild("B")->getComponent<Button>());
  EXPECT_EQ(sys.buttonAt({300, 300}), nullptr);
  tap({75, 75});
  tap({575, 50});
  EXPECT_EQ(highCanvas, 1);
  EXPECT_EQ(lowCanvas, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0);
}

// One row of the table: a change made to the top button, and the clicks that each button must have
// counted after one tap. The change is a plain function pointer, so its lambda cannot capture
// anything.
struct Blocker {
  const char* name;
  void (*arrange)(Object& top);
  int topClicks, bottomClicks;
};

class UiPointerCases : public UiFixture, public ::testing::WithParamInterface<Blocker> {};

// Both buttons cover the same square, so a tap at its centre can reach the bottom one only if the
// top one lets it through. The change is made before the first frame.
TEST_P(UiPointerCases, WhatTheTopButtonLetsThrough) {
  const Blocker& c = GetParam();
  int top = 0, bottom = 0;
  Object& cv = canvas("Canvas");
  button(cv, "Bottom", {0, 0, 100, 100}, &bottom);
  Button& t = button(cv, "Top", {0, 0, 100, 100}, &top);
  c.arrange(t.object());
  tap({50, 50});
  EXPECT_EQ(top, c.topClicks) << c.name;
  EXPECT_EQ(bottom, c.bottomClicks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UiPointerCases,
    ::testing::Values(
        Blocker{"shown and interactable", [](Object&) {}, 1, 0},
        Blocker{"hidden", [](Object& o) { o.setActive(false); }, 0, 1},
        Blocker{"not interactable", [](Object& o) { o.getComponent<Button>()->interactable = false; }, 0, 1},
        Blocker{"button switched off, image still blocks",
                [](Object& o) { o.getComponent<Button>()->setEnabled(false); }, 0, 0},
        Blocker{"switched off and no raycast target",
                [](Object& o) {
                  // Disabling the Button alone leaves its Image as a target that swallows the tap,
                  // as the row before this one shows. Clearing raycastTarget as well is what lets
                  // the tap reach the button below.
                  o.getComponent<Button>()->setEnabled(false);
                  o.getComponent<Image>()->raycastTarget = false;
                },
                0, 1},
        Blocker{"canvas switched off",
                [](Object& o) { o.parent()->getComponent<Canvas>()->setEnabled(false); }, 0, 0}),
    [](const auto& info) {
      // The test framework accepts only letters, digits and underscores in a parameter's name, so
      // spaces and commas in the row names are replaced.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// A press marks the button as held, and only a release over that same button counts as a click.
// Releasing over B ends A's hold without clicking either of them.
TEST_F(UiFixture, AClickIsPressAndReleaseOverTheSameButton) {
  int a = 0, b = 0;
  Object& cv = canvas("Canvas");
  Button& ba = button(cv, "A", {0, 0, 100, 100}, &a);
  button(cv, "B", {200, 0, 100, 100}, &b);
  app->input().setPointer(PointerPhase::Down, {50, 50});
  app->frame();
  EXPECT_TRUE(ba.pressed());
  EXPECT_EQ(a, 0);  // nothing on the way down
  app->input().setPointer(PointerPhase::Up, {250, 50});
  app->frame();
  EXPECT_FALSE(ba.pressed());
  EXPECT_EQ(a + b, 0);
  // Down and up between two frames is a tap.
  app->input().setPointer(PointerPhase::Down, {250, 50});
  // Both phases arrive before one frame, so the input has to keep them in order. Remembering only
  // the latest phase would lose the press and with it the tap.
  app->input().setPointer(PointerPhase::Up, {250, 50});
  app->frame();
  EXPECT_EQ(b, 1);
  // A button hidden while held is not clicked on release.
  app->input().setPointer(PointerPhase::Down, {50, 50});
  app->frame();
  // The pointer is still down at this point. Hiding the button cancels the pending click even
  // though the release happens at the same spot.
  ba.object().setActive(false);
  app->input().setPointer(PointerPhase::Up, {50, 50});
  app->frame();
  EXPECT_EQ(a, 0);
}

// The content is 600 high in a view of 200, which leaves 400 to scroll. The first tap shows that
// the cell can be clicked, so the missing second click is due to the drag alone.
TEST_F(UiFixture, ADragInAScrollViewIsNotAClick) {
  int clicks = 0;
  Object& cv = canvas("Canvas");
  Object& view = box(cv, "View", {0, 0, 200, 200});
  auto& scroll = view.addComponent<ScrollView>();
  Object& content = box(view, "Content", {0, 0, 200, 600});
  scroll.content = content.ref();
  // The cell sits at the bottom of the content. At the default top position it would lie 400 units
  // below the view, out of reach of the tap.
  scroll.setVerticalNormalizedPosition(0);
  button(content, "Cell", {0, 0, 200, 100}, &clicks);
  tap({100, 50});
  EXPECT_EQ(clicks, 1);
  app->input().setPointer(PointerPhase::Down, {100, 50});
  app->frame();
  app->input().setPointer(PointerPhase::Move, {100, 45});  // under the threshold: still a tap
  app->frame();
  // Now 20 px from the press, the movement counts as a drag. The scroll distance is measured from
  // the press point, including the first 5 px, hence 20 / 400 = 0.05.
  app->input().setPointer(PointerPhase::Move, {100, 30});
  app->frame();
  // The release is still over the cell, so position alone would make it a click. Having become a
  // drag is what rules it out.
  app->input().setPointer(PointerPhase::Up, {100, 30});
  app->frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.05f, 1e-5);  // 20 px down of 400
}

TEST_F(UiFixture, WorldSpaceCanvasesTakeNoPointer) {
  int clicks = 0;
  Object& cv = canvas("Bar");
  cv.getComponent<Canvas>()->renderMode = CanvasMode::WorldSpace;
  // The button covers the whole screen and far beyond, so a missed tap can only come from the
  // render mode. The canvas is still drawn, with its item marked as world space.
  button(cv, "B", {-1000, -1000, 5000, 5000}, &clicks);
  tap({50, 50});
  EXPECT_EQ(clicks, 0);
  ASSERT_EQ(sys.drawList().size(), 1u);
  EXPECT_TRUE(sys.drawList()[0].worldSpace);
}

TEST_F(UiFixture, SubmitClicksTheFocusedButtonOnly) {
  int a = 0, b = 0;
  Object& cv = canvas("Canvas");
  Button& ba = button(cv, "A", {0, 0, 100, 100}, &a);
  button(cv, "B", {200, 0, 100, 100}, &b);
  // The button is released again with a frame in between, so each call is a fresh press and not
  // one long hold.
  auto submit = [&] {
    app->input().setButton("Submit", true);
    app->frame();
    app->input().setButton("Submit", false);
    app->frame();
  };
  submit();
  EXPECT_EQ(a + b, 0);
  sys.setFocus(&ba.object());
  EXPECT_EQ(sys.focus(), &ba.object());
  submit();
  EXPECT_EQ(a, 1);
  // The button keeps the focus but no longer reacts, so the count stays at 1.
  ba.interactable = false;
  submit();
  EXPECT_EQ(a, 1);
  tap({250, 50});  // pointer clicks leave the focus where it is
  EXPECT_EQ(sys.focus(), &ba.object());
}

// --- clicks in code and bindings ---

TEST_F(UiFixture, ClickInCodeRunsBindingsThenHandlersWhateverTheState) {
  Object& cv = canvas("Canvas");
  Object& target = app->createObject("Target");
  auto& rec = target.addComponent<Recorder>();
  rec.label = "t";
  int unused = 0;
  Button& b = button(cv, "B", {0, 0, 10, 10}, &unused);
  // The helper added a counting handler. Removing it leaves only the handlers added below, so the
  // recorded order is complete.
  b.removeHandlers();
  // The binding names its target, component and action, with 2 as the argument. The first handler
  // writes down the counter, so "first 2" proves that the binding ran before it.
  b.onClick.push_back({target.ref(), "Recorder", "Add", 2});
  std::vector<std::string> order;
  b.addHandler([&] { order.push_back("first " + std::to_string(rec.counter)); });
  b.addHandler([&] { order.push_back("second"); });
  // Neither this flag nor the inactive object stops a click made in code, unlike one made by the
  // pointer.
  b.interactable = false;
  b.object().setActive(false);
  b.click();
  EXPECT_EQ(order, (std::vector<std::string>{"first 2", "second"}));
  // The path lookup finds the inactive button too. This second click raises the counter from 2 to
  // 4 and the recorded order to four entries.
  EXPECT_TRUE(clickButton(*app, "Canvas/B"));
  EXPECT_EQ(rec.counter, 4);
  // Both failures are reported as false: an object that exists but has no Button, and a path that
  // leads nowhere.
  EXPECT_FALSE(clickButton(*app, "Target"));
  EXPECT_FALSE(clickButton(*app, "Nowhere/B"));
  // A copy starts without the handlers added in code, but keeps the bindings.
  Object& copy = app->instantiate(b.object());
  // The copied binding still points at the original target, so the counter rises to 6, while the
  // order stays at four entries because no handler came along.
  copy.getComponent<Button>()->click();
  EXPECT_EQ(order.size(), 4u);
  EXPECT_EQ(rec.counter, 6);
}

TEST_F(UiFixture, SceneFileBindingsCallTheNamedActionsWithTheirArguments) {
  TempDir dir;
  dir.write("menu.json", R"({"objects": [
    {"name": "Receiver", "components": [{"type": "Recorder", "fields": {"label": "rx"}}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"sortOrder": 3}}], "children": [
      {"name": "Play", "components": [
        {"type": "Rect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                    "anchoredPosition": [0, 0], "sizeDelta": [100, 100]}},
        {"type": "Image", "fields": {"fillAmount": 7.5, "fillMethod": "Radial360"}},
        {"type": "Button", "fields": {"onClick": [
          {"target": "Receiver", "component": "Recorder", "action": "Add", "arg": 5},
          {"target": "Receiver", "component": "Recorder", "action": "Nope"},
          {"target": "Receiver", "component": "Recorder", "action": "Say", "arg": "hi"}]}}]}]}]})");
  // The loader returns an error text, and an empty one means success.
  ASSERT_EQ(app->loadSceneFile(dir.file("menu.json")), "");
  Object* play = app->findObject("Canvas/Play");
  ASSERT_NE(play, nullptr);
  EXPECT_FLOAT_EQ(play->getComponent<Image>()->fillAmount(), 1.0f);  // clamped when read
  EXPECT_EQ(play->getComponent<Image>()->fillMethod, FillMethod::Radial360);
  // One tap runs all three bindings in order. The unknown action is logged once and does not keep
  // the one after it from running.
  tap({50, 50});
  auto* rec = app->findObject("Receiver")->getComponent<Recorder>();
  EXPECT_EQ(rec->counter, 5);
  EXPECT_EQ(rec->text, "hi");
  EXPECT_EQ(app->log().count("Recorder: no action named \"Nope\""), 1u);

  dir.write("bad.json", R"({"objects": [{"name": "C", "components": [
    {"type": "Image", "fields": {"fillMethod": "Spiral"}}]}]})");
  // The message leads from the file to the object and then to the component's field, so a wrong
  // value can be found in a large scene.
  const std::string err = app->loadSceneFile(dir.file("bad.json"));
  EXPECT_NE(err.find("bad.json: C: Image.fillMethod: expected one of"), std::string::npos) << err;
}

// --- clamped values ---

TEST(UiValues, FillAmountIsStoredClampedAndNaNBecomesZero) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // NaN needs a rule of its own: it compares false with both limits, so a plain clamp would pass
  // it through. The infinities clamp like other numbers.
  const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {-0.5f, 0}, {1.5f, 1}, {nan, 0},
                                           {inf, 1},       {-inf, 0},  {1, 1}};
  Image img;
  for (auto [given, stored] : cases) {
    img.setFillAmount(given);
    EXPECT_EQ(img.fillAmount(), stored) << given;
  }
}

TEST(UiValues, SliderValueStaysInItsRange) {
  Slider s;
  s.minValue = 2;
  s.maxValue = 4;
  std::vector<float> seen;
  s.addHandler([&](float v) { seen.push_back(v); });
  // NaN falls back to the lower limit, which is 2 here and not 0. Handlers are told the stored
  // value, not the one given.
  const std::pair<float, float> cases[] = {
      {3, 3}, {10, 4}, {-1, 2}, {std::numeric_limits<float>::quiet_NaN(), 2}};
  for (auto [given, stored] : cases) {
    s.setValue(given);
    EXPECT_EQ(s.value(), stored) << given;
  }
  EXPECT_EQ(seen, (std::vector<float>{3, 4, 2}));  // the last set changed nothing
  // The limits are plain fields, so changing one does not touch the stored 3.5 and the clamp has
  // to happen on reading. With the range 2 to 3, a normalized 0.5 gives 2 + 0.5 × 1 = 2.5.
  s.setValue(3.5f);
  s.maxValue = 3;  // a narrower range clamps what is read
  EXPECT_EQ(s.value(), 3);
  EXPECT_FLOAT_EQ(s.normalizedValue(), 1);
  s.setNormalizedValue(0.5f);
  EXPECT_FLOAT_EQ(s.value(), 2.5f);
}

TEST_F(UiFixture, SliderFollowsThePointerAndMovesItsFill) {
  Object& cv = canvas("Canvas");
  Object& so = box(cv, "Slider", {100, 0, 200, 20});
  auto& s = so.addComponent<Slider>();
  s.maxValue = 10;
  Object& fill = app->createObject("Fill", &so);
  auto& fr = fill.addComponent<Rect>();
  fr.anchorMin = {0, 0};
  // The fill spans the full height and starts with no width. The slider widens it with its value:
  // at 5 of 10 it covers 100 of the 200 units.
  fr.anchorMax = {0, 1};
  fr.sizeDelta = {0, 0};
  fill.addComponent<Image>();
  s.fillRect = fill.ref();
  // The value follows from the pointer's place along the slider: (150 - 100) / 200 = 0.25, and a
  // quarter of 10 is 2.5.
  app->input().setPointer(PointerPhase::Down, {150, 10});
  app->frame();
  EXPECT_FLOAT_EQ(s.value(), 2.5f);
  // x = 400 lies beyond the slider's right end at 300. A drag that began on the slider goes on
  // outside it and stops at the maximum.
  app->input().setPointer(PointerPhase::Move, {400, 10});
  app->frame();
  EXPECT_FLOAT_EQ(s.value(), 10);
  s.setValue(5);
  sys.layout();
  expectRect(fr.screenRect(), {100, 0, 100, 20}, "half filled");
}

}  // namespace
}  // namespace sk::test
