/*
 * Turns the stored music and sound settings into actual volumes, and plays music and effects. Each
 * kind has an on/off volume and a slider level in the shared AudioLevels; applyAudioLevels
 * multiplies them and sends music to the tagged source and effects to the listener volume. The
 * controls change AudioLevels first, then apply it, then store it, and their images follow the
 * shared state every frame. RuvoGlobalMusic carries the music across scenes, and RuvoPlaySound
 * plays single effects.
 */
#include "presentation/audio_control.h"

#include "platform/core/app.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "run/keys.h"

namespace sk::presentation {

namespace p = sk::platform;
namespace keys = sk::run::keys;

namespace {

float clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }  // NaN fails v > 0

}  // namespace

AudioLevels& audioLevels(p::App& app) { return app.shared<AudioLevels>(); }

p::AudioSource* musicSource(p::App& app) {
  p::Object* music = app.findWithTag(kMusicTag);
  return music ? music->getComponent<p::AudioSource>() : nullptr;
}

void applyAudioLevels(p::App& app) {
  const AudioLevels& l = audioLevels(app);
  if (p::Object* music = app.findWithTag(kMusicTag))
    if (auto* src = music->getComponent<p::AudioSource>()) {
      const auto* player = music->getComponent<RuvoGlobalMusic>();
      // Three factors multiply: a track volume of 0.8 with music on (1) and the slider at 0.5
      // plays at 0.4. Any factor of 0 silences the music without losing the others.
      src->volume = (player ? player->volume : 1.0f) * l.currentMusicVolume * l.musicLevel;
    }
  // Effects are scaled through the listener, so this value reaches every source that does not
  // ignore the listener volume.
  p::setListenerVolume(app, l.currentSoundVolume * l.effectsLevel);
}

void readAudioSliders(p::App& app) {
  AudioLevels& l = audioLevels(app);
  // The current level is the fallback, so a missing key changes nothing; a stored 1.7 becomes 1.
  l.musicLevel = clamp01(keys::get(app.store(), keys::SettingsMusicLevel, l.musicLevel));
  l.effectsLevel = clamp01(keys::get(app.store(), keys::SettingsEffectsLevel, l.effectsLevel));
  applyAudioLevels(app);
}

// --- RuvoAudioControl --------------------------------------------------------------------------------

void RuvoAudioControl::onCreate() {
  p::App& a = app();
  AudioLevels& l = audioLevels(a);
  // Without this the music would also be scaled by the listener volume, and switching sound off
  // would silence it.
  if (p::AudioSource* src = musicSource(a)) src->ignoreListenerVolume = true;
  // A missing key keeps the value the app run has so far.
  l.currentMusicVolume = keys::get(a.store(), keys::MusicVolume, l.currentMusicVolume);
  l.currentSoundVolume = keys::get(a.store(), keys::SoundVolume, l.currentSoundVolume);
  // Must follow the two reads above, because it ends by applying the on/off volumes together with
  // the slider levels.
  readAudioSliders(a);
  p::Object* label = object().findChild("Text");
  p::Text* text = label ? label->getComponent<p::Text>() : nullptr;
  if (!text) return;
  // The label's existing text decides which switch it shows, so one component serves both buttons;
  // a label with neither word is left alone.
  if (text->text.find("MUSIC") != std::string::npos)
    text->text = l.currentMusicVolume > 0 ? "MUSIC:ON" : "MUSIC:OFF";
  else if (text->text.find("SOUND") != std::string::npos)
    text->text = l.currentSoundVolume > 0 ? "SOUND:ON" : "SOUND:OFF";
}

void RuvoAudioControl::onUpdate() {
  const AudioLevels& l = audioLevels(app());
  // Optional: a control without switch images (a settings screen) only applies the stored state.
  auto show = [](const p::ObjectRef& target, const std::vector<std::string>& sprites, bool on) {
    p::Object* o = target.get();
    p::Image* image = o ? o->getComponent<p::Image>() : nullptr;
    // Index 0 is the "on" sprite and 1 the "off" sprite; a shorter list leaves the image as it is.
    if (image && sprites.size() >= 2) image->sprite = sprites[on ? 0 : 1];
  };
  // The order in MusicSound is fixed: first the sound image, then the music image. Running every
  // frame keeps them right when another control changes the shared state.
  if (MusicSound.size() >= 1) show(MusicSound[0], Sound, l.currentSoundVolume > 0);
  if (MusicSound.size() >= 2) show(MusicSound[1], Music, l.currentMusicVolume > 0);
}

void RuvoAudioControl::setLabel(const char* text) {
  p::Object* label = object().findChild("Text");
  if (p::Text* t = label ? label->getComponent<p::Text>() : nullptr) t->text = text;
}

void RuvoAudioControl::ToggleMusic() {
  AudioLevels& l = audioLevels(app());
  // Only exactly 1 switches off: a stored 0.5 turns on.
  const bool off = l.currentMusicVolume == 1.0f;
  l.currentMusicVolume = off ? 0.0f : 1.0f;
  setLabel(off ? "MUSIC:OFF" : "MUSIC:ON");
  applyAudioLevels(app());
  // Only the on/off volume is stored; the slider level is separate, so switching music back on
  // returns to the same loudness.
  keys::set(app().store(), keys::MusicVolume, l.currentMusicVolume);
}

void RuvoAudioControl::ToggleSound() {
  AudioLevels& l = audioLevels(app());
  // The same rule as for music: 0.5 goes to 1 on the first press and to 0 on the second.
  const bool off = l.currentSoundVolume == 1.0f;
  l.currentSoundVolume = off ? 0.0f : 1.0f;
  setLabel(off ? "SOUND:OFF" : "SOUND:ON");
  applyAudioLevels(app());
  keys::set(app().store(), keys::SoundVolume, l.currentSoundVolume);
}

void RuvoAudioControl::reflect(p::Reflect<RuvoAudioControl>& r) {
  r.field("MusicSound", &RuvoAudioControl::MusicSound)
      .field("Sound", &RuvoAudioControl::Sound)
      .field("Music", &RuvoAudioControl::Music);
  r.action("ToggleMusic", &RuvoAudioControl::ToggleMusic).action("ToggleSound", &RuvoAudioControl::ToggleSound);
}

// --- RuvoGlobalMusic ---------------------------------------------------------------------------------

void RuvoGlobalMusic::onCreate() {
  const std::vector<p::Object*> players = app().findAllWithTag(musicTag);
  if (players.size() < 2) return;
  for (p::Object* o : players) {
    auto* music = o->getComponent<RuvoGlobalMusic>();
    // The one that came first plays on; a copy placed in the new scene goes.
    if (music && music->instanceTime <= 0) {
      // Destroys this component's own object, not the one found in the loop, and returns at once
      // so that it happens a single time.
      object().destroy();
      return;
    }
  }
}

// Surviving scene loads is what lets a second music object appear beside this one, the case
// onCreate checks for.
void RuvoGlobalMusic::onStart() { object().dontDestroyOnLoad(); }

void RuvoGlobalMusic::reflect(p::Reflect<RuvoGlobalMusic>& r) {
  r.field("musicTag", &RuvoGlobalMusic::musicTag)
      .field("instanceTime", &RuvoGlobalMusic::instanceTime)
      .field("volume", &RuvoGlobalMusic::volume);
}

// --- RuvoPlaySound -----------------------------------------------------------------------------------

void RuvoPlaySound::onStart() {
  if (playOnStart) PlayCurrentSound();
  if (!playOnClick) return;
  if (auto* button = object().getComponent<p::Button>()) {
    // The handler is stored with the button, so it holds a Ref and tests it at each click instead
    // of relying on a raw `this`.
    p::Ref<RuvoPlaySound> self(this);
    button->addHandler([self] {
      if (RuvoPlaySound* s = self.get()) s->PlayCurrentSound();
    });
  }
}

void RuvoPlaySound::PlayCurrentSound() { PlaySound(sound); }

void RuvoPlaySound::PlaySound(std::string clip) {
  p::AudioSource* src = nullptr;
  // The shared source is used only when both a tag and a clip are given. If the tag then finds no
  // object or no source, nothing plays; there is no fallback to the object's own source.
  if (!soundSourceTag.empty() && !clip.empty()) {
    p::Object* shared = app().findWithTag(soundSourceTag);
    src = shared ? shared->getComponent<p::AudioSource>() : nullptr;
  } else {
    src = object().getComponent<p::AudioSource>();
  }
  if (!src) return;
  // Effects slow down with the game: a draw of 1.0 at time scale 0.5 plays at pitch 0.5. The
  // random number is drawn before the check below, so a skipped play still advances the generator.
  const float pitch = app().random().range(pitchRange.x, pitchRange.y) * app().timeScale();
  // While game time stands still the effect would play at pitch 0, a voice that never ends: skip it,
  // and leave the source's pitch as it was so that later plays on it are not stuck either.
  if (!(pitch > 0)) return;
  src->pitch = pitch;
  src->playOneShot(clip);
}

void RuvoPlaySound::reflect(p::Reflect<RuvoPlaySound>& r) {
  r.field("sound", &RuvoPlaySound::sound)
      .field("soundSourceTag", &RuvoPlaySound::soundSourceTag)
      .field("playOnStart", &RuvoPlaySound::playOnStart)
      .field("playOnClick", &RuvoPlaySound::playOnClick)
      .field("pitchRange", &RuvoPlaySound::pitchRange);
  r.action("PlayCurrentSound", &RuvoPlaySound::PlayCurrentSound).action("PlaySound", &RuvoPlaySound::PlaySound);
}

}  // namespace sk::presentation
