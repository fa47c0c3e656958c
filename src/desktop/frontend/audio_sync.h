// Plays the engine's audio sources through the sound device: looping and single plays follow each
// source's state, one-shots are taken from the engine as they are asked.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "desktop/audio/audio_out.h"

namespace sk::platform {
class App;
}

namespace sk::desktop {

class AudioSync {
 public:
  explicit AudioSync(AudioOut& out) : out_(out) {}
  void update(platform::App& app);

 private:
  struct Voice {
    SourceId source;
    std::uint32_t playCount = 0;
    bool playing = false;
    std::uint64_t seenFrame = 0;
  };
  AudioOut& out_;
  std::unordered_map<std::uint64_t, Voice> voices_;  // by the engine source's slot and generation
};

}  // namespace sk::desktop
