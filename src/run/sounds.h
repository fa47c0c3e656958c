// The sounds of a run, played through the engine's audio sources so that headless dumps show them:
// the player's engine note, the sirens of the nearest pursuers, and the one-shots of a run and of the
// UI (clicks, combo steps, the player's hits). Explosions, pursuer hits and coins sound from their
// own templates; the game-over sound is the controller's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::run {

// On the player vehicle, beside a looping audio source: the pitch follows the vehicle's speed. Only
// the live player vehicle ("Player") sounds, and nothing sounds while game time stands still.
class EngineNote : public platform::Component {
 public:
  float idlePitch = 0.8f;
  float topPitch = 1.5f;
  float topSpeed = 20;  // units per second at which the pitch is topPitch
  void onUpdate() override;
  static void reflect(platform::Reflect<EngineNote>& r);
};

// Sirens of the nearest pursuers: each child with an audio source is one voice that goes to one of
// the nearest pursuers (by tag) within maxDistance of the player, its volume falling with the square
// of the distance; voices left over are silent.
class SirenVoices : public platform::Component {
 public:
  std::vector<std::string> tags{"Enemy", "Enemy2", "Enemy4", "Enemy5", "Enemy6", "Enemy7"};
  float maxDistance = 45;
  float volume = 0.45f;
  void onUpdate() override;
  static void reflect(platform::Reflect<SirenVoices>& r);
};

// One-shots on this object's audio source: a click for every button the UI clicks, a step for every
// rise of the combo multiplier, a crash for every hit the player vehicle takes.
class GameSounds : public platform::Component {
 public:
  std::string clickClip = "click";
  std::string comboClip = "bonus";
  std::string hitClip = "crash";
  void onStart() override;
  void onUpdate() override;
  static void reflect(platform::Reflect<GameSounds>& r);

 private:
  void play(const std::string& clip);
  std::uint64_t clicks_ = 0;
  int combo_ = 1;
  float health_ = 0;
  platform::ObjectRef player_;
};

}  // namespace sk::run
