// Splash, the level loader with its delays, colour cycling, focus on open, and the scenes' wiring.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "common/fixtures.h"
#include "platform/presentation/presentation.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "presentation/scene_flow.h"

namespace sk::test {
namespace {

using presentation::RuvoAnimateColors;
using presentation::RuvoLoadLevel;

constexpr double kFrame = 1.0 / 30;
// Rounds instead of truncating: a quotient such as 2.9 / (1/30) can land just below 87 and would
// otherwise lose a frame. The counts hold as long as one app frame lasts kFrame.
int frames(double seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

// The game's classes, scenes and templates.
std::unique_ptr<App> sceneApp() {
  // An empty list from the loader means that no template was reported as a problem. The check is
  // an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
  auto app = makeApp();
  EXPECT_EQ(app->loadTemplateFolder(std::string(SK_ASSET_DIR) + "/templates"), std::vector<std::string>{});
  return app;
}

TEST(Splash, ReachesBuildIndexOneAfterThreeSecondsOfGameTime) {
  auto app = sceneApp();
  ASSERT_EQ(app->startScene(), "Splash");
  ASSERT_TRUE(app->loadScene(app->startScene()));
  app->runFrames(frames(2.9));
  EXPECT_EQ(app->sceneName(), "Splash");
  // Game time stands still at time scale 0, and so does the splash.
  app->setTimeScale(0);
  // The five seconds are far more than the 0.1 s still missing, so a splash that counted real time
  // would be gone by now. The 0.2 s after the restart bring the game time to 3.1 s.
  app->runFrames(frames(5));
  EXPECT_EQ(app->sceneName(), "Splash");
  app->setTimeScale(1);
  app->runFrames(frames(0.2));
  EXPECT_EQ(app->sceneName(), app->buildList().at(1));
  EXPECT_EQ(app->sceneName(), "StartMenu");
  // The app starts with the splash although index 0 of the build list is the game, so the start
  // scene must not be taken from the head of that list.
  EXPECT_EQ(app->buildList().at(0), "RuvoGame");
}

// --- RuvoLoadLevel -----------------------------------------------------------------------------------

struct LoadRig {
  std::unique_ptr<App> app = sceneApp();
  RuvoLoadLevel* loader = nullptr;
  AudioSource* source = nullptr;

  explicit LoadRig(float delay, bool withTransition = true) {
    EXPECT_TRUE(app->loadScene("StartMenu"));
    // This frame carries out the load of the menu before the loader is created, so that the loader
    // belongs to the menu scene and goes away with it on a reload.
    app->frame();
    Object& o = app->createObject("Loader");
    loader = &o.addComponent<RuvoLoadLevel>();
    loader->loadDelay = delay;
    loader->levelName = "RuvoGame";
    loader->soundLoad = "click";
    Object& s = app->createObject("LoadSound");
    source = &s.addComponent<AudioSource>();
    source->playOnAwake = false;
    loader->soundSource = s.ref();
    if (withTransition) {
      Object& t = app->createTemplate("Fade");
      t.setPosition({0, 5, 0});
      loader->transition = t.ref();
    }
    // Throws away the one-shots the menu may have played while it was set up, so that a later
    // count covers the loader's sound alone.
    takeOneShots(*app);
  }
  // Looks for the name with the (Clone) suffix, which a copy made from the template carries. The
  // template itself is called Fade and must not count as shown.
  bool fadeShown() const {
    for (const auto& o : app->objects())
      if (o->name() == "Fade(Clone)") return true;
    return false;
  }
};

struct DelayCase {
  std::string name;
  float loadDelay;
  // Equals loadDelay − 1, but not less than 0: a delay of 2.5 gives 1.5, while 1 and 0.5 both give
  // 0.
  double transitionAt;  // seconds after the request when the copy exists
  double loadAt;
};

class LoadLevelDelays : public testing::TestWithParam<DelayCase> {};

TEST_P(LoadLevelDelays, TransitionOneSecondBeforeTheLoad) {
  const DelayCase& c = GetParam();
  LoadRig rig(c.loadDelay);
  rig.app->setTimeScale(0);  // a paused run: loading sets the time scale back to 1
  rig.loader->LoadLevel();
  EXPECT_FLOAT_EQ(rig.app->timeScale(), 1);
  ASSERT_EQ(takeOneShots(*rig.app).size(), 1u);
  int frame = 0;
  int fadeFrame = -1, loadFrame = -1;
  // The loop stops at the load or five frames after it was expected. If the load does not come,
  // loadFrame stays -1 and the test fails instead of hanging.
  while (frame < frames(c.loadAt) + 5 && loadFrame < 0) {
    rig.app->frame();
    ++frame;
    if (fadeFrame < 0 && rig.fadeShown()) fadeFrame = frame;
    if (rig.app->sceneName() == "RuvoGame") loadFrame = frame;
  }
  // A delay asked during a frame is due in the first frame whose time reaches it; the load then
  // happens at the start of the next frame.
  EXPECT_EQ(fadeFrame, std::max(1, frames(c.transitionAt)));
  // At 30 frames a second the Default case fades on frame 1 and loads on frame 31, Long fades on
  // 45 and loads on 76, and the short delay fades on 1 and loads on 16. The fade cannot come
  // before frame 1, since the request is made between frames.
  EXPECT_EQ(loadFrame, frames(c.loadAt) + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadLevelDelays,
                         testing::Values(DelayCase{"Default", 1, 0, 1}, DelayCase{"Long", 2.5f, 1.5, 2.5},
                                         DelayCase{"ShortGivesNextFrame", 0.5f, 0, 0.5}),
                         [](const testing::TestParamInfo<DelayCase>& i) { return i.param.name; });

TEST(RuvoLoadLevel, EachPressSchedulesAnotherLoadAndMissingPartsAreSkipped) {
  LoadRig rig(1, false);
  rig.loader->soundSource = {};
  rig.loader->LoadLevel();
  rig.loader->LoadLevel();
  EXPECT_TRUE(takeOneShots(*rig.app).empty());
  rig.app->runFrames(frames(0.5));
  EXPECT_FALSE(rig.fadeShown());
  // 15 and 18 frames make 33, just past frame 31 on which the load for a delay of one second
  // happens. Both requests are due by then, and the second must not disturb the scene that the
  // first one brought.
  rig.app->runFrames(frames(0.6));
  EXPECT_EQ(rig.app->sceneName(), "RuvoGame");
}

TEST(RuvoLoadLevel, AnUnknownSceneLogsALineAndLoadsNothing) {
  LoadRig rig(0.1f, false);
  rig.loader->levelName = "NoSuchScene";
  rig.loader->LoadLevel();
  // The delay of 0.1 s is over after three frames, so ten leave ample time for a wrong load to
  // show. Only the scene name is searched in the log, which leaves the wording of the line free.
  rig.app->runFrames(10);
  EXPECT_EQ(rig.app->sceneName(), "StartMenu");
  bool logged = false;
  for (const auto& line : rig.app->log().lines()) logged |= line.find("NoSuchScene") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(RuvoLoadLevel, LoadUrlOpensTheAddressAfterTheDelayAndRestartMarksTheStore) {
  LoadRig rig(0.5f, false);
  auto share = std::make_unique<ScriptedShare>();
  // The raw pointer is taken before the app receives ownership, because the unique_ptr is empty
  // after the move. It stays usable while the app keeps this share object.
  ScriptedShare* recorder = share.get();
  rig.app->setShare(std::move(share));
  rig.loader->urlName = "https://example.org/skerryrun";
  rig.loader->LoadURL();
  // The delay of 0.5 s is 15 frames: after 12 nothing may be open yet, after 18 the address must
  // have been opened exactly once.
  rig.app->runFrames(frames(0.4));
  EXPECT_TRUE(recorder->openedUrls().empty());
  rig.app->runFrames(frames(0.2));
  ASSERT_EQ(recorder->openedUrls().size(), 1u);
  EXPECT_EQ(recorder->openedUrls()[0], "https://example.org/skerryrun");

  rig.loader->RestartLevel();
  EXPECT_EQ(rig.app->store().getInt("RestartLevel", 0), 10);
  EXPECT_EQ(rig.app->store().getInt("Singlerun", 0), 10);
  // One frame is enough, so a restart does not wait for loadDelay, which is 0.5 s here. The reload
  // removes the Loader object, and rig.loader must not be used from here on.
  rig.app->frame();
  EXPECT_EQ(rig.app->sceneName(), "StartMenu");
  EXPECT_EQ(rig.app->findObject("Loader"), nullptr);  // the scene was loaded afresh
}

// A link-opening action sets the time scale to 1, which would unpause a run: the pause screen has none.
TEST(GameScene, PauseScreenBindsNoLinkOpening) {
  std::ifstream in(std::string(SK_ASSET_DIR) + "/scenes/RuvoGame.json");
  const auto scene = nlohmann::json::parse(in);
  // A std::function, because the lambda has to call itself for the children. The pause flag is
  // handed down, so an object at any depth below pauseCanvas is checked, and the defaults given to
  // value() let objects without components or fields pass.
  std::function<void(const nlohmann::json&, bool)> walk = [&](const nlohmann::json& o, bool underPause) {
    const bool pause = underPause || o.value("name", "") == "pauseCanvas";
    for (const auto& c : o.value("components", nlohmann::json::array())) {
      if (!pause) continue;
      EXPECT_NE(c.value("type", ""), "ShareAndRate") << o.value("name", "");
      for (const auto& b : c.value("fields", nlohmann::json::object()).value("onClick", nlohmann::json::array()))
        EXPECT_NE(b.value("action", ""), "LoadURL") << o.value("name", "");
      // A loader on the pause screen is allowed for changing scenes, as long as it has no address
      // to open.
      if (c.value("type", "") == "RuvoLoadLevel") {
        EXPECT_EQ(c.value("fields", nlohmann::json::object()).value("urlName", ""), "") << o.value("name", "");
      }
    }
    for (const auto& ch : o.value("children", nlohmann::json::array())) walk(ch, pause);
  };
  for (const auto& o : scene.at("objects")) walk(o, false);
}

// --- RuvoAnimateColors -------------------------------------------------------------------------------

const Colour kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

struct ColourCase {
  std::string name;
  bool looping;
  float changeTime;
  bool paused;
  int startIndex;
  float changeSpeed;
  int frames;
  int expectIndex;
  Colour expectColour;
  float tolerance;
};

class AnimateColors : public testing::TestWithParam<ColourCase> {};

TEST_P(AnimateColors, CyclesAsConfigured) {
  const ColourCase& c = GetParam();
  auto app = makeApp();
  Object& o = app->createObject("Label");
  auto& image = o.addComponent<Image>();
  auto& sprite = o.addComponent<SpriteRenderer>();
  // Grey is none of the target colours, so a component that did nothing would fail. The colour is
  // first set to entry 0 whatever colorIndex says, which is why ChangeTimeZeroBlendsOnce starts at
  // red although its index is 1.
  image.colour = {0.5f, 0.5f, 0.5f, 1};
  auto& anim = o.addComponent<RuvoAnimateColors>();
  anim.colorList = {kRed, kGreen, kBlue};
  anim.isLooping = c.looping;
  anim.changeTime = c.changeTime;
  anim.isPaused = c.paused;
  anim.colorIndex = c.startIndex;
  anim.changeSpeed = c.changeSpeed;
  // After 40 frames the looping case has moved on frames 1, 18 and 35, so its index went 0, 1, 2,
  // 0. Without looping, the moves due on 35, 52 and 69 leave it on 2.
  app->runFrames(c.frames);
  EXPECT_EQ(anim.colorIndex, c.expectIndex);
  for (const Colour& got : {image.colour, sprite.colour})
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.expectColour[k], c.tolerance) << k;
}

// With changeTime 0.51 at 30 fps the target moves on frames 1, 18, 35, 52 …; a change speed of 100
// snaps the colour onto the target every frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimateColors,
    testing::Values(ColourCase{"LoopsBackToTheFirst", true, 0.51f, false, 0, 100, 40, 0, kRed, 1e-6f},
                    ColourCase{"NoLoopStaysOnTheLast", false, 0.51f, false, 0, 100, 80, 2, kBlue, 1e-6f},
                    // 1 − (29/30)^30 of the way from red to green after one second.
                    ColourCase{"ChangeTimeZeroBlendsOnce", true, 0, false, 1, 1, 30, 1,
                               Colour{0.3616f, 0.6384f, 0, 1}, 2e-3f},
                    ColourCase{"PausedSetsTheFirstColour", true, 0.51f, true, 1, 100, 40, 1, kRed, 0}),
    [](const testing::TestParamInfo<ColourCase>& i) { return i.param.name; });

TEST(AnimateColors, AnEmptyListOrAWildIndexDoesNoHarm) {
  auto app = makeApp();
  Object& o = app->createObject("Label");
  auto& image = o.addComponent<Image>();
  auto& anim = o.addComponent<RuvoAnimateColors>();
  app->runFrames(3);
  EXPECT_EQ(image.colour, (Colour{1, 1, 1, 1}));
  anim.colorList = {kRed, kGreen};
  anim.changeTime = 0;
  // Index 7 lies outside the two entries and must not be used to read the list as it is. The
  // colour ends on entry 1, green, and the speed of 100 gets it there at once.
  anim.colorIndex = 7;
  anim.changeSpeed = 100;
  app->runFrames(2);
  EXPECT_EQ(image.colour, kGreen);
}

// --- focus on open, canvas opener --------------------------------------------------------------------

TEST(RuvoSelectButton, GivesItsControlTheFocusEachTimeItsScreenOpens) {
  auto app = makeApp();
  Object& screen = app->createObject("Screen");
  Object& first = app->createObject("First", &screen);
  first.addComponent<Button>();
  Object& other = app->createObject("Other");
  other.addComponent<Button>();
  // The screen is hidden before the component is added, so the activation below counts as its
  // first opening. Moving the focus to the other button later shows that the second opening takes
  // it back.
  screen.setActive(false);
  screen.addComponent<presentation::RuvoSelectButton>().selectedButton = first.ref();
  screen.setActive(true);
  EXPECT_EQ(ui(*app).focus(), &first);
  ui(*app).setFocus(&other);
  screen.setActive(false);
  screen.setActive(true);
  EXPECT_EQ(ui(*app).focus(), &first);
}

TEST(All_Button_Click, SettingShowsTheFirstCanvas) {
  auto app = makeApp();
  Object& panel = app->createObject("Panel");
  panel.setActive(false);
  auto& opener = app->createObject("Open").addComponent<presentation::All_Button_Click>();
  opener.Setting();  // no entries: nothing
  opener.AllCanvse = {panel.ref()};
  opener.Setting();
  EXPECT_TRUE(panel.shown());
}

}  // namespace
}  // namespace sk::test

namespace sk::test {
namespace {

// The first music player plays on through every later scene; the copies the scenes hold go.
TEST(GlobalMusic, OnePlayerPlaysOnAcrossSceneLoads) {
  auto app = sceneApp();
  EXPECT_TRUE(app->loadScene("Splash"));
  // After 3.2 s the splash has handed over to the menu, which holds a music player too. Finding a
  // single one means that the duplicate is already gone.
  app->runFrames(frames(3.2));
  ASSERT_EQ(app->sceneName(), "StartMenu");
  const std::vector<Object*> players = app->findAllWithTag("Music");
  ASSERT_EQ(players.size(), 1u);
  ObjectRef first = players[0]->ref();
  AudioSource* src = first->getComponent<AudioSource>();
  ASSERT_NE(src, nullptr);
  EXPECT_TRUE(src->isPlaying());
  // StartMenu comes twice in a row, because reloading the current scene must spare the player just
  // as a change of scene does.
  for (const char* scene : {"RuvoGame", "StartMenu", "StartMenu"}) {
    EXPECT_TRUE(app->loadScene(scene));
    app->runFrames(2);
    ASSERT_EQ(app->sceneName(), scene);
    EXPECT_EQ(app->findAllWithTag("Music").size(), 1u) << scene;
    EXPECT_EQ(app->findWithTag("Music"), first.get()) << scene;
  }
  EXPECT_EQ(src->playCount(), 1u);  // never restarted
  EXPECT_TRUE(src->ignoreListenerVolume);
}

}  // namespace
}  // namespace sk::test
