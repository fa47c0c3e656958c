/*
 * Runs the clocks and playing flags behind animators, simple animations, particle effects and
 * audio sources, finds the main camera, and names each component's fields for reflection.
 * Animator, Animation and ParticleEffect share one clock type, PlayTime: starting a clip restarts
 * it and onUpdate advances it, which for the last two also clears the playing flag at the end.
 * Audio shares two values per app: the listener volume and the queue that playOneShot fills and
 * takeOneShots empties. A one-shot's loudness is fixed when it is queued, while a source's own is
 * worked out at each call of audibleVolume.
 */
#include "platform/presentation/presentation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/app.h"

namespace sk::platform {

namespace {
// The clock is a sum of frame times and can land a hair short of the length: with length 1, a time
// of 0.9999995 already counts as ended.
constexpr float kEndSlack = 1e-6f;  // rounding allowance at the end of a clip

struct OneShotQueue {
  std::vector<OneShot> list;
};
struct Listener {
  float volume = 1;
};
}  // namespace

// Notes the starting frame so that advance can leave that frame's delta out. An owner that is not
// attached has no app to ask, so frame 0 is noted.
void PlayTime::restart(const Component& owner) {
  time_ = 0;
  startFrame_ = owner.attached() ? owner.app().frameCount() : 0;
}

// Needs an attached owner. Started in frame 10 with frames of 0.02 s, the clock still reads 0
// after frame 10 and 0.02 after frame 11.
bool PlayTime::advance(const Component& owner, float length, bool loop) {
  if (owner.app().frameCount() != startFrame_) time_ += owner.app().deltaTime();
  return !ended(length, loop);
}

// A looping clip never ends, and its time is not wrapped: seconds() grows past the length.
bool PlayTime::ended(float length, bool loop) const { return !loop && time_ >= length - kEndSlack; }

// --- meshes and cameras ---

void Material::reflect(Reflect<Material>& r) {
  r.field("name", &Material::name)
      .field("colour", &Material::colour)
      .field("mainTexture", &Material::mainTexture)
      .field("mainTextureOffset", &Material::mainTextureOffset)
      .field("mainTextureScale", &Material::mainTextureScale)
      .field("emission", &Material::emission);
}

// The reference points into the vector, so adding or removing materials can leave it dangling.
Material& MeshRenderer::material() {
  if (materials.empty()) materials.emplace_back();
  return materials.front();
}

void MeshRenderer::reflect(Reflect<MeshRenderer>& r) {
  r.field("shape", &MeshRenderer::shape)
      .field("materials", &MeshRenderer::materials)
      .field("castShadows", &MeshRenderer::castShadows);
}

void Camera::reflect(Reflect<Camera>& r) {
  r.field("fieldOfView", &Camera::fieldOfView)
      .field("near", &Camera::near)
      .field("far", &Camera::far)
      .field("clearColour", &Camera::clearColour)
      .field("depth", &Camera::depth)
      .field("viewport", &Camera::viewport)
      .field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographicSize)
      .field("cullingMask", &Camera::cullingMask);
}

Camera* mainCamera(App& app) {
  // Asked by every car every frame: a walk of the tag's list, nothing allocated.
  for (Object* o : app.taggedObjects("MainCamera")) {
    if (!o->shown()) continue;
    // Looks at the tagged object's own components, not its children; without an enabled camera
    // there, the search goes on to the next tagged object.
    for (auto& c : o->components())
      if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->enabled()) return cam;
  }
  return nullptr;
}

Object* mainCameraObject(App& app) {
  Camera* c = mainCamera(app);
  return c ? &c->object() : nullptr;
}

// --- animators ---

void AnimationClip::reflect(Reflect<AnimationClip>& r) {
  r.field("name", &AnimationClip::name)
      .field("length", &AnimationClip::length)
      .field("loop", &AnimationClip::loop);
}

void Animator::reflect(Reflect<Animator>& r) {
  r.field("defaultState", &Animator::defaultState)
      .field("clips", &Animator::clips)
      .field("state", &Animator::state_);
}

const AnimationClip* Animator::clip(const std::string& name) const {
  for (const AnimationClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

// The old state is dropped first, so with an empty or undeclared default the animator comes on
// with no state and isPlaying() is false.
void Animator::onEnable() {
  state_.clear();
  time_.restart(*this);
  if (defaultState.empty()) return;
  if (clip(defaultState)) {
    state_ = defaultState;
    return;
  }
  // play() uses the same list, and coming on again does not clear it, so a missing name is logged
  // once whichever method meets it first.
  if (std::find(reported_.begin(), reported_.end(), defaultState) != reported_.end()) return;
  reported_.push_back(defaultState);
  app().log().write("Animator on \"" + object().path() + "\": no clip for the default state \"" +
                    defaultState + "\"");
}

// A clip that has ended keeps its state, so asking for that state again does not replay it.
void Animator::play(const std::string& state) {
  if (state == state_ || !activeAndEnabled()) return;
  // The current state and its time stay untouched when the name is undeclared.
  if (!clip(state)) {
    if (std::find(reported_.begin(), reported_.end(), state) != reported_.end()) return;
    reported_.push_back(state);
    app().log().write("Animator on \"" + object().path() + "\": no state \"" + state + "\"");
    return;
  }
  state_ = state;
  time_.restart(*this);
}

bool Animator::isPlaying() const {
  if (!activeAndEnabled() || state_.empty()) return false;
  const AnimationClip* c = clip(state_);
  return c && !time_.ended(c->length, c->loop);
}

// Length 0 with loop true makes advance a plain counter; isPlaying() judges the end against the
// real clip.
void Animator::onUpdate() { time_.advance(*this, 0, true); }

// --- simple animations and particle effects ---

void Animation::reflect(Reflect<Animation>& r) {
  r.field("clip", &Animation::clip)
      .field("length", &Animation::length)
      .field("loop", &Animation::loop)
      .field("playAutomatically", &Animation::playAutomatically)
      .field("playing", &Animation::playing);
}

// Also works while the component is off: the flag stays set, and onEnable then starts the clip
// from 0.
void Animation::play() {
  playing = true;
  time_.restart(*this);
}

void Animation::onEnable() {
  if (playAutomatically || playing) play();
}

void Animation::onUpdate() {
  if (!playing) return;
  if (!time_.advance(*this, length, loop)) playing = false;
}

void ParticleEffect::reflect(Reflect<ParticleEffect>& r) {
  r.field("duration", &ParticleEffect::duration)
      .field("loop", &ParticleEffect::loop)
      .field("playOnAwake", &ParticleEffect::playOnAwake)
      .field("playing", &ParticleEffect::playing);
}

void ParticleEffect::play() {
  playing = true;
  time_.restart(*this);
}

void ParticleEffect::onEnable() {
  if (playOnAwake || playing) play();
}

// A looping effect is not ended here; stop() or onDisable() ends it.
void ParticleEffect::onUpdate() {
  if (!playing) return;
  if (!time_.advance(*this, duration, loop)) playing = false;
}

// --- audio ---

void AudioSource::reflect(Reflect<AudioSource>& r) {
  r.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
      .field("mute", &AudioSource::mute);
}

void AudioSource::onEnable() {
  if (playOnAwake && !clip.empty()) play();
}

void AudioSource::play() {
  if (clip.empty()) return;
  if (!activeAndEnabled()) {
    // The flag is shared with playOneShot and never reset, so a source logs this once in its life.
    if (!reportedOff_) app().log().write("AudioSource on \"" + object().path() + "\": cannot play while off");
    reportedOff_ = true;
    return;
  }
  playing_ = true;
  ++playCount_;
}

float AudioSource::audibleVolume() const {
  if (mute) return 0;
  return volume * (ignoreListenerVolume ? 1.0f : listenerVolume(app()));
}

void AudioSource::playOneShot(const std::string& oneClip, float volumeScale) {
  if (oneClip.empty()) return;
  if (!activeAndEnabled()) {
    if (!reportedOff_) app().log().write("AudioSource on \"" + object().path() + "\": cannot play while off");
    reportedOff_ = true;
    return;
  }
  OneShot s;
  s.source = objectRef();
  s.clip = oneClip;
  // With volume 0.5, scale 0.5 and listener volume 0.5, volume becomes 0.25 and audibleVolume
  // 0.125.
  s.volume = volume * volumeScale;
  s.audibleVolume = mute ? 0.0f : s.volume * (ignoreListenerVolume ? 1.0f : listenerVolume(app()));
  s.pitch = pitch;
  s.ignoreListenerVolume = ignoreListenerVolume;
  s.frame = app().frameCount();
  auto& list = app().shared<OneShotQueue>().list;
  // Dropping the oldest play keeps the queue bounded when no back end takes from it.
  if (list.size() >= kMaxPendingOneShots) list.erase(list.begin());
  list.push_back(std::move(s));
}

std::vector<OneShot> takeOneShots(App& app) {
  std::vector<OneShot> out;
  // The swap hands the plays over without copying and leaves the queue empty for the next call.
  out.swap(app.shared<OneShotQueue>().list);
  return out;
}

void setListenerVolume(App& app, float volume) {
  // Not-a-number fails the first comparison and gives 0; 1.5 passes it, fails the second and gives
  // 1.
  app.shared<Listener>().volume = volume > 0 ? (volume < 1 ? volume : 1) : 0;
}

float listenerVolume(App& app) { return app.shared<Listener>().volume; }

// --- sprites, 3D text, trails ---

void SpriteRenderer::reflect(Reflect<SpriteRenderer>& r) {
  r.field("sprite", &SpriteRenderer::sprite).field("colour", &SpriteRenderer::colour);
}

void TextMesh::reflect(Reflect<TextMesh>& r) {
  r.field("text", &TextMesh::text).field("colour", &TextMesh::colour).field("fontSize", &TextMesh::fontSize);
}

void TrailRenderer::reflect(Reflect<TrailRenderer>& r) {
  r.field("time", &TrailRenderer::time)
      .field("width", &TrailRenderer::width)
      .field("colour", &TrailRenderer::colour)
      .field("emitting", &TrailRenderer::emitting);
}

}  // namespace sk::platform
