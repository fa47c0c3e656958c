// The music and effects switches, the sliders on top of them, and one-shot effects.
#include <gtest/gtest.h>

#include <optional>

#include "common/fixtures.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "presentation/audio_control.h"
#include "run/keys.h"

namespace sk::test {
namespace {

using presentation::RuvoAudioControl;
using presentation::RuvoPlaySound;
namespace keys = run::keys;

// A music player, a shared effects source and (on demand) a switch control with its label.
struct AudioRig {
  std::unique_ptr<App> app;
  AudioSource* music = nullptr;
  AudioSource* effects = nullptr;

  // The two sources differ by tag: the effects player looks up the shared source through its tag,
  // so a test that sets no tag of its own ends up on the "Sound" object.
  explicit AudioRig(AppConfig config = {}) : app(makeApp(std::move(config))) {
    Object& m = app->createObject("Music");
    m.setTag("Music");
    music = &m.addComponent<AudioSource>();
    music->clip = "music";
    music->loop = true;
    Object& s = app->createObject("Sfx");
    s.setTag("Sound");
    effects = &s.addComponent<AudioSource>();
    effects->playOnAwake = false;
  }

  // The label child is created before the component is added, because the control rewrites its
  // label while it is being created. A Text added afterwards would keep its first wording until
  // the next toggle. An empty label leaves the child out altogether.
  RuvoAudioControl& control(const std::string& label = "") {
    Object& o = app->createObject("Switch");
    if (!label.empty()) {
      Object& t = app->createObject("Text", &o);
      t.addComponent<Text>().text = label;
    }
    return o.addComponent<RuvoAudioControl>();
  }
  // Valid only after control() was called with a non-empty label; otherwise there is no
  // Switch/Text object to read from.
  std::string label() const { return app->findObject("Switch/Text")->getComponent<Text>()->text; }
};

struct SwitchCase {
  std::string name;
  // An empty optional leaves the key unwritten, so the control falls back to its default of 1.
  // That is a different case from a stored 0.
  std::optional<float> storedMusic, storedSound;
  float musicHeard, effectsHeard;
};

class SwitchOnLoad : public testing::TestWithParam<SwitchCase> {};

// The stored switches apply when the control is created: effects follow the listener volume, the
// music source ignores it.
TEST_P(SwitchOnLoad, AppliesTheStoredSwitches) {
  const SwitchCase& c = GetParam();
  AudioRig rig;
  // The values have to be in the store before control() runs: the expectations below follow
  // without a frame in between, so nothing would pick up a later write.
  if (c.storedMusic) keys::set(rig.app->store(), keys::MusicVolume, *c.storedMusic);
  if (c.storedSound) keys::set(rig.app->store(), keys::SoundVolume, *c.storedSound);
  rig.control();
  EXPECT_TRUE(rig.music->ignoreListenerVolume);
  EXPECT_FLOAT_EQ(rig.music->audibleVolume(), c.musicHeard);
  EXPECT_FLOAT_EQ(rig.effects->audibleVolume(), c.effectsHeard);
}

// In SoundOffKeepsMusic the listener volume becomes 0, which silences the effects, while the music
// ignores it and stays at 1. HalfIsKept shows that a stored 0.5 is used as a level and not rounded
// to on or off.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchOnLoad,
    testing::Values(SwitchCase{"EmptyStore", {}, {}, 1, 1}, SwitchCase{"MusicOff", 0.0f, 1.0f, 0, 1},
                    SwitchCase{"SoundOffKeepsMusic", 1.0f, 0.0f, 1, 0}, SwitchCase{"BothOff", 0.0f, 0.0f, 0, 0},
                    SwitchCase{"HalfIsKept", 0.5f, 0.5f, 0.5f, 0.5f}),
    [](const testing::TestParamInfo<SwitchCase>& i) { return i.param.name; });

TEST(RuvoAudioControl, TogglesPersistAcrossRunsAndRelabel) {
  TempDir dir;
  AppConfig config;
  config.storePath = dir.file("settings.db");
  {
    // The inner block destroys the first app before the second one opens the same file, so the
    // second can know the switch states only from what was stored.
    AudioRig rig(config);
    RuvoAudioControl& c = rig.control("MUSIC:ON");
    c.ToggleMusic();
    EXPECT_EQ(rig.label(), "MUSIC:OFF");
    EXPECT_FLOAT_EQ(rig.music->audibleVolume(), 0);
    c.ToggleSound();
    c.ToggleSound();  // on again
    rig.app->frame();
  }
  AudioRig again(config);
  // The text starts as neither ON nor OFF, so reading MUSIC:OFF proves that the new control wrote
  // it from the stored 0.
  again.control("MUSIC:?");
  EXPECT_EQ(again.label(), "MUSIC:OFF");
  EXPECT_FLOAT_EQ(again.music->audibleVolume(), 0);
  EXPECT_FLOAT_EQ(again.effects->audibleVolume(), 1);
  // The fallback of -1 is no valid level, so a missing key would show up as a failure here instead
  // of passing for off or on.
  EXPECT_FLOAT_EQ(again.app->store().getFloat("MusicVolume", -1), 0);
  EXPECT_FLOAT_EQ(again.app->store().getFloat("SoundVolume", -1), 1);
}

TEST(RuvoAudioControl, OnlyExactlyOneSwitchesOffAndOtherLabelsStay) {
  AudioRig rig;
  keys::set(rig.app->store(), keys::SoundVolume, 0.5f);
  RuvoAudioControl& c = rig.control("VOLUME");
  EXPECT_EQ(rig.label(), "VOLUME");
  // A toggle turns off only from exactly 1. From 0.5 it goes up to 1, not down to 0. It also
  // writes its own caption over the label that creation had left alone.
  c.ToggleSound();
  EXPECT_FLOAT_EQ(presentation::audioLevels(*rig.app).currentSoundVolume, 1);
  EXPECT_EQ(rig.label(), "SOUND:ON");
}

TEST(RuvoAudioControl, SwitchImagesFollowTheStateAndShortListsAreSkipped) {
  AudioRig rig;
  Object& soundImage = rig.app->createObject("SoundImage");
  Object& musicImage = rig.app->createObject("MusicImage");
  soundImage.addComponent<Image>();
  musicImage.addComponent<Image>();
  RuvoAudioControl& c = rig.control();
  // Entry 0 is the image for the sound and entry 1 the one for the music. In each sprite list the
  // on picture comes first, so switching the music off picks Music[1] while the sound stays on
  // Sound[0].
  c.MusicSound = {soundImage.ref(), musicImage.ref()};
  c.Sound = {"sound-on", "sound-off"};
  c.Music = {"music-on", "music-off"};
  rig.app->frame();
  c.ToggleMusic();
  rig.app->frame();
  EXPECT_EQ(soundImage.getComponent<Image>()->sprite, "sound-on");
  EXPECT_EQ(musicImage.getComponent<Image>()->sprite, "music-off");
  c.Music.clear();  // a broken scene: nothing happens, nothing crashes
  c.ToggleMusic();
  rig.app->frame();
  // The second toggle switched the music on again, but with an empty list there is no on sprite to
  // take, so the image keeps the last one it was given.
  EXPECT_EQ(musicImage.getComponent<Image>()->sprite, "music-off");
}

TEST(AudioSliders, ScaleWhatTheSourcesReportOnTopOfTheSwitches) {
  AudioRig rig;
  keys::set(rig.app->store(), keys::SettingsMusicLevel, 0.5f);
  keys::set(rig.app->store(), keys::SettingsEffectsLevel, 0.25f);
  RuvoAudioControl& c = rig.control();
  // Switch and slider multiply. With nothing stored the switches count as 1, which leaves 1 × 0.5
  // for the music and 1 × 0.25 for the effects.
  EXPECT_FLOAT_EQ(rig.music->audibleVolume(), 0.5f);
  EXPECT_FLOAT_EQ(rig.effects->audibleVolume(), 0.25f);
  rig.effects->playOneShot("click");
  EXPECT_FLOAT_EQ(takeOneShots(*rig.app).at(0).audibleVolume, 0.25f);
  c.ToggleMusic();
  EXPECT_FLOAT_EQ(rig.music->audibleVolume(), 0);
  c.ToggleMusic();
  EXPECT_FLOAT_EQ(rig.music->audibleVolume(), 0.5f);
  // The switches store only 0 or 1, whatever the sliders say.
  EXPECT_FLOAT_EQ(rig.app->store().getFloat("MusicVolume", -1), 1);
}

// --- RuvoPlaySound -----------------------------------------------------------------------------------

struct PitchCase {
  std::string name;
  float timeScale;
  bool plays;
  // The bounds are the time scale times 0.9 and 1.1, so a scale of 0.5 gives 0.45 to 0.55. A case
  // that plays nothing leaves them unused.
  float minPitch, maxPitch;
};

class PlaySoundPitch : public testing::TestWithParam<PitchCase> {};

// The pitch follows the time scale; at 0 the effect is skipped instead of playing a voice at pitch 0.
TEST_P(PlaySoundPitch, FollowsTheTimeScale) {
  const PitchCase& c = GetParam();
  AudioRig rig;
  rig.app->setTimeScale(c.timeScale);
  Object& o = rig.app->createObject("Beep");
  auto& ps = o.addComponent<RuvoPlaySound>();
  ps.sound = "click";
  ps.playOnStart = false;
  // The expected pitch is a range, so twenty plays give it twenty chances to fall outside.
  for (int i = 0; i < 20; ++i) ps.PlayCurrentSound();
  const auto shots = takeOneShots(*rig.app);
  if (!c.plays) {
    EXPECT_TRUE(shots.empty());
    // A skipped play must not leave its pitch of 0 behind on the shared source, where other
    // effects would inherit it.
    EXPECT_FLOAT_EQ(rig.effects->pitch, 1);
    return;
  }
  ASSERT_EQ(shots.size(), 20u);
  for (const OneShot& s : shots) {
    EXPECT_EQ(s.clip, "click");
    EXPECT_EQ(s.source.get(), &rig.effects->object());
    EXPECT_GE(s.pitch, c.minPitch);
    EXPECT_LE(s.pitch, c.maxPitch);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaySoundPitch,
                         testing::Values(PitchCase{"Normal", 1, true, 0.9f, 1.1f},
                                         PitchCase{"AfterDeath", 0.5f, true, 0.45f, 0.55f},
                                         PitchCase{"Paused", 0, false, 0, 0}),
                         [](const testing::TestParamInfo<PitchCase>& i) { return i.param.name; });

TEST(RuvoPlaySound, PicksItsSourceAndPlaysOnStartAndOnClick) {
  AudioRig rig;
  Object& own = rig.app->createObject("Own");
  own.addComponent<AudioSource>().playOnAwake = false;
  own.addComponent<Button>();
  auto& ps = own.addComponent<RuvoPlaySound>();
  ps.sound = "coin";
  ps.soundSourceTag = "";  // its own source
  ps.playOnClick = true;
  rig.app->frame();  // plays on start
  own.getComponent<Button>()->click();
  auto shots = takeOneShots(*rig.app);
  // One shot comes from the start in the first frame and one from the click. Both use the object's
  // own source although the shared one exists.
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].source.get(), &own);

  // No source of its own and no tag: nothing, quietly.
  Object& bare = rig.app->createObject("Bare");
  auto& silent = bare.addComponent<RuvoPlaySound>();
  silent.soundSourceTag = "";
  silent.sound = "coin";
  rig.app->frame();
  silent.PlaySound("crash");
  EXPECT_TRUE(takeOneShots(*rig.app).empty());
}

}  // namespace
}  // namespace sk::test
