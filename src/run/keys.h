// Every settings-store key of the game, with its kind and the value a read yields when it is missing.
// Readers and writers name keys only through this header.
//
// Marker keys use 10 for "set". Some keys are built at run time from scene and template names (see
// the functions at the end), so renaming a scene or a vehicle template moves its stored values.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/store/store.h"

namespace sk::run::keys {

enum class Kind { Int, Float, Text };

struct IntKey {
  std::string_view name;
  int def = 0;
};
struct FloatKey {
  std::string_view name;
  float def = 0;
};
struct TextKey {
  std::string_view name;
  std::string_view def;
};

inline constexpr int kMarkerSet = 10;

// --- fixed keys ---
inline constexpr IntKey FirstTimeOpenThisGame{"FirstTimeOpenThisGame", 0};
// Input mode: 0 on-screen joystick, 1 touch halves or keyboard axis, other values: no steering.
inline constexpr IntKey Joystick{"Joystick", 0};
inline constexpr IntKey check{"check", 0};  // the continue of this scene load has been used
inline constexpr IntKey MOLTA_CURRENT_CHARACTER{"MOLTA_CURRENT_CHARACTER", 0};
inline constexpr IntKey CoinSet{"CoinSet", 0};
// Coin balance. The shop reads it with its own current balance as the default.
inline constexpr IntKey Money{"Money", 0};
inline constexpr IntKey GameOverCheck{"GameOverCheck", 0};
inline constexpr IntKey Challenge{"Challenge", 0};
inline constexpr IntKey ChallengeComplete{"ChallengeComplete", 0};
inline constexpr IntKey Task1Combo{"Task1Combo", 0};
inline constexpr IntKey TotalCombo{"TotalCombo", 0};
inline constexpr IntKey DestroyCops{"DestroyCops", 0};
inline constexpr IntKey DestroyTotalCops{"DestroyTotalCops", 0};
inline constexpr IntKey Singlerun{"Singlerun", 0};
// The shop reads it with its current item index as the default.
inline constexpr IntKey CurrentCar{"CurrentCar", 0};
inline constexpr IntKey First{"First", 0};
// Both are read with the current class-wide volume (1.0 at app start) as the default.
inline constexpr FloatKey MusicVolume{"MusicVolume", 1.0f};
inline constexpr FloatKey SoundVolume{"SoundVolume", 1.0f};
inline constexpr IntKey MY_REWARD_KEY{"MY_REWARD_KEY", 0};
inline constexpr IntKey RestartLevel{"RestartLevel", 0};  // written only
inline constexpr IntKey Dest{"Dest", 0};                  // written only
inline constexpr IntKey fake{"fake", 0};                  // written only

struct KeyInfo {
  std::string_view name;
  Kind kind;
};

// --- keys of our own, beyond the game's: the desktop build and the settings screen (the switches above
// keep their keys) ---
inline constexpr IntKey ControlsHintShown{"ControlsHintShown", 0};  // 1: the first-run hint was dismissed
// Music and effects sliders, 0 … 1; they scale the two switches.
inline constexpr FloatKey SettingsMusicLevel{"SettingsMusicLevel", 1.0f};
inline constexpr FloatKey SettingsEffectsLevel{"SettingsEffectsLevel", 1.0f};
// Desktop window: 1 fullscreen, 0 windowed; vsync 1 on, 0 off.
inline constexpr IntKey SettingsFullscreen{"SettingsFullscreen", 0};
inline constexpr IntKey SettingsVsync{"SettingsVsync", 1};
// Accessibility: 1 the colour-blind-safe palette, 1 reduced motion; the UI text scale (1 or larger).
inline constexpr IntKey SettingsColourSafe{"SettingsColourSafe", 0};
inline constexpr IntKey SettingsReducedMotion{"SettingsReducedMotion", 0};
inline constexpr FloatKey SettingsTextScale{"SettingsTextScale", 1.0f};
// Keyboard bindings: the engine's key numbers (platform::Key); defaults are the arrows, Escape and Enter.
inline constexpr IntKey KeySteerLeft{"KeySteerLeft", 263};
inline constexpr IntKey KeySteerRight{"KeySteerRight", 262};
inline constexpr IntKey KeyPause{"KeyPause", 256};
inline constexpr IntKey KeyConfirm{"KeyConfirm", 257};
// Whether analytics may record game facts: missing until the player has answered, then 0 or 1.
inline constexpr IntKey AnalyticsConsent{"AnalyticsConsent", 0};

inline constexpr std::array kOwnKeys = {
    KeyInfo{SettingsMusicLevel.name, Kind::Float}, KeyInfo{SettingsEffectsLevel.name, Kind::Float},
    KeyInfo{SettingsFullscreen.name, Kind::Int},   KeyInfo{SettingsVsync.name, Kind::Int},
    KeyInfo{KeySteerLeft.name, Kind::Int},         KeyInfo{KeySteerRight.name, Kind::Int},
    KeyInfo{KeyPause.name, Kind::Int},             KeyInfo{KeyConfirm.name, Kind::Int},
    KeyInfo{AnalyticsConsent.name, Kind::Int},     KeyInfo{ControlsHintShown.name, Kind::Int},
    KeyInfo{SettingsColourSafe.name, Kind::Int},   KeyInfo{SettingsReducedMotion.name, Kind::Int},
    KeyInfo{SettingsTextScale.name, Kind::Float},
};

// --- keys built at run time ---
// Best score of a scene (int, default 0): "RuvoGame" → "RuvoGameHighScore".
inline std::string highScore(std::string_view sceneName) { return std::string(sceneName) + "HighScore"; }
// Shop ownership (int, default: the item's lockState): the display copy's name, letter case kept.
inline std::string shopOwned(std::string_view copyName) { return std::string(copyName); }
// Carousel unlock (int, default 0): the copy's name upper-cased (ASCII letters only).
std::string carouselUnlocked(std::string_view copyName);
// Advertisements still needed for a prime vehicle (int, default 0): copy name + "Video".
inline std::string carouselVideo(std::string_view copyName) { return std::string(copyName) + "Video"; }

// Reward-timer keys: the base name for timer 0, "{base}_{number}" otherwise.
inline constexpr std::string_view LastRewardTime = "LastRewardTime";      // text, default empty
inline constexpr std::string_view LastReward = "LastReward";              // int, default 0
inline constexpr std::string_view DebugTime = "DebugTime";                // int, default 0
inline constexpr std::string_view TimedRewardsTime = "TimedRewardsTime";  // text, default empty
std::string rewardKey(std::string_view base, int timerNumber);

// --- typed access ---
inline int get(const platform::Store& s, const IntKey& k) { return s.getInt(k.name, k.def); }
inline int get(const platform::Store& s, const IntKey& k, int def) { return s.getInt(k.name, def); }
inline float get(const platform::Store& s, const FloatKey& k) { return s.getFloat(k.name, k.def); }
inline float get(const platform::Store& s, const FloatKey& k, float def) { return s.getFloat(k.name, def); }
inline std::string get(const platform::Store& s, const TextKey& k) { return s.getText(k.name, k.def); }
inline void set(platform::Store& s, const IntKey& k, int v) { s.setInt(k.name, v); }
inline void set(platform::Store& s, const FloatKey& k, float v) { s.setFloat(k.name, v); }
inline void set(platform::Store& s, const TextKey& k, std::string_view v) { s.setText(k.name, v); }
// Counters and coins saturate at the int limits rather than wrap.
inline int add(platform::Store& s, const IntKey& k, int delta) {
  const int v = platform::saturatingAdd(get(s, k), delta);
  set(s, k, v);
  return v;
}

}  // namespace sk::run::keys
