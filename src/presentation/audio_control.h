// Sound for the whole app: one music player that lives across scene loads (RuvoGlobalMusic), the
// player's music and effects switches with their stored state (RuvoAudioControl), and one-shot effects
// with a slightly random pitch (RuvoPlaySound).
//
// Music and effects are kept apart by the music source ignoring the listener volume: the effects
// switch sets the listener volume, the music switch only the music source's own volume. The settings
// screen's two sliders scale each of them on top of its switch; the switches keep their own stored
// keys and only ever store 0 or 1.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::platform {
class App;
class AudioSource;
}  // namespace sk::platform

namespace sk::presentation {

// One value each for the app run (1 when the app starts).
struct AudioLevels {
  float currentSoundVolume = 1;  // the effects switch: listener volume
  float currentMusicVolume = 1;  // the music switch: the music source's volume
  float musicLevel = 1;          // the settings screen's sliders, 0 … 1
  float effectsLevel = 1;
};

inline constexpr const char* kMusicTag = "Music";

AudioLevels& audioLevels(platform::App& app);
// The audio source of the first shown object tagged "Music"; nullptr when there is none.
platform::AudioSource* musicSource(platform::App& app);
// Sets the listener volume and the music source's volume from the switches and the sliders.
void applyAudioLevels(platform::App& app);
// Reads the slider levels from the store and applies them (the switches are read by RuvoAudioControl).
void readAudioSliders(platform::App& app);

class RuvoAudioControl : public platform::Component {
 public:
  std::vector<platform::ObjectRef> MusicSound;  // [0] the sound switch's image, [1] the music switch's
  std::vector<std::string> Sound;               // sprites: [0] sound on, [1] sound off
  std::vector<std::string> Music;               // sprites: [0] music on, [1] music off

  void onCreate() override;
  void onUpdate() override;
  void ToggleMusic();
  void ToggleSound();

  static void reflect(platform::Reflect<RuvoAudioControl>& r);

 private:
  void setLabel(const char* text);
};

class RuvoGlobalMusic : public platform::Component {
 public:
  std::string musicTag = kMusicTag;
  float instanceTime = 0;
  float volume = 1;  // the music's level in the mix; the switch and the slider scale it

  void onCreate() override;
  void onStart() override;

  static void reflect(platform::Reflect<RuvoGlobalMusic>& r);
};

class RuvoPlaySound : public platform::Component {
 public:
  std::string sound;  // clip
  std::string soundSourceTag = "Sound";
  bool playOnStart = true;
  bool playOnClick = false;
  platform::Vec2 pitchRange{0.9f, 1.1f};  // (min, max)

  void onStart() override;
  void PlayCurrentSound();
  void PlaySound(std::string clip);

  static void reflect(platform::Reflect<RuvoPlaySound>& r);
};

}  // namespace sk::presentation
