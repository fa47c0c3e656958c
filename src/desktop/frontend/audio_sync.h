// Plays the engine's audio sources through the sound device: looping and single plays follow each
// source's state, one-shots are taken from the engine as they are asked.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

#include "desktop/audio/audio_out.h"

namespace sk::platform {
class App;
class AudioSource;
}  // namespace sk::platform

namespace sk::desktop {

// The pitch a voice is given. Game code may leave a source at pitch 0 (effects follow the time scale,
// which is 0 while paused); a voice at 0 would never end, so it gets the lowest pitch instead, and
// a pitch that is not a finite number reads as 1.
inline constexpr float kMinVoicePitch = 0.01f;
[[nodiscard]] float voicePitch(float pitch);
// One-shots asked at pitch 0 or less (or not-a-number) are not played at all.
[[nodiscard]] bool playableOneShotPitch(float pitch);

class AudioSync {
 public:
  // The device finishing a clip changes what the engine reads, so a recording session hands that on
  // through `finished` (default: the source is marked finished).
  using Finished = std::function<void(platform::AudioSource&)>;
  explicit AudioSync(AudioOut& out, Finished finished = {}) : out_(out), finished_(std::move(finished)) {}
  void update(platform::App& app);
  // Stops every voice it started (a replay's sounds, when watching ends).
  void stopAll();

 private:
  struct Voice {
    SourceId source;
    std::uint32_t playCount = 0;
    bool playing = false;
    std::uint64_t seenFrame = 0;
  };
  AudioOut& out_;
  Finished finished_;
  std::unordered_map<std::uint64_t, Voice> voices_;  // by the engine source's slot and generation
};

}  // namespace sk::desktop
