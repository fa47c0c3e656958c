// The settings screen: key rebinding, sliders, display and consent switches, erasing progress.
#include <gtest/gtest.h>

#include "common/fixtures.h"
#include "platform/presentation/presentation.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "presentation/audio_control.h"
#include "presentation/key_bindings.h"
#include "presentation/settings.h"
#include "garage/character_scroller.h"

namespace sk::test {
namespace {

using presentation::Control;
using presentation::KeyBindings;
namespace kc = presentation::keycode;

// --- the bindings model ------------------------------------------------------------------------------

struct RebindCase {
  std::string name;
  Control control;
  int key;
  bool ok;
  std::string message;
  // The complete bindings after the attempt, in the order steer left, steer right, pause, confirm.
  // An empty initialiser stands for the defaults, so a refused key has to leave all four
  // untouched.
  KeyBindings after;
};

class Rebinding : public testing::TestWithParam<RebindCase> {};

TEST_P(Rebinding, TakesAFreeKeyAndRefusesATakenOne) {
  const RebindCase& c = GetParam();
  KeyBindings b;
  const auto r = presentation::rebind(b, c.control, c.key);
  EXPECT_EQ(r.ok, c.ok);
  EXPECT_EQ(r.message, c.message);
  EXPECT_EQ(b, c.after);
}

// ItsOwnKey succeeds because the control that holds Escape is the very one asking for it, and the
// bindings end up equal to the defaults. A key held by another control is refused with the name of
// its holder.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rebinding,
    testing::Values(
        RebindCase{"NewKey", Control::SteerLeft, kc::kQ, true, "STEER LEFT is now Q",
                   KeyBindings{{kc::kQ, kc::kRight, kc::kEscape, kc::kEnter}}},
        RebindCase{"TakenKey", Control::SteerLeft, kc::kRight, false, "RIGHT is already used for STEER RIGHT", {}},
        RebindCase{"ItsOwnKey", Control::Pause, kc::kEscape, true, "PAUSE is now ESC", {}},
        RebindCase{"KeptForFullscreen", Control::Confirm, kc::kF11, false, "F11 is kept for fullscreen", {}},
        RebindCase{"NoSuchKey", Control::Confirm, -1, false, "That key cannot be used", {}}),
    [](const testing::TestParamInfo<RebindCase>& i) { return i.param.name; });

TEST(KeyBindings, SurviveARelaunchAndABrokenSaveGivesTheDefaults) {
  TempDir dir;
  AppConfig config;
  config.storePath = dir.file("settings.db");
  {
    auto app = makeApp(config);
    KeyBindings b;
    ASSERT_TRUE(presentation::rebind(b, Control::Confirm, kc::kSpace).ok);
    presentation::saveBindings(app->store(), b);
    app->frame();
  }
  auto app = makeApp(config);
  EXPECT_EQ(presentation::loadBindings(app->store()).key(Control::Confirm), kc::kSpace);
  EXPECT_EQ(app->store().getInt("KeyConfirm", 0), kc::kSpace);
  // Writing to the store directly creates a clash that rebind() would refuse. Loading then drops
  // the whole set and not just the clashing key, so the stored Space for Confirm is lost as well.
  app->store().setInt("KeySteerLeft", kc::kRight);  // two controls on one key
  EXPECT_EQ(presentation::loadBindings(app->store()), KeyBindings{});
}

// --- the screen --------------------------------------------------------------------------------------

struct SettingsRig {
  std::unique_ptr<App> app = makeApp();
  ScriptedAnalytics* analytics = nullptr;

  // The templates have to be loaded before the settings screen can open, since the screen is a
  // copy of one of them. The analytics double is put in place before the menu loads, and the raw
  // pointer to it is kept because the app takes ownership.
  SettingsRig() {
    EXPECT_EQ(app->loadTemplateFolder(std::string(SK_ASSET_DIR) + "/templates"), std::vector<std::string>{});
    auto a = std::make_unique<ScriptedAnalytics>();
    analytics = a.get();
    app->setAnalytics(std::move(a));
    EXPECT_TRUE(app->loadScene("StartMenu"));
    app->frame();
    closeDailyCalendar(*app);
  }
  presentation::RuvoSettings* screen() const { return app->findComponent<presentation::RuvoSettings>(); }
  // The helper returns void because a gtest ASSERT needs that. A failed ASSERT leaves this
  // function only, and the calling test goes on.
  void open() const {
    ASSERT_TRUE(clickButton(*app, "Canvas/MenuButtons/Settings"));
    app->frame();
    ASSERT_NE(screen(), nullptr);
  }
  // Paths start below the root of the settings screen, so this works only while the screen is
  // open. Hidden parts are found too, which lets a test ask whether they are shown.
  Object& part(const std::string& path) const {
    Object* o = app->findObject("SettingsScreen(Clone)/" + path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  std::string caption(const std::string& path) const { return part(path).getComponent<Text>()->text; }
  // The key is held for one frame and released for another, so the app sees a full press and the
  // next call begins with the key up. It feeds the raw key alone, not the named button that
  // press() uses.
  void pressKey(int code) const {
    app->input().setKey(static_cast<platform::Key>(code), true);
    app->frame();
    app->input().setKey(static_cast<platform::Key>(code), false);
    app->frame();
  }
  void press(const std::string& button) const {
    app->input().setButton(button, true);
    app->frame();
    app->input().setButton(button, false);
    app->frame();
  }
  // An arrow key as the desktop feeds it: the UI's direction and, for left and right, the steering axis.
  void arrow(const std::string& direction) const {
    const float axis = direction == "Left" ? -1.0f : direction == "Right" ? 1.0f : 0.0f;
    // The axis is set before the button so that both arrive in the same frame. It then goes back
    // to 0 with a frame of its own, otherwise the next arrow would start with the steering still
    // held.
    app->input().setAxisRaw("Horizontal", axis);
    press(direction);
    app->input().setAxisRaw("Horizontal", 0);
    app->frame();
  }
  std::string focus() const {
    Object* f = ui(*app).focus();
    // The placeholder keeps a missing focus from being dereferenced and makes a failed comparison
    // readable.
    return f ? f->path() : "(none)";
  }
};

TEST(SettingsScreen, OpensOnceOverTheMenuAndTheBackKeyClosesIt) {
  SettingsRig rig;
  rig.open();
  rig.open();
  EXPECT_EQ(rig.app->findComponents<presentation::RuvoSettings>().size(), 1u);
  EXPECT_EQ(ui(*rig.app).topScreen(), rig.app->findObject("SettingsScreen(Clone)")->getComponent<UiScreen>());
  rig.press("Cancel");
  EXPECT_EQ(rig.screen(), nullptr);
  // The back key went to the settings screen only: the menu did not ask to quit.
  EXPECT_FALSE(rig.app->findObject("quitCanvas")->shown());
}

TEST(SettingsScreen, RebindsAKeyRefusesATakenOneAndResets) {
  SettingsRig rig;
  rig.open();
  rig.screen()->Rebind(static_cast<int>(Control::SteerLeft));
  EXPECT_EQ(rig.caption("Panel/Controls/SteerLeft/Caption"), "STEER LEFT: PRESS A KEY");
  // Back is locked while a key is awaited, so the screen cannot be left through it halfway through
  // a rebind.
  EXPECT_FALSE(rig.part("Panel/Back").getComponent<Button>()->interactable);
  rig.pressKey(kc::kQ);
  EXPECT_EQ(rig.app->store().getInt("KeySteerLeft", 0), kc::kQ);
  EXPECT_EQ(rig.caption("Panel/Controls/SteerLeft/Caption"), "STEER LEFT: Q");
  EXPECT_EQ(rig.caption("Panel/Message"), "STEER LEFT is now Q");

  rig.screen()->Rebind(static_cast<int>(Control::Pause));
  rig.pressKey(kc::kQ);
  // The fallback is 0, so reading Escape shows that the key for Pause is really in the store and
  // did not take the refused Q.
  EXPECT_EQ(rig.app->store().getInt("KeyPause", 0), kc::kEscape);  // unchanged
  EXPECT_EQ(rig.caption("Panel/Message"), "Q is already used for STEER LEFT");

  // Escape while a key is awaited is that key, not a way out of the screen.
  rig.screen()->Rebind(static_cast<int>(Control::Confirm));
  rig.app->input().setKey(platform::Key::Escape, true);
  // Both the raw key and the Cancel button are pressed, as for a real Escape. The rebind must take
  // the key and keep Cancel from closing the screen, in this frame and in the one after the
  // release.
  rig.app->input().setButton("Cancel", true);
  rig.app->frame();
  rig.app->input().setKey(platform::Key::Escape, false);
  rig.app->input().setButton("Cancel", false);
  rig.app->frame();
  ASSERT_NE(rig.screen(), nullptr);
  EXPECT_EQ(rig.caption("Panel/Message"), "ESC is already used for PAUSE");

  clickButton(*rig.app, "SettingsScreen(Clone)/Panel/Controls/ResetKeys");
  EXPECT_EQ(presentation::loadBindings(rig.app->store()), KeyBindings{});
  EXPECT_EQ(rig.caption("Panel/Controls/SteerLeft/Caption"), "STEER LEFT: LEFT");
}

TEST(SettingsScreen, SlidersDisplayAndConsentAreStoredAtOnce) {
  SettingsRig rig;
  rig.open();
  rig.part("Panel/MusicSlider").getComponent<Slider>()->setValue(0.25f);
  rig.part("Panel/EffectsSlider").getComponent<Slider>()->setValue(0.5f);
  EXPECT_FLOAT_EQ(rig.app->store().getFloat("SettingsMusicLevel", -1), 0.25f);
  // The slider scales the music's own level in the mix.
  const float mix = rig.app->findWithTag("Music")->getComponent<presentation::RuvoGlobalMusic>()->volume;
  // If the mix were 1, the next check could not tell a slider that scales it from one that
  // replaces it.
  EXPECT_LT(mix, 1.0f);
  EXPECT_FLOAT_EQ(presentation::musicSource(*rig.app)->audibleVolume(), mix * 0.25f);
  // The effects slider works through the listener volume. The music ignores that volume, so its
  // level above contains no factor of 0.5.
  EXPECT_FLOAT_EQ(listenerVolume(*rig.app), 0.5f);
  clickButton(*rig.app, "SettingsScreen(Clone)/Panel/MusicSwitch");
  EXPECT_FLOAT_EQ(presentation::musicSource(*rig.app)->audibleVolume(), 0);
  EXPECT_EQ(rig.caption("Panel/MusicSwitch/Text"), "MUSIC:OFF");

  EXPECT_EQ(rig.caption("Panel/Display/Fullscreen/Caption"), "WINDOWED");
  clickButton(*rig.app, "SettingsScreen(Clone)/Panel/Display/Fullscreen");
  clickButton(*rig.app, "SettingsScreen(Clone)/Panel/Display/Vsync");
  EXPECT_EQ(rig.app->store().getInt("SettingsFullscreen", -1), 1);
  EXPECT_EQ(rig.app->store().getInt("SettingsVsync", -1), 0);
  EXPECT_EQ(rig.caption("Panel/Display/Vsync/Caption"), "VSYNC: OFF");

  EXPECT_FALSE(rig.analytics->consent());
  clickButton(*rig.app, "SettingsScreen(Clone)/Panel/Analytics");
  EXPECT_TRUE(rig.analytics->consent());
  EXPECT_EQ(rig.caption("Panel/Analytics/Caption"), "ANALYTICS: ON");
  clickButton(*rig.app, "SettingsScreen(Clone)/Panel/Analytics");
  EXPECT_FALSE(rig.analytics->consent());
  // Withdrawing consent stores a 0, an explicit no. A missing key would give the fallback of -1.
  EXPECT_EQ(rig.app->store().getInt("AnalyticsConsent", -1), 0);

  // Reopened, the screen shows what was stored.
  clickButton(*rig.app, "SettingsScreen(Clone)/Panel/Back");
  // Lets the old screen go first, so that open() creates a new one that has to take its values
  // from the store.
  rig.app->frame();
  rig.open();
  EXPECT_FLOAT_EQ(rig.part("Panel/MusicSlider").getComponent<Slider>()->value(), 0.25f);
  EXPECT_EQ(rig.caption("Panel/Display/Fullscreen/Caption"), "FULLSCREEN");
}

TEST(SettingsScreen, OnAPhoneTheDesktopRowsAreHidden) {
  SettingsRig rig;
  rig.app->input().setMobile(true);
  rig.open();
  // The rows are hidden, not removed: part() still finds them and would report a failure if they
  // were gone.
  EXPECT_FALSE(rig.part("Panel/Display").shown());
  EXPECT_FALSE(rig.part("Panel/Controls").shown());
  EXPECT_TRUE(rig.part("Panel/MusicSlider").shown());
}

TEST(SettingsScreen, ErasingProgressAsksFirstAndKeepsTheSettings) {
  SettingsRig rig;
  Store& s = rig.app->store();
  // The first two keys are progress and must go; the other three are settings and must stay. Each
  // setting gets a value unlike the fallback used below, so losing one would be noticed.
  s.setInt("Money", 500);
  s.setInt("RuvoGameHighScore", 42);
  s.setFloat("MusicVolume", 0);
  s.setInt("KeySteerLeft", kc::kQ);
  s.setInt("AnalyticsConsent", 1);
  rig.open();
  clickButton(*rig.app, "SettingsScreen(Clone)/Panel/ResetProgress");
  rig.app->frame();
  EXPECT_TRUE(rig.part("ResetConfirm").shown());
  // Cancel closes the question but not the screen beneath it, which the next click on
  // ResetProgress relies on.
  rig.press("Cancel");  // the back key says no
  EXPECT_FALSE(rig.part("ResetConfirm").shown());
  EXPECT_EQ(s.getInt("Money", 0), 500);

  clickButton(*rig.app, "SettingsScreen(Clone)/Panel/ResetProgress");
  clickButton(*rig.app, "SettingsScreen(Clone)/ResetConfirm/Box/Yes");
  rig.app->frame();
  // Asks for the key itself, because a value reset to 0 would look the same through getInt but
  // would still be stored.
  EXPECT_FALSE(s.hasKey("Money"));
  EXPECT_FALSE(s.hasKey("RuvoGameHighScore"));
  EXPECT_FLOAT_EQ(s.getFloat("MusicVolume", 1), 0);
  EXPECT_EQ(s.getInt("KeySteerLeft", 0), kc::kQ);
  EXPECT_EQ(s.getInt("AnalyticsConsent", 0), 1);
  EXPECT_EQ(rig.app->sceneName(), "StartMenu");
  // Erasing loads the menu again, and the settings screen goes with the old scene.
  EXPECT_EQ(rig.screen(), nullptr);
}

// --- the menu ----------------------------------------------------------------------------------------

TEST(MainMenu, TheBackKeyAsksOnceAndQuitLeaves) {
  SettingsRig rig;
  rig.press("Cancel");
  ASSERT_TRUE(rig.app->findObject("quitCanvas")->shown());
  EXPECT_FALSE(rig.app->quitRequested());
  rig.press("Cancel");  // asked again: the back key means stay
  EXPECT_FALSE(rig.app->findObject("quitCanvas")->shown());
  EXPECT_FALSE(rig.app->quitRequested());
  // The question was dismissed by the second press, so a third one has to bring it back before Yes
  // can be clicked.
  rig.press("Cancel");
  clickButton(*rig.app, "quitCanvas/Box/Yes");
  EXPECT_TRUE(rig.app->quitRequested());
  const std::string version = rig.app->findObject("Canvas/Version")->getComponent<Text>()->text;
  EXPECT_EQ(version, std::string("Skerryrun ") + SK_VERSION);
}

// The keyboard alone: up from PLAY reaches the button row, the arrows walk it without turning the
// carousel, Enter opens the settings, the back key closes them and gives the focus back to SETTINGS,
// and down leads out of the row, where the arrows turn the carousel again.
TEST(MainMenu, TheArrowsWalkTheButtonRowWithoutTurningTheCarousel) {
  SettingsRig rig;
  runSeconds(*rig.app, 1);
  const auto* carousel = rig.app->findComponent<garage::CharacterScroller>();
  ASSERT_NE(carousel, nullptr);
  // Kept as a pointer for comparing identity: the same object in the centre means that the
  // carousel has not turned.
  const Object* centred = carousel->currentCharacter.get();
  ASSERT_EQ(rig.focus(), "Canvas/Actions/Play");
  rig.arrow("Up");
  rig.arrow("Up");
  ASSERT_EQ(rig.focus(), "Canvas/MenuButtons/Settings");
  const std::vector<std::string> row{"Canvas/MenuButtons/Share", "Canvas/MenuButtons/Rate"};
  for (const std::string& next : row) {
    rig.arrow("Right");
    EXPECT_EQ(rig.focus(), next);
  }
  rig.arrow("Left");
  rig.arrow("Left");
  EXPECT_EQ(rig.focus(), "Canvas/MenuButtons/Settings");
  // The carousel gets a second to move before it is checked, since a turn set off by the arrows
  // might not show at once.
  runSeconds(*rig.app, 1);
  EXPECT_EQ(carousel->currentCharacter.get(), centred);

  rig.press("Submit");
  ASSERT_NE(rig.screen(), nullptr);
  // A result of 0 from rfind with start 0 means that the path begins with this prefix. The focus
  // has to be somewhere inside the screen, whichever control that is.
  EXPECT_EQ(rig.focus().rfind("SettingsScreen(Clone)/", 0), 0u) << rig.focus();
  rig.press("Cancel");
  EXPECT_EQ(rig.screen(), nullptr);
  EXPECT_EQ(rig.focus(), "Canvas/MenuButtons/Settings");

  rig.arrow("Down");
  rig.arrow("Down");
  EXPECT_EQ(rig.focus().rfind("Canvas/MenuButtons/", 0), std::string::npos) << rig.focus();
  // The same arrow that walked the row now turns the carousel, because the focus has left the row.
  // The action on offer changes from Play to Buy with the new vehicle.
  rig.arrow("Right");
  runSeconds(*rig.app, 1);
  EXPECT_NE(carousel->currentCharacter.get(), centred);
  EXPECT_EQ(rig.focus(), "Canvas/Actions/Buy");  // the next vehicle is for sale
}

}  // namespace
}  // namespace sk::test
