/*
 * Drives audio sources from the state of the run, polled every frame. The engine note and the
 * sirens set pitch, volume and mute on sources that keep playing, while the one-shots compare
 * counters and health with the values remembered from the frame before. The sirens and one-shots
 * reach the player through the controller's playerObject, which counts as live only while tagged
 * "Player".
 */
#include "run/sounds.h"

#include <algorithm>
#include <cmath>

#include "platform/core/app.h"
#include "platform/presentation/presentation.h"
#include "platform/ui/ui.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"

namespace sk::run {

using namespace platform;

namespace {
// Detuned a little per voice, so that two sirens at once do not beat against each other.
constexpr float kVoicePitch[] = {1.0f, 0.96f, 1.05f, 0.92f};
}  // namespace

// --- engine note ---

void EngineNote::onUpdate() {
  AudioSource* src = object().getComponent<AudioSource>();
  if (!src) return;
  const auto* car = object().getComponent<vehicles::RuvoCar>();
  const bool sounding = car && object().compareTag("Player") && app().timeScale() > 0;
  src->mute = !sounding;
  if (!sounding) return;
  // Speed 10 of 20 gives t = 0.5 and, with the default pitches, 0.8 + 0.7 * 0.5 = 1.15. A topSpeed
  // of 0 or less would break the division and means the top pitch.
  const float t = topSpeed > 0 ? std::clamp(car->speed / topSpeed, 0.0f, 1.0f) : 1.0f;
  src->pitch = idlePitch + (topPitch - idlePitch) * t;
  if (!src->isPlaying()) src->play();
}

void EngineNote::reflect(Reflect<EngineNote>& r) {
  r.field("idlePitch", &EngineNote::idlePitch)
      .field("topPitch", &EngineNote::topPitch)
      .field("topSpeed", &EngineNote::topSpeed);
}

// --- sirens ---

void SirenVoices::onUpdate() {
  const RuvoGameController* gc = app().findComponent<RuvoGameController>();
  const Object* player = gc && gc->playerObject ? &gc->playerObject->object() : nullptr;
  const bool live = player && player->compareTag("Player") && app().timeScale() > 0;
  std::vector<std::pair<float, Object*>> near;
  if (live)
    for (const std::string& tag : tags)
      for (Object* o : app().taggedObjects(tag)) {
        if (!o->shown()) continue;
        const float d = glm::distance(o->position(), player->position());
        if (d < maxDistance) near.emplace_back(d, o);
      }
  // Only distances are compared, nearest first, so with fewer voices than pursuers the farthest
  // ones go unheard.
  std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t next = 0;
  // This loop also runs when the player is not live: the list is then empty and every voice falls
  // silent.
  for (std::size_t i = 0; i < object().childCount(); ++i) {
    Object* voice = object().child(i);
    AudioSource* src = voice->getComponent<AudioSource>();
    if (!src) continue;
    if (next < near.size()) {
      const auto [d, pursuer] = near[next];
      // Every listed distance is below maxDistance, so fall stays above 0 and the divisor is
      // positive. At 22.5 of 45, fall is 0.5 and the volume 0.45 * 0.25 = 0.1125.
      const float fall = 1 - d / maxDistance;
      voice->setPosition(pursuer->position());
      src->volume = volume * fall * fall;
      src->pitch = kVoicePitch[next % std::size(kVoicePitch)];
      src->mute = false;
      if (!src->isPlaying()) src->play();
      ++next;
    } else {
      src->volume = 0;
      src->mute = true;
    }
  }
}

void SirenVoices::reflect(Reflect<SirenVoices>& r) {
  r.field("tags", &SirenVoices::tags).field("maxDistance", &SirenVoices::maxDistance).field("volume", &SirenVoices::volume);
}

// --- one-shots ---

void GameSounds::onStart() { clicks_ = ui(app()).clicks(); }

void GameSounds::play(const std::string& clip) {
  if (AudioSource* src = object().getComponent<AudioSource>()) {
    // The pitch belongs to the source, so it is reset before each clip.
    src->pitch = 1;
    src->playOneShot(clip);
  }
}

void GameSounds::onUpdate() {
  const std::uint64_t clicks = ui(app()).clicks();
  // Clicks come before the controller check, so they also sound in scenes without a run. Several
  // clicks in one frame give one sound.
  if (clicks != clicks_) play(clickClip);
  clicks_ = clicks;
  const RuvoGameController* gc = app().findComponent<RuvoGameController>();
  if (!gc) return;
  if (gc->EnemyCount > combo_) play(comboClip);
  combo_ = gc->EnemyCount;
  const vehicles::RuvoCar* car = gc->playerObject.get();
  if (!car || !car->object().compareTag("Player")) return;
  // A new vehicle brings its own health; adopting it first keeps a lower starting value from
  // sounding like a hit.
  if (player_.get() != &car->object()) {
    player_ = car->objectRef();
    health_ = car->health;
  }
  if (car->health < health_) play(hitClip);
  health_ = car->health;
}

void GameSounds::reflect(Reflect<GameSounds>& r) {
  r.field("clickClip", &GameSounds::clickClip)
      .field("comboClip", &GameSounds::comboClip)
      .field("hitClip", &GameSounds::hitClip);
}

}  // namespace sk::run
