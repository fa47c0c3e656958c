/*
 * Plays sound on two kinds of OpenAL source: one per slot for what a caller's source plays, and a
 * fixed pool of voices for the one-shots laid over it. Opening synthesizes the clips into buffers;
 * after that a SourceId leads to its slot through a generation check, and voices remember that id
 * so that volume changes and stops reach them too. Finished voices return to the pool in update(),
 * which playOneShot also runs before it picks one.
 */
#include "desktop/audio/audio_out.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "desktop/audio/clips.h"

namespace sk::desktop {
namespace {

constexpr std::uint32_t kIndexBits = 16;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;

struct Slot {
  ALuint al = 0;
  std::uint32_t generation = 1;
  bool alive = false;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool ignoreListener = false;
};

struct Voice {
  ALuint al = 0;
  SourceId owner;
  float scale = 1.0f;
  std::uint64_t started = 0;  // play order, for stealing the oldest
  bool busy = false;
};

// OpenAL wants a pitch above zero, so 0 or a negative value plays at 0.01.
float safePitch(float pitch) { return std::clamp(pitch, 0.01f, 10.0f); }

}  // namespace

struct AudioOut::Device {
  LogFn log;
  bool silent = true;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::vector<ALuint> buffers;  // by ClipId − 1
  std::vector<Slot> slots;
  std::vector<Voice> voices;
  std::uint64_t playCount = 0;
  float listenerVolume = 1.0f;
  std::set<std::string, std::less<>> reported;

  // OpenAL does not delete a buffer still attached to a source, so the sources go first. These
  // calls need the current context, which is therefore released and destroyed after them, and the
  // device is closed last.
  ~Device() {
    if (context == nullptr) return;
    for (Voice& v : voices) alDeleteSources(1, &v.al);
    for (Slot& s : slots) {
      if (s.alive) alDeleteSources(1, &s.al);
    }
    if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
  }

  // The first slot at generation 1 has the id 65536 + 1 = 65537. Destroying the source moves the
  // slot to generation 2, so that id no longer matches, even when a new source lives there.
  Slot* find(SourceId id) {
    const std::uint32_t index = (id.value & kIndexMask);
    if (index == 0 || index > slots.size()) return nullptr;
    Slot& s = slots[index - 1];
    return s.alive && s.generation == (id.value >> kIndexBits) ? &s : nullptr;
  }

  float gainOf(const Slot& s) const { return s.volume * (s.ignoreListener ? 1.0f : listenerVolume); }

  void applyGains(SourceId id, const Slot& s) {
    if (silent) return;
    alSourcef(s.al, AL_GAIN, gainOf(s));
    // With source volume 0.8, listener volume 0.5 and a one-shot scale of 0.5, the source plays at
    // 0.4 and the voice at 0.2.
    for (Voice& v : voices) {
      if (v.busy && v.owner == id) alSourcef(v.al, AL_GAIN, gainOf(s) * v.scale);
    }
  }

  bool start(const AudioDef& def) {
    device = alcOpenDevice(nullptr);
    if (device == nullptr) return false;
    context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
      if (context != nullptr) alcDestroyContext(context);
      context = nullptr;
      alcCloseDevice(device);
      device = nullptr;
      return false;
    }
    buffers.resize(kClipNames.size());
    alGenBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    for (std::size_t i = 0; i < kClipNames.size(); ++i) {
      const ClipData clip = synthesizeClip(kClipNames[i], def.sampleRate);
      alBufferData(buffers[i], AL_FORMAT_MONO16, clip.samples.data(),
                   static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
    }
    // At least one voice, since playOneShot dereferences the oldest one when none is free.
    voices.resize(static_cast<std::size_t>(std::max(def.oneShotVoices, 1)));
    for (Voice& v : voices) alGenSources(1, &v.al);
    // OpenAL keeps the first error until it is read, so this one check covers the buffer and
    // source calls above.
    silent = alGetError() != AL_NO_ERROR;
    return !silent;
  }
};

AudioOut::AudioOut(std::unique_ptr<Device> device) : device_(std::move(device)) {}
AudioOut::~AudioOut() = default;

std::unique_ptr<AudioOut> AudioOut::open(const AudioDef& def) {
  auto device = std::make_unique<Device>();
  device->log = def.log;
  if (!def.silent && !device->start(def)) {
    logLine(def.log, "audio: no sound device; running silent");
  }
  return std::unique_ptr<AudioOut>(new AudioOut(std::move(device)));
}

bool AudioOut::silent() const { return device_->silent; }

ClipId AudioOut::findClip(std::string_view name) {
  for (std::size_t i = 0; i < kClipNames.size(); ++i) {
    if (kClipNames[i] == name) return ClipId{static_cast<std::uint32_t>(i + 1)};
  }
  if (device_->reported.insert(std::string(name)).second) {
    logLine(device_->log, "audio: unknown clip '" + std::string(name) + "'");
  }
  return {};
}

float AudioOut::clipSeconds(ClipId clip) const {
  if (!clip || clip.value > kClipNames.size()) return 0.0f;
  return sk::desktop::clipSeconds(kClipNames[clip.value - 1]);
}

SourceId AudioOut::createSource() {
  Device& d = *device_;
  auto free = std::find_if(d.slots.begin(), d.slots.end(), [](const Slot& s) { return !s.alive; });
  if (free == d.slots.end()) {
    // Index plus one has to fit in 16 bits, so 65535 slots are the limit.
    if (d.slots.size() >= kIndexMask) {
      logLine(d.log, "audio: too many sources");
      return {};
    }
    d.slots.emplace_back();
    free = d.slots.end() - 1;
  }
  Slot& s = *free;
  // The generation outlives the reset to defaults; restarting it at 1 would make old ids of this
  // slot valid again.
  const std::uint32_t generation = s.generation;
  s = Slot{};
  s.generation = generation;
  s.alive = true;
  if (!d.silent) alGenSources(1, &s.al);
  const auto index = static_cast<std::uint32_t>(free - d.slots.begin()) + 1;
  return SourceId{(generation << kIndexBits) | index};
}

void AudioOut::destroySource(SourceId source) {
  Slot* s = device_->find(source);
  if (s == nullptr) return;
  // Must come before the slot is marked dead, because stop() finds it by id and would otherwise
  // leave its one-shots playing.
  stop(source);
  if (!device_->silent) alDeleteSources(1, &s->al);
  s->alive = false;
  // The mask keeps the generation within the 16 bits an id has for it, so after 65535 it goes on
  // with 1.
  s->generation = (s->generation + 1) & 0xffff;
  if (s->generation == 0) s->generation = 1;  // so that no live id is ever zero
}

void AudioOut::play(SourceId source, ClipId clip, float volume, float pitch, bool loop) {
  Device& d = *device_;
  Slot* s = d.find(source);
  if (s == nullptr) return;
  // Stored before the early returns: later one-shots and gain updates use these values even if
  // nothing starts here.
  s->volume = volume;
  s->pitch = pitch;
  if (d.silent) return;
  // OpenAL refuses a new buffer on a playing source, so it is stopped first; one-shots of this
  // source go on.
  alSourceStop(s->al);
  if (!clip || clip.value > d.buffers.size()) return;
  alSourcei(s->al, AL_BUFFER, static_cast<ALint>(d.buffers[clip.value - 1]));
  alSourcei(s->al, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(s->al, AL_PITCH, safePitch(pitch));
  alSourcef(s->al, AL_GAIN, d.gainOf(*s));
  alSourcePlay(s->al);
}

void AudioOut::playOneShot(SourceId source, ClipId clip, float volume, float pitch) {
  Device& d = *device_;
  Slot* s = d.find(source);
  if (s == nullptr || d.silent || !clip || clip.value > d.buffers.size()) return;
  // Frees voices that ended since the last frame, so that a sounding one is not cut needlessly.
  update();
  auto voice = std::find_if(d.voices.begin(), d.voices.end(), [](const Voice& v) { return !v.busy; });
  if (voice == d.voices.end()) {
    voice = std::min_element(d.voices.begin(), d.voices.end(),
                             [](const Voice& a, const Voice& b) { return a.started < b.started; });
  }
  Voice& v = *voice;
  alSourceStop(v.al);
  v = {v.al, source, volume, ++d.playCount, true};
  alSourcei(v.al, AL_BUFFER, static_cast<ALint>(d.buffers[clip.value - 1]));
  alSourcei(v.al, AL_LOOPING, AL_FALSE);
  // Both pitches multiply, 1.2 on a source at 1.5 giving 1.8. The result is fixed at the start:
  // setPitch does not touch voices that are already playing.
  alSourcef(v.al, AL_PITCH, safePitch(pitch * s->pitch));
  alSourcef(v.al, AL_GAIN, d.gainOf(*s) * volume);
  alSourcePlay(v.al);
}

void AudioOut::stop(SourceId source) {
  Device& d = *device_;
  Slot* s = d.find(source);
  if (s == nullptr || d.silent) return;
  alSourceStop(s->al);
  for (Voice& v : d.voices) {
    if (v.busy && v.owner == source) {
      alSourceStop(v.al);
      v.busy = false;
    }
  }
}

void AudioOut::setVolume(SourceId source, float volume) {
  if (Slot* s = device_->find(source)) {
    s->volume = volume;
    device_->applyGains(source, *s);
  }
}

void AudioOut::setPitch(SourceId source, float pitch) {
  Slot* s = device_->find(source);
  if (s == nullptr) return;
  s->pitch = pitch;
  if (!device_->silent) alSourcef(s->al, AL_PITCH, safePitch(pitch));
}

void AudioOut::setIgnoreListenerVolume(SourceId source, bool ignore) {
  if (Slot* s = device_->find(source)) {
    s->ignoreListener = ignore;
    device_->applyGains(source, *s);
  }
}

bool AudioOut::isPlaying(SourceId source) const {
  Slot* s = device_->find(source);
  if (s == nullptr || device_->silent) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(s->al, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void AudioOut::setListenerVolume(float volume) {
  Device& d = *device_;
  d.listenerVolume = std::max(volume, 0.0f);
  for (std::size_t i = 0; i < d.slots.size(); ++i) {
    const Slot& s = d.slots[i];
    // The id is rebuilt from the slot because applyGains matches voices by it.
    if (s.alive) d.applyGains(SourceId{(s.generation << kIndexBits) | static_cast<std::uint32_t>(i + 1)}, s);
  }
}

float AudioOut::listenerVolume() const { return device_->listenerVolume; }

void AudioOut::update() {
  Device& d = *device_;
  if (d.silent) return;
  for (Voice& v : d.voices) {
    if (!v.busy) continue;
    ALint state = AL_STOPPED;
    alGetSourcei(v.al, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) v.busy = false;
  }
}

}  // namespace sk::desktop
