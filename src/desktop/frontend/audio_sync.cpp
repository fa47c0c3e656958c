/*
 * Once per frame this brings the device's voices into line with the engine's audio sources. update
 * follows each source's play state first, then plays the requested one-shots, then destroys voices
 * that neither step touched, and last lets the device update. The voices persist between frames in
 * voices_, and the frame number stamped on each one tells live voices from stale ones.
 */
#include "desktop/frontend/audio_sync.h"

#include <cmath>

#include "platform/core/app.h"
#include "platform/presentation/presentation.h"

namespace sk::desktop {

namespace p = sk::platform;

float voicePitch(float pitch) {
  // Tested first because NaN fails the comparison below and would get the lowest pitch, while
  // +infinity would pass it unchanged.
  if (!std::isfinite(pitch)) return 1.0f;
  return pitch > kMinVoicePitch ? pitch : kMinVoicePitch;
}

bool playableOneShotPitch(float pitch) { return pitch > 0 && std::isfinite(pitch); }

void AudioSync::update(p::App& app) {
  out_.setListenerVolume(p::listenerVolume(app));
  const std::uint64_t frame = app.frameCount();
  for (p::AudioSource* src : app.findComponents<p::AudioSource>()) {
    const auto& slot = src->slotInfo();
    // The slot index fills the high 32 bits and the generation the low ones: slot 3 at generation
    // 2 gives 0x300000002. A slot whose generation has changed therefore gets a fresh voice.
    const std::uint64_t key = (static_cast<std::uint64_t>(slot.index) << 32) | slot.table->generation(slot.index);
    Voice& v = voices_[key];
    if (!v.source) v.source = out_.createSource();
    v.seenFrame = frame;
    out_.setIgnoreListenerVolume(v.source, src->ignoreListenerVolume);
    out_.setVolume(v.source, src->mute ? 0.0f : src->volume);
    out_.setPitch(v.source, voicePitch(src->pitch));
    const bool wants = src->isPlaying() && src->enabled();
    // A changed play count starts the clip again even if the source was already playing last
    // frame.
    if (wants && (!v.playing || v.playCount != src->playCount())) {
      out_.play(v.source, out_.findClip(src->clip), src->mute ? 0.0f : src->volume, voicePitch(src->pitch),
                src->loop);
    } else if (!wants && v.playing) {
      out_.stop(v.source);
    }
    // A single play that came to its end reads as stopped in the engine too.
    if (wants && v.playing && v.playCount == src->playCount() && !src->loop && !out_.isPlaying(v.source) &&
        !out_.silent()) {
      if (finished_) finished_(*src);
      else src->markFinished();
    }
    // Stored only now, since the checks above compare this frame's state with the last one's.
    v.playing = wants;
    v.playCount = src->playCount();
  }
  for (const p::OneShot& shot : p::takeOneShots(app)) {
    p::Object* o = shot.source.get();
    auto* src = o ? o->getComponent<p::AudioSource>() : nullptr;
    if (!src || !playableOneShotPitch(shot.pitch)) continue;
    const auto& slot = src->slotInfo();
    const std::uint64_t key = (static_cast<std::uint64_t>(slot.index) << 32) | slot.table->generation(slot.index);
    Voice& v = voices_[key];
    if (!v.source) v.source = out_.createSource();
    // Keeps the voice through the sweep below even when the loop above did not visit its source.
    v.seenFrame = frame;
    out_.setIgnoreListenerVolume(v.source, shot.ignoreListenerVolume);
    out_.playOneShot(v.source, out_.findClip(shot.clip), shot.volume, shot.pitch);
  }
  // Sources that are gone or hidden stop.
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (it->second.seenFrame != frame) {
      out_.destroySource(it->second.source);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
  out_.update();
}

void AudioSync::stopAll() {
  for (auto& [key, v] : voices_) out_.destroySource(v.source);
  // A later update starts with empty voices, so sources still playing are started afresh.
  voices_.clear();
  out_.update();
}

}  // namespace sk::desktop
