// The desktop bridge on a small scene: one draw list per enabled camera in depth order, the shown and
// enabled meshes in every list, world text, and the screen UI (laid out for the framebuffer) with the
// frame of an inset camera on the last list only.
#include "desktop/frontend/bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "common/fixtures.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace sk::test {
namespace {

using desktop::DrawList;
using desktop::UiQuad;
using desktop::UiText;

// The map camera stands before the main one although its depth is greater, so a list order taken
// from the file would fail the tests. Hidden is an inactive object and Off a disabled renderer,
// the two ways a mesh can be left out. The bar's green and the text 42 are what the lookups below
// search for, so no other item may share them.
constexpr const char* kScene = R"({"objects": [
  {"name": "Map Camera", "position": [0, 60, 0], "rotation": [90, 0, 0],
   "components": [{"type": "Camera", "fields": {"depth": 1, "orthographic": true, "orthographicSize": 30,
                                                 "viewport": [0.8, 0.7, 0.15, 0.25]}}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -10],
   "components": [{"type": "Camera", "fields": {"fieldOfView": 50, "depth": 0}}]},
  {"name": "Spare Camera", "components": [{"type": "Camera", "enabled": false, "fields": {"depth": 5}}]},
  {"name": "Ball", "position": [1, 2, 3],
   "components": [{"type": "MeshRenderer", "fields": {"shape": "Sphere", "castShadows": true,
                                                       "materials": [{"name": "paint", "colour": [1, 0, 0, 1]}]}}]},
  {"name": "Hidden", "active": false, "components": [{"type": "MeshRenderer"}]},
  {"name": "Off", "components": [{"type": "MeshRenderer", "enabled": false}]},
  {"name": "Label", "position": [0, 1, 0], "components": [{"type": "TextMesh", "fields": {"text": "COP"}}]},
  {"name": "Hud", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720]}}],
   "children": [
     {"name": "Bar", "components": [
       {"type": "Rect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                   "anchoredPosition": [10, 20], "sizeDelta": [100, 30]}},
       {"type": "Image", "fields": {"colour": [0, 1, 0, 1], "fillMethod": "Horizontal"}}]},
     {"name": "Score", "components": [
       {"type": "Rect", "fields": {"sizeDelta": [200, 50]}},
       {"type": "Text", "fields": {"text": "42", "fontSize": 30}}]}]}
]})";

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("small.json", kScene);
    ASSERT_EQ(app->loadSceneFile(dir.file("small.json")), "");
    app->frame();
  }
  // Gives the input's screen and the draw lists the same size, so the UI layout and the
  // framebuffer agree. Each call builds new lists from the scene as it stands.
  std::vector<DrawList> lists(glm::ivec2 fb) {
    app->input().setScreen(fb.x, fb.y);
    return desktop::buildDrawLists(*app, fb);
  }
  // Compares colours exactly, so the colour must pass from scene to quad unchanged. The pointer
  // returned here, as from textSaying, points into the list, which has to outlive it; null means
  // no match.
  static const UiQuad* quadColoured(const DrawList& l, glm::vec4 colour) {
    for (const auto& d : l.ui)
      if (const auto* q = std::get_if<UiQuad>(&d); q && q->colour == colour) return q;
    return nullptr;
  }
  static const UiText* textSaying(const DrawList& l, const std::string& text) {
    for (const auto& d : l.ui)
      if (const auto* t = std::get_if<UiText>(&d); t && t->text == text) return t;
    return nullptr;
  }

  TempDir dir;
  // Declared after the folder and so destroyed before it: the folder outlives the app that loaded
  // from it.
  std::unique_ptr<App> app = makeApp();
};

TEST_F(Bridge, OneListPerEnabledCameraInDepthOrderTheFirstClearsTheScreen) {
  const std::vector<DrawList> l = lists({1280, 720});
  // Main has depth 0 and the map depth 1. The spare camera has depth 5 but is disabled, so there
  // are two lists, not three.
  ASSERT_EQ(l.size(), 2u);
  EXPECT_TRUE(l[0].clearScreen);
  EXPECT_FALSE(l[1].clearScreen);
  EXPECT_EQ(l[0].camera.position, glm::vec3(0, 5, -10));
  EXPECT_FLOAT_EQ(l[0].camera.fovDegrees, 50);
  EXPECT_FALSE(l[0].camera.orthographic);
  EXPECT_TRUE(l[0].fog.enabled);
  EXPECT_TRUE(l[1].camera.orthographic);
  EXPECT_FLOAT_EQ(l[1].camera.orthographicSize, 30);
  EXPECT_EQ(l[1].camera.viewport, glm::vec4(0.8f, 0.7f, 0.15f, 0.25f));
  EXPECT_FALSE(l[1].fog.enabled) << "a map seen from above has no haze";
}

TEST_F(Bridge, EveryListDrawsTheShownEnabledMeshesAndTheWorldText) {
  for (const DrawList& l : lists({1280, 720})) {
    ASSERT_EQ(l.meshes.size(), 1u) << "hidden and switched-off renderers draw nothing";
    const desktop::MeshDraw& m = l.meshes[0];
    EXPECT_EQ(m.primitive, desktop::MeshShape::Sphere);
    // Column 3 of a glm model matrix holds the translation, here the object's position in the
    // scene.
    EXPECT_EQ(glm::vec3(m.model[3]), glm::vec3(1, 2, 3));
    EXPECT_EQ(m.colour, glm::vec4(1, 0, 0, 1));
    EXPECT_TRUE(m.castsShadow);
    ASSERT_EQ(l.worldUi.size(), 1u);
    ASSERT_EQ(l.worldUi[0].items.size(), 1u);
    const auto* t = std::get_if<UiText>(&l.worldUi[0].items[0]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "COP");
    EXPECT_EQ(glm::vec3(l.worldUi[0].model[3]), glm::vec3(0, 1, 0));
  }
}

TEST_F(Bridge, TheScreenUiGoesOnTheLastListLaidOutForTheFramebuffer) {
  for (const glm::ivec2 fb : {glm::ivec2(1280, 720), glm::ivec2(2560, 1440)}) {
    const std::vector<DrawList> l = lists(fb);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_TRUE(l[0].ui.empty());
    // Both sizes are 16:9 like the 1280x720 reference, so the width alone gives the scale. At
    // 2560x1440 it is 2: the bar moves to (20, 40) and measures 200x60, and the score's font grows
    // from 30 to 60.
    const float scale = static_cast<float>(fb.x) / 1280;
    const UiQuad* bar = quadColoured(l[1], {0, 1, 0, 1});
    ASSERT_NE(bar, nullptr) << fb.x;
    EXPECT_NEAR(bar->area.min.x, 10 * scale, 1e-3);
    EXPECT_NEAR(bar->area.min.y, 20 * scale, 1e-3);
    EXPECT_NEAR(bar->area.size.x, 100 * scale, 1e-3);
    EXPECT_NEAR(bar->area.size.y, 30 * scale, 1e-3);
    const UiText* score = textSaying(l[1], "42");
    ASSERT_NE(score, nullptr);
    EXPECT_NEAR(score->fontSize, 30 * scale, 1e-3);
    // The inset map camera gets a frame, drawn first: under the UI.
    ASSERT_GT(l[1].ui.size(), 2u);
    // The frame is expected at the front of the list because later items cover earlier ones. It
    // must also differ from the bar, or a list that merely began with the bar would pass.
    const auto* frame = std::get_if<UiQuad>(&l[1].ui.front());
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame, bar);
  }
}

TEST_F(Bridge, WithoutACameraTheUiStillDrawsOverTheSky) {
  // The spare camera remains but is disabled, so no enabled camera is left. One list must still be
  // built, and it has to clear the screen since no earlier list does.
  for (const char* path : {"Map Camera", "Main Camera"}) app->findObject(path)->destroy();
  app->frame();
  const std::vector<DrawList> l = lists({1280, 720});
  ASSERT_EQ(l.size(), 1u);
  EXPECT_TRUE(l[0].clearScreen);
  EXPECT_NE(textSaying(l[0], "42"), nullptr);
  EXPECT_NE(quadColoured(l[0], {0, 1, 0, 1}), nullptr);
}

// The analytics question on every window shape: its panel on the screen, both answers on the panel and
// drawn where the clicks land, the keys that answer it spelled out, every text on the panel and large
// enough to read.
TEST_F(Bridge, TheConsentQuestionFitsEveryWindowShape) {
  // Allows half a pixel at each edge for rounding: against an outer span of 0 to 100, an inner one
  // from -0.5 to 100.5 still counts as within.
  const auto within = [](const desktop::PixelRect& in, const desktop::PixelRect& out) {
    return in.min.x >= out.min.x - 0.5f && in.min.y >= out.min.y - 0.5f &&
           in.min.x + in.size.x <= out.min.x + out.size.x + 0.5f &&
           in.min.y + in.size.y <= out.min.y + out.size.y + 0.5f;
  };
  // Exact equality is intended: a button must be drawn at the very rectangle its function returns,
  // and even a small shift between the two fails.
  const auto drawnAt = [](const DrawList& l, const desktop::PixelRect& r) {
    for (const auto& d : l.ui)
      if (const auto* q = std::get_if<UiQuad>(&d); q && q->area.min == r.min && q->area.size == r.size) return true;
    return false;
  };
  // Runs from wide through 4:3 to tall, so a panel sized from the width alone or the height alone
  // would be likely to leave the screen on one of them.
  for (const glm::ivec2 fb : {glm::ivec2(1280, 720), glm::ivec2(800, 600), glm::ivec2(1024, 768),
                              glm::ivec2(720, 1280), glm::ivec2(1080, 2400), glm::ivec2(2400, 1080)}) {
    SCOPED_TRACE(std::to_string(fb.x) + "x" + std::to_string(fb.y));
    // Set by hand because this test passes an overlay, which the lists helper does not take.
    app->input().setScreen(fb.x, fb.y);
    desktop::Overlay overlay;
    overlay.consentPrompt = true;
    const std::vector<DrawList> drawn = desktop::buildDrawLists(*app, fb, overlay);
    // The overlay is looked for on the last list, the one that carries the screen UI. The vector
    // is kept in a variable because this reference and the text pointers below lead into it.
    const DrawList& l = drawn.back();
    const desktop::PixelRect screen{{0, 0}, glm::vec2(fb)}, panel = desktop::consentPanel(fb);
    const desktop::PixelRect yes = desktop::consentYesButton(fb), no = desktop::consentNoButton(fb);
    EXPECT_TRUE(within(panel, screen));
    EXPECT_TRUE(within(yes, panel));
    EXPECT_TRUE(within(no, panel));
    // The right edge of YES may touch the left edge of NO but not pass it, so no click can fall on
    // both.
    EXPECT_LE(yes.min.x + yes.size.x, no.min.x) << "the answers sit side by side";
    EXPECT_TRUE(drawnAt(l, yes) && drawnAt(l, no));
    // The key hint comes from the front end's own constant, so rewording it needs no change here,
    // while the other three texts must match letter for letter.
    for (const char* text : {"HELP IMPROVE SKERRYRUN?", "YES", "NO", desktop::kConsentKeys}) {
      const UiText* t = textSaying(l, text);
      ASSERT_NE(t, nullptr) << text;
      EXPECT_TRUE(within(t->area, panel)) << text;
      EXPECT_GE(t->fontSize, 12.0f) << text;
    }
  }
}

}  // namespace
}  // namespace sk::test

namespace sk::test {
namespace {

// The player's larger text: every UI font size grows by the scale; the size it had stays as the least a
// line that no longer fits may shrink back to.
TEST_F(Bridge, TheUiTextScaleGrowsEveryFontAndKeepsTheOwnSizeAsTheLeast) {
  // Kept in a variable because the text pointer leads into it; a temporary would be gone before
  // the font size is read.
  const std::vector<DrawList> before = lists({1280, 720});
  const UiText* normal = textSaying(before.back(), "42");
  ASSERT_NE(normal, nullptr);
  const float own = normal->fontSize;
  platform::ui(*app).setTextScale(1.25f);
  const std::vector<DrawList> l = lists({1280, 720});
  const UiText* large = textSaying(l.back(), "42");
  ASSERT_NE(large, nullptr);
  // The score's own size is 30 at this framebuffer, so a scale of 1.25 gives 37.5, with 30 left as
  // the least.
  EXPECT_FLOAT_EQ(large->fontSize, own * 1.25f);
  EXPECT_FLOAT_EQ(large->minFontSize, own);
}

}  // namespace
}  // namespace sk::test
