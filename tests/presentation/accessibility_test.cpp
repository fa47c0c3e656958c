// Accessibility: the colour-blind-safe palette stays apart under simulated colour blindness, and the
// settings screen's colours, motion and text options are stored and take effect at once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/fixtures.h"
#include "common/row_name.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "presentation/accessibility.h"
#include "presentation/scene_flow.h"
#include "vehicles/ruvo_car.h"

namespace sk::test {
namespace {

using presentation::kSafePalette;

// --- the palette under colour blindness ---------------------------------------------------------

using Mat = std::array<std::array<double, 3>, 3>;

// Machado, Oliveira and Fernandes (2009), full severity, on linear RGB.
const Mat kProtanopia{{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
// Each row gives one output channel from the red, green and blue inputs. The rows sum to 1 apart
// from rounding, so greys and white come out unchanged.
const Mat kDeuteranopia{{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
const Mat kTritanopia{{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
// The identity matrix sends typical vision through the same calculation as the other three.
const Mat kTypical{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Lightness, then the green to red axis and the blue to yellow axis. Equal distances here are
// roughly equal to the eye, which is not so in RGB.
struct Lab {
  double l, a, b;
};

// Undoes the sRGB curve for one channel from 0 to 1, with the straight segment near black that the
// standard defines. The matrices work on linear light, so this has to come first.
double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// An sRGB colour as someone with that vision sees it, in CIE L*a*b* (D65).
Lab seenAs(const Colour& c, const Mat& m) {
  // Alpha plays no part, so colours are compared as if they were opaque.
  const double in[3] = {linear(c.r), linear(c.g), linear(c.b)};
  double rgb[3];
  // Negative factors can push a channel out of range. Pure blue under deuteranopia gives a red of
  // -0.227968, which is clamped to 0 because no screen can show it.
  for (int i = 0; i < 3; ++i)
    rgb[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0, 1.0);
  // Dividing by the D65 white point brings white to about 1 on all three axes, and so to a
  // lightness of 100 with no colour.
  const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
  const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
  const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
  // The cube root is too steep near zero, so very dark values use a straight line that meets the
  // curve at 0.008856.
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The plain distance in L*a*b*, the measure that kApart is compared with.
double difference(const Lab& p, const Lab& q) { return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b); }

// The least colour difference between two roles of a palette, as that vision sees them.
double leastDifference(const std::vector<Colour>& palette, const Mat& m) {
  // Larger than any real difference. With fewer than two colours there is no pair to compare, and
  // this value is returned as it is.
  double least = 1e9;
  // The inner loop starts after i, so a colour is not compared with itself and each pair is taken
  // once: four colours make six pairs.
  for (std::size_t i = 0; i < palette.size(); ++i)
    for (std::size_t j = i + 1; j < palette.size(); ++j)
      least = std::min(least, difference(seenAs(palette[i], m), seenAs(palette[j], m)));
  return least;
}

std::vector<Colour> safePalette() {
  std::vector<Colour> out;
  for (const auto& e : kSafePalette) out.push_back(e.safe);
  return out;
}

// The scenes' own colours for the same roles: a pursuer's red health bar, the player's green one,
// the combo meter's amber, the coin counter's gold.
const std::vector<Colour> kSceneColours{
    {0.95f, 0.25f, 0.2f, 1}, {0.25f, 0.9f, 0.35f, 1}, {1, 0.78f, 0.1f, 1}, {1, 0.9f, 0.45f, 1}};

// About twice what most people notice at a glance (a colour difference near 10).
constexpr double kApart = 20;

struct VisionCase {
  std::string name;
  const Mat* vision;
  bool safePalette;
  bool apart;
};

class PaletteVision : public testing::TestWithParam<VisionCase> {};

// A single close pair is enough to fail a palette, since the least difference decides. Rows that
// expect no separation assert the opposite, so they fail if the scene colours listed above are
// changed to stay apart.
TEST_P(PaletteVision, EveryTwoRolesStayApart) {
  const VisionCase& c = GetParam();
  const double least = leastDifference(c.safePalette ? safePalette() : kSceneColours, *c.vision);
  if (c.apart)
    EXPECT_GE(least, kApart);
  else
    EXPECT_LT(least, kApart);
}

INSTANTIATE_TEST_SUITE_P(Table, PaletteVision,
                         testing::Values(VisionCase{"SafeTypical", &kTypical, true, true},
                                         VisionCase{"SafeProtanopia", &kProtanopia, true, true},
                                         VisionCase{"SafeDeuteranopia", &kDeuteranopia, true, true},
                                         VisionCase{"SafeTritanopia", &kTritanopia, true, true},
                                         // Why the option exists: the scenes' colours run together.
                                         VisionCase{"SceneColoursProtanopia", &kProtanopia, false, false},
                                         VisionCase{"SceneColoursDeuteranopia", &kDeuteranopia, false, false}),
                         RowName{});

// --- the options in the settings screen ----------------------------------------------------------

struct GameRig {
  // Declared before app, so the app is destroyed first, while the folder that holds its store file
  // still exists.
  TempDir dir;
  std::unique_ptr<App> app;

  // Templates are loaded before the scene, and one frame runs so that a test meets the scene
  // already started. The checks here are EXPECT because the ASSERT forms return from the function,
  // which a constructor does not allow.
  explicit GameRig(const std::string& store) {
    AppConfig config;
    config.storePath = dir.file(store);
    app = makeApp(config);
    EXPECT_EQ(app->loadTemplateFolder(std::string(SK_ASSET_DIR) + "/templates"), std::vector<std::string>{});
    EXPECT_TRUE(app->loadScene("RuvoGame"));
    app->frame();
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  void openSettings() const {
    ASSERT_TRUE(clickButton(*app, "pauseCanvas/Settings"));
    app->frame();
  }
  // The path exists only once the settings screen is open, so openSettings() has to come first.
  // The same holds for caption(). The frame afterwards lets the screen show the change.
  void click(const std::string& part) const {
    ASSERT_TRUE(clickButton(*app, "SettingsScreen(Clone)/Panel/Access/" + part));
    app->frame();
  }
  std::string caption(const std::string& part) const {
    return app->findObject("SettingsScreen(Clone)/Panel/Access/" + part + "/Caption")->getComponent<Text>()->text;
  }
  Colour heart() const { return app->findObject("healthCanvas/Heart0")->getComponent<Image>()->colour; }
};

Colour withAlpha(Colour c, float a) { return {c.r, c.g, c.b, a}; }

TEST(AccessibilityOptions, SafeColoursComeAtOnceReachNewPursuersAndGoBack) {
  GameRig rig("a.db");
  // Taken before anything is switched, so the test can check both the alpha that is kept and the
  // colour that must return.
  const Colour own = rig.heart();
  rig.openSettings();
  EXPECT_EQ(rig.caption("Palette"), "COLOURS: STANDARD");
  rig.click("Palette");
  // The choice is in the store right after the click, without waiting for the app to close.
  EXPECT_EQ(rig.app->store().getInt("SettingsColourSafe", 0), 1);
  EXPECT_EQ(rig.caption("Palette"), "COLOURS: SAFE");
  // The palette replaces red, green and blue but leaves the image's own transparency alone.
  EXPECT_EQ(rig.heart(), withAlpha(*presentation::safeColour("Health"), own.a));

  // A pursuer made afterwards wears the palette from its first frame.
  rig.app->instantiate(*rig.app->templateNamed("PoliceCar"));
  // No frame runs between making the car and reading its bar, so the colour must already be set
  // when instantiate() returns.
  Object* bar = rig.app->findObject("PoliceCar(Clone)/HealthBar/Empty/Full");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getComponent<Image>()->colour, *presentation::safeColour("Pursuer"));

  rig.click("Palette");
  EXPECT_EQ(rig.heart(), own);
  // This bar was coloured safe from the start and never showed its own red in the scene. Switching
  // back must still restore that red.
  EXPECT_EQ(bar->getComponent<Image>()->colour, Colour(0.95f, 0.25f, 0.2f, 1));
}

TEST(AccessibilityOptions, LargerTextAndReducedMotionAreStoredAndReadOnTheNextLaunch) {
  // The folder lives outside the inner block, so the store file survives the first app. GameRig
  // would not do here, as its folder goes away with it.
  TempDir keep;
  const std::string store = keep.file("b.db");
  {
    // The block stands for the first launch. Its end destroys the app, and the second one then
    // opens the same file.
    AppConfig config;
    config.storePath = store;
    auto app = makeApp(config);
    EXPECT_EQ(app->loadTemplateFolder(std::string(SK_ASSET_DIR) + "/templates"), std::vector<std::string>{});
    EXPECT_TRUE(app->loadScene("RuvoGame"));
    app->frame();
    ASSERT_TRUE(clickButton(*app, "pauseCanvas/Settings"));
    app->frame();
    ASSERT_TRUE(clickButton(*app, "SettingsScreen(Clone)/Panel/Access/TextSize"));
    // Read straight after the click with no frame in between, unlike the caption below, which is
    // read after one.
    EXPECT_FLOAT_EQ(ui(*app).textScale(), presentation::kLargeTextScale);  // at once
    ASSERT_TRUE(clickButton(*app, "SettingsScreen(Clone)/Panel/Access/Motion"));
    EXPECT_TRUE(presentation::accessibility(*app).reducedMotion);
    app->frame();
    EXPECT_EQ(app->findObject("SettingsScreen(Clone)/Panel/Access/TextSize/Caption")->getComponent<Text>()->text,
              "TEXT: LARGE");
  }
  AppConfig config;
  config.storePath = store;
  auto app = makeApp(config);
  // Creating the app does not apply the stored choice by itself. The scale is still 1 here and
  // changes once a scene has been loaded and a frame has run.
  EXPECT_FLOAT_EQ(ui(*app).textScale(), 1);
  EXPECT_TRUE(app->loadScene("Splash"));
  app->frame();
  EXPECT_FLOAT_EQ(ui(*app).textScale(), presentation::kLargeTextScale);
  EXPECT_TRUE(presentation::accessibility(*app).reducedMotion);
}

// Reduced motion: a hurt player's car neither blinks nor shakes the camera, and colour cycling holds.
TEST(AccessibilityOptions, ReducedMotionStopsTheHurtBlinkTheCameraShakeAndColourCycling) {
  GameRig rig("c.db");
  // Writing to the store alone does not change the running game. The call on the next line reads
  // the value and applies it, in place of a click in the settings screen.
  rig.app->store().setInt("SettingsReducedMotion", 1);
  presentation::applyAccessibility(*rig.app);
  ASSERT_TRUE(clickButton(*rig.app, "Canvasmenu/StartPanel/Start"));
  runSeconds(*rig.app, 1.5f);
  auto* car = rig.app->findWithTag("Player")->getComponent<vehicles::RuvoCar>();
  ASSERT_NE(car, nullptr);
  Animation* shake = rig.app->findObject("CameraHolder")->getComponent<Animation>();
  ASSERT_NE(shake, nullptr);
  car->hurtDelayCount = car->hurtDelay;  // as a pursuer's hit does
  // The loss of health is what would start the shake, so the animation is checked at once, before
  // it could have played to its end.
  car->ChangeHealth(-1);
  EXPECT_FALSE(shake->isPlaying());
  MeshRenderer* mesh = car->object().getComponentInChildren<MeshRenderer>();
  // A blink changes the colour only on some frames, so the material is checked on each frame of
  // one second. A single look at the end could miss it.
  for (int f = 0; f < framesFor(1); ++f) {
    rig.app->frame();
    EXPECT_EQ(mesh->material().colour, Colour(1, 1, 1, 1)) << "frame " << f;
  }

  Object& strip = rig.app->createObject("Strip");
  Image& image = strip.addComponent<Image>();
  // The image starts in the first colour of the list, so holding still means staying red.
  image.colour = {1, 0, 0, 1};
  auto& cycle = strip.addComponent<presentation::RuvoAnimateColors>();
  cycle.colorList = {{1, 0, 0, 1}, {0, 0, 1, 1}};
  // At a change every 0.1 s, one second would step through the looping list about ten times, and
  // the high speed would make each step show quickly.
  cycle.changeTime = 0.1f;
  cycle.changeSpeed = 100;
  cycle.isLooping = true;
  runSeconds(*rig.app, 1);
  EXPECT_EQ(image.colour, Colour(1, 0, 0, 1));
}

}  // namespace
}  // namespace sk::test
