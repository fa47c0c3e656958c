#pragma once
// Sound clips synthesised at start, by name: pure functions from a sample rate to a mono 16-bit buffer,
// the same on every run. Loops are built so that their end runs on into their start without a click.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sk::desktop {

struct ClipData {
  std::string name;
  int sampleRate = 44100;
  std::vector<std::int16_t> samples;  // mono
  bool loops = false;                 // made to loop seamlessly

  [[nodiscard]] float seconds() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
  }
};

inline constexpr std::array<std::string_view, 9> kClipNames{
    "engine", "siren", "crash", "coin", "explosion", "click", "music", "gameover", "bonus"};

// Length of each clip in seconds; 0 for an unknown name.
[[nodiscard]] float clipSeconds(std::string_view name);
// The clip's samples; an unknown name gives an empty clip.
[[nodiscard]] ClipData synthesizeClip(std::string_view name, int sampleRate);

}  // namespace sk::desktop
