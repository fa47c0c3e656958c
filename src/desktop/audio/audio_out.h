#pragma once
// Sound output through OpenAL: the procedural clips, sources reached by generation-checked handles, a
// pool of voices for overlapping one-shots, and the listener volume. Without a device it runs silent:
// every call still works and does nothing.

#include <cstdint>
#include <memory>
#include <string_view>

#include "desktop/window/log.h"

namespace sk::desktop {

// Index into kClipNames plus one; zero is no clip.
struct ClipId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const ClipId&) const = default;
};

// Slot index plus one in the low 16 bits, generation above; zero is null. A stale id is ignored.
struct SourceId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const SourceId&) const = default;
};

struct AudioDef {
  int sampleRate = 44100;
  int oneShotVoices = 16;  // the oldest one-shot is cut when all are busy
  bool silent = false;     // skip the device, as in headless runs
  LogFn log;
};

class AudioOut {
 public:
  // Never null: no device (or silent asked) gives a silent output and, for no device, one log line.
  [[nodiscard]] static std::unique_ptr<AudioOut> open(const AudioDef& def = {});
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  [[nodiscard]] bool silent() const;
  // Resolves a clip name once; unknown names give a null id and one log line each.
  [[nodiscard]] ClipId findClip(std::string_view name);
  [[nodiscard]] float clipSeconds(ClipId clip) const;

  [[nodiscard]] SourceId createSource();
  void destroySource(SourceId source);

  // Replaces what the source plays. A null clip stops it.
  void play(SourceId source, ClipId clip, float volume = 1.0f, float pitch = 1.0f, bool loop = false);
  // Plays over whatever the source plays, on a voice of its own, at the source's volume times `volume`.
  void playOneShot(SourceId source, ClipId clip, float volume = 1.0f, float pitch = 1.0f);
  void stop(SourceId source);  // also ends its one-shots
  void setVolume(SourceId source, float volume);
  void setPitch(SourceId source, float pitch);
  void setIgnoreListenerVolume(SourceId source, bool ignore);
  [[nodiscard]] bool isPlaying(SourceId source) const;

  void setListenerVolume(float volume);
  [[nodiscard]] float listenerVolume() const;

  // Once a frame: hands finished one-shot voices back to the pool.
  void update();

 private:
  struct Device;
  explicit AudioOut(std::unique_ptr<Device> device);
  std::unique_ptr<Device> device_;
};

}  // namespace sk::desktop
