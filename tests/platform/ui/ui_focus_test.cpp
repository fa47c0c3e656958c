// Keyboard and gamepad focus: which control ends focused after a row of direction presses over a table
// of layouts; Submit and Cancel; which screen is on top; the pointer's hover; world-space canvases;
// held directions; sliders; and the same navigation from `sim` script steps.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/fixtures.h"
#include "common/ui_rig.h"
#include "platform/automation/script.h"
#include "platform/ui/ui.h"

namespace sk::test {
namespace {

struct Place {
  const char* name;
  UiRect r;
};

struct FocusFixture : ::testing::Test {
  std::unique_ptr<App> app = makeApp();
  UiSystem& sys = ui(*app);
  std::map<std::string, int> clicks;

  Object& canvas(const std::string& name, int sortOrder = 0) { return addCanvas(*app, name, sortOrder); }
  Object& box(Object& parent, const std::string& name, UiRect r) { return addUiBox(*app, parent, name, r); }
  Object& button(Object& parent, const std::string& name, UiRect r) {
    Object& o = box(parent, name, r);
    o.addComponent<Image>();
    o.addComponent<Button>().addHandler([this, name] { ++clicks[name]; });
    return o;
  }
  // A screen covering the canvas with the given buttons, the first of them its default.
  UiScreen& screen(Object& parent, const std::string& name, const std::vector<Place>& places) {
    Object& panel = box(parent, name, {0, 0, 1280, 720});
    UiScreen& s = panel.addComponent<UiScreen>();
    for (const Place& p : places) button(panel, p.name, p.r);
    return s;
  }
  // Presses and lets go over two frames; true when code reading the button after the UI step saw
  // the press (the UI did not take it).
  bool press(const std::string& b) {
    app->input().setButton(b, true);
    app->frame();
    const bool seen = app->input().buttonDown(b);
    app->input().setButton(b, false);
    app->frame();
    return seen;
  }
  std::string focused() const {
    Object* f = sys.focus();
    return f ? f->name() : "(none)";
  }
};

const std::vector<Place> kGrid = {{"A", {100, 400, 160, 80}}, {"B", {400, 400, 160, 80}},
                                  {"C", {700, 400, 160, 80}}, {"D", {100, 100, 160, 80}},
                                  {"E", {400, 100, 160, 80}}, {"F", {700, 100, 160, 80}}};
const std::vector<Place> kColumn = {
    {"Resume", {500, 500, 280, 80}}, {"Restart", {500, 350, 280, 80}}, {"Menu", {500, 200, 280, 80}}};
const std::vector<Place> kScattered = {
    {"A", {100, 500, 160, 80}}, {"B", {600, 450, 160, 80}}, {"C", {300, 100, 160, 80}}};

struct NavCase {
  const char* name;
  const std::vector<Place>* layout;
  std::vector<std::string> presses;
  std::vector<std::string> hidden;  // shown=false before the presses
  std::vector<std::string> disabled;  // interactable=false
  const char* want;
};

void PrintTo(const NavCase& c, std::ostream* os) { *os << c.name; }

class FocusNavigation : public FocusFixture, public ::testing::WithParamInterface<NavCase> {};

TEST_P(FocusNavigation, EndsOnTheNearestControlThatWay) {
  const NavCase& c = GetParam();
  Object& cv = canvas("Canvas");
  UiScreen& s = screen(cv, "Panel", *c.layout);
  for (const auto& h : c.hidden) app->findObject("Canvas/Panel/" + h)->setActive(false);
  for (const auto& d : c.disabled) app->findObject("Canvas/Panel/" + d)->getComponent<Button>()->interactable = false;
  (void)s;
  app->frame();
  for (const auto& p : c.presses) press(p);
  EXPECT_EQ(focused(), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FocusNavigation,
    ::testing::Values(NavCase{"GridOpensOnTheFirst", &kGrid, {}, {}, {}, "A"},
                      NavCase{"GridRightTwice", &kGrid, {"Right", "Right"}, {}, {}, "C"},
                      NavCase{"GridStopsAtTheEdge", &kGrid, {"Right", "Right", "Right", "Up"}, {}, {}, "C"},
                      NavCase{"GridDownThenRight", &kGrid, {"Down", "Right"}, {}, {}, "E"},
                      NavCase{"GridLeftFromTheEdgeStays", &kGrid, {"Left"}, {}, {}, "A"},
                      NavCase{"ColumnDown", &kColumn, {"Down"}, {}, {}, "Restart"},
                      NavCase{"ColumnDownPastTheEnd", &kColumn, {"Down", "Down", "Down"}, {}, {}, "Menu"},
                      NavCase{"ColumnDownUp", &kColumn, {"Down", "Down", "Up"}, {}, {}, "Restart"},
                      NavCase{"ColumnSidewaysStays", &kColumn, {"Right", "Left"}, {}, {}, "Resume"},
                      NavCase{"HiddenIsSkipped", &kColumn, {"Down"}, {"Restart"}, {}, "Menu"},
                      NavCase{"NotInteractableIsSkipped", &kColumn, {"Down"}, {}, {"Restart"}, "Menu"},
                      NavCase{"HiddenDefaultGivesTheFirstShown", &kColumn, {}, {"Resume"}, {}, "Restart"},
                      NavCase{"ScatteredRightTakesTheRow", &kScattered, {"Right"}, {}, {}, "B"},
                      NavCase{"ScatteredDownPrefersLessSideways", &kScattered, {"Down"}, {}, {}, "C"},
                      NavCase{"ScatteredUpFromBelow", &kScattered, {"Down", "Up"}, {}, {}, "A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusFixture, DefaultFocusSubmitAndCancelAreTakenFromTheGame) {
  Object& cv = canvas("Canvas");
  UiScreen& s = screen(cv, "Pause", kColumn);
  s.defaultFocus = ObjectRef(app->findObject("Canvas/Pause/Restart"));
  app->frame();
  EXPECT_EQ(focused(), "Restart");
  EXPECT_TRUE(sys.focusVisible());

  // Submit clicks the focused button; code reading Submit after the UI step sees no press.
  EXPECT_FALSE(press("Submit"));
  EXPECT_EQ(clicks["Restart"], 1);

  // Without a cancel button the back key passes on; with one, it clicks it and is taken.
  EXPECT_TRUE(press("Cancel"));
  s.cancelButton = ObjectRef(app->findObject("Canvas/Pause/Resume"));
  EXPECT_FALSE(press("Cancel"));
  EXPECT_EQ(clicks["Resume"], 1);
  EXPECT_EQ(focused(), "Restart");  // the back key does not move the focus

  // A hidden cancel button is not clicked, but the back key still belongs to the screen.
  app->findObject("Canvas/Pause/Resume")->setActive(false);
  EXPECT_FALSE(press("Cancel"));
  EXPECT_EQ(clicks["Resume"], 1);
}

TEST_F(FocusFixture, TheTopmostScreenHoldsTheFocusAndTheCoveredOneGetsItBack) {
  Object& low = canvas("Low", 0);
  screen(low, "Pause", kColumn);
  Object& high = canvas("High", 5);
  high.setActive(false);
  screen(high, "Confirm", {{"Yes", {400, 300, 160, 80}}, {"No", {700, 300, 160, 80}}});
  app->frame();
  press("Down");
  press("Down");
  EXPECT_EQ(focused(), "Menu");

  high.setActive(true);  // the confirmation opens over the pause screen
  app->frame();
  EXPECT_EQ(sys.topScreen(), app->findObject("High/Confirm")->getComponent<UiScreen>());
  EXPECT_EQ(focused(), "Yes");
  press("Down");  // Restart and Menu below are not in the set
  press("Right");
  EXPECT_EQ(focused(), "No");

  high.setActive(false);
  app->frame();
  EXPECT_EQ(focused(), "Menu");  // back where it was

  low.setActive(false);  // closed and opened again: the default, not the old focus
  app->frame();
  EXPECT_FALSE(sys.anyScreenOpen());
  EXPECT_FALSE(sys.focusVisible());
  low.setActive(true);
  app->frame();
  EXPECT_EQ(focused(), "Resume");
}

// A screen that opened over another and took the focus, closed by its own button through Submit or by
// the back key: the screen beneath has the focus on the control it had within that same frame, so
// nothing later in the frame (game code, a dump, the drawing) meets a focus on a control that went away.
TEST_F(FocusFixture, ClosingTheTopScreenByKeyGivesTheFocusBackInTheSameFrame) {
  for (const std::string key : {"Submit", "Cancel"}) {
    SCOPED_TRACE(key);
    Object& low = canvas("Low" + key, 0);
    screen(low, "Menu", kColumn);
    Object& high = canvas("High" + key, 5);
    UiScreen& gift = screen(high, "Gift", {{"Close", {400, 300, 160, 80}}});
    Object* close = app->findObject("High" + key + "/Gift/Close");
    gift.cancelButton = ObjectRef(close);
    close->getComponent<Button>()->addHandler([&high] { high.setActive(false); });
    high.setActive(false);
    app->frame();
    press("Down");
    ASSERT_EQ(focused(), "Restart");
    high.setActive(true);
    app->frame();
    ASSERT_EQ(focused(), "Close");

    app->input().setButton(key, true);
    app->frame();
    EXPECT_FALSE(high.activeSelf());
    EXPECT_EQ(sys.topScreen(), app->findObject("Low" + key + "/Menu")->getComponent<UiScreen>());
    EXPECT_EQ(focused(), "Restart");
    EXPECT_TRUE(sys.focusVisible());
    app->input().setButton(key, false);
    app->frame();
    EXPECT_EQ(clicks["Restart"], 0);  // the closing press clicks nothing beneath
    low.setActive(false);
  }
}

TEST_F(FocusFixture, TheHoveredControlTakesTheFocusOnlyOnAScreen) {
  Object& cv = canvas("Canvas");
  screen(cv, "Panel", kColumn);
  Object& hud = canvas("Hud", -1);
  button(hud, "Pause", {1100, 600, 100, 100});
  app->frame();
  app->input().setPointer(PointerPhase::Move, {600, 230});
  app->frame();
  EXPECT_EQ(focused(), "Menu");
  app->input().setPointer(PointerPhase::Move, {1150, 650});  // a button of no screen
  app->frame();
  EXPECT_EQ(focused(), "Menu");
  EXPECT_EQ(clicks["Pause"], 0);
}

// The focus step lays out screen-space canvases only. A screen on a world-space canvas never counts,
// one whose canvas turns screen-space takes the focus at the next frame, and the draw list read after
// a frame holds every canvas, world-space ones where their sort order puts them, as a full layout does.
TEST_F(FocusFixture, WorldSpaceCanvasesAreLeftToTheDrawList) {
  Object& low = canvas("Low", 0);
  screen(low, "Pause", kColumn);
  Object& overhead = canvas("Overhead", 1);
  overhead.getComponent<Canvas>()->renderMode = CanvasMode::WorldSpace;
  screen(overhead, "Bar", {{"Fill", {0, 0, 50, 10}}});
  Object& high = canvas("High", 2);
  box(high, "Badge", {0, 0, 20, 20}).addComponent<Image>();
  Object& first = canvas("First", -1);
  first.getComponent<Canvas>()->renderMode = CanvasMode::WorldSpace;
  box(first, "Tag", {0, 0, 20, 20}).addComponent<Text>();
  app->frame();
  EXPECT_EQ(sys.topScreen(), app->findObject("Low/Pause")->getComponent<UiScreen>());
  EXPECT_EQ(focused(), "Resume");

  auto drawn = [this] {
    std::vector<std::string> out;
    for (const UiDrawItem& d : sys.drawList()) out.push_back(d.object->path() + (d.worldSpace ? " (world)" : ""));
    return out;
  };
  const std::vector<std::string> afterFrame = drawn();
  EXPECT_EQ(afterFrame, (std::vector<std::string>{"First/Tag (world)", "Low/Pause/Resume", "Low/Pause/Restart",
                                                  "Low/Pause/Menu", "Overhead/Bar/Fill (world)", "High/Badge"}));
  sys.layout();
  EXPECT_EQ(drawn(), afterFrame);

  overhead.getComponent<Canvas>()->renderMode = CanvasMode::ScreenSpace;
  app->frame();
  EXPECT_EQ(sys.topScreen(), app->findObject("Overhead/Bar")->getComponent<UiScreen>());
  EXPECT_EQ(focused(), "Fill");
}

// The focus step keeps the canvases it found until objects, components or parents change: each
// change below, made between two frames while screens are open, decides the topmost screen of the
// next frame.
struct CanvasChange {
  const char* name;
  void (*change)(FocusFixture&, Object& low, Object& high, Object& late);
  const char* top;
};

class FocusCanvasChanges : public FocusFixture, public ::testing::WithParamInterface<CanvasChange> {};

TEST_P(FocusCanvasChanges, DecideTheTopScreenOfTheNextFrame) {
  Object& low = canvas("Low", 0);
  screen(low, "Pause", kColumn);
  Object& high = canvas("High", 5);
  screen(high, "Confirm", {{"Yes", {400, 300, 160, 80}}});
  Object& late = app->createObject("Late");  // no canvas yet: its screen is not drawn
  screen(late, "Offer", {{"Take", {400, 300, 160, 80}}});
  app->frame();
  ASSERT_EQ(sys.topScreen(), app->findObject("High/Confirm")->getComponent<UiScreen>());
  GetParam().change(*this, low, high, late);
  app->runFrames(2);  // a removal takes effect at the end of the frame
  const UiScreen* top = sys.topScreen();
  EXPECT_EQ(top ? top->object().path() : "(none)", GetParam().top);
  std::set<const void*> drawn;  // a canvas taken for a root after it went under another is drawn twice
  for (const UiDrawItem& d : sys.drawList())
    EXPECT_TRUE(drawn.insert(d.image ? static_cast<const void*>(d.image) : d.text).second) << d.object->path();
}

const CanvasChange kCanvasChanges[] = {
    {"ANewCanvasAbove",
     [](FocusFixture& f, Object&, Object&, Object&) {
       Object& c = f.canvas("Top", 9);
       f.screen(c, "Notice", {{"Ok", {400, 300, 160, 80}}});
     },
     "Top/Notice"},
    {"ACanvasAddedToAnObject",
     [](FocusFixture&, Object&, Object&, Object& late) { late.addComponent<Canvas>().sortOrder = 9; }, "Late/Offer"},
    {"ASortOrderRaised", [](FocusFixture&, Object& low, Object&, Object&) { low.getComponent<Canvas>()->sortOrder = 7; },
     "Low/Pause"},
    {"ACanvasPutUnderAnother", [](FocusFixture&, Object& low, Object& high, Object&) { low.setParent(&high); },
     "High/Low/Pause"},
    {"TheTopCanvasRemoved", [](FocusFixture&, Object&, Object& high, Object&) { high.destroy(); }, "Low/Pause"},
};
INSTANTIATE_TEST_SUITE_P(Focus, FocusCanvasChanges, ::testing::ValuesIn(kCanvasChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusFixture, AHeldDirectionRepeatsAfterADelay) {
  Object& cv = canvas("Canvas");
  std::vector<Place> row;
  for (int i = 0; i < 8; ++i) row.push_back({nullptr, {static_cast<float>(20 + 150 * i), 300, 120, 80}});
  Object& panel = box(cv, "Panel", {0, 0, 1280, 720});
  panel.addComponent<UiScreen>();
  for (int i = 0; i < 8; ++i) button(panel, "B" + std::to_string(i), row[static_cast<std::size_t>(i)].r);
  app->frame();
  app->input().setButton("Right", true);
  app->runFrames(12);  // 0.4 s at 30 frames per second: one step only
  EXPECT_EQ(focused(), "B1");
  app->runFrames(9);  // past 0.45 s, then every 0.15 s
  EXPECT_EQ(focused(), "B3");
  app->input().setButton("Right", false);
  app->runFrames(30);
  EXPECT_EQ(focused(), "B3");
}

TEST_F(FocusFixture, DirectionsAlongAFocusedSliderStepItsValue) {
  Object& cv = canvas("Canvas");
  Object& panel = box(cv, "Panel", {0, 0, 1280, 720});
  panel.addComponent<UiScreen>();
  Object& vol = box(panel, "Volume", {400, 400, 400, 40});
  Slider& s = vol.addComponent<Slider>();
  s.setValue(0.5f);
  button(panel, "Back", {400, 200, 200, 80});
  app->frame();
  EXPECT_EQ(focused(), "Volume");
  press("Right");
  EXPECT_NEAR(s.value(), 0.6f, 1e-5);
  press("Left");
  press("Left");
  EXPECT_NEAR(s.value(), 0.4f, 1e-5);
  press("Down");
  EXPECT_EQ(focused(), "Back");
  EXPECT_NEAR(s.value(), 0.4f, 1e-5);
}

TEST_F(FocusFixture, ScriptPressStepsNavigateAsKeysDo) {
  Object& cv = canvas("Canvas");
  screen(cv, "Pause", kColumn);
  Script script;
  std::string err;
  ASSERT_TRUE(Script::parse(R"([{"at": 0.1, "do": "press", "button": "Down"},
                                {"at": 0.2, "do": "press", "button": "Down"},
                                {"at": 0.3, "do": "press", "button": "Submit"}])",
                            script, err))
      << err;
  for (int f = 0; f < 15; ++f) {
    script.applyDue(*app, f / 30.0, {});
    app->frame();
  }
  EXPECT_EQ(clicks["Menu"], 1);
  EXPECT_EQ(clicks["Resume"] + clicks["Restart"], 0);
}

}  // namespace
}  // namespace sk::test
