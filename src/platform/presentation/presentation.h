// Presentation state that back ends show and tests read: meshes and their materials, cameras,
// animators and simple animations, particle effects, audio sources and the listener volume, sprites,
// 3D text and trails. Nothing here draws or plays; every value is plain state on components.
//
// Back ends each frame: App::findComponents<MeshRenderer>() (shown objects, creation order) with the
// object's position(), rotation() and lossyScale(); mainCamera(app); the audio sources' isPlaying(),
// playCount() (a new play restarts the voice) and audibleVolume(); takeOneShots(app) for the one-shot
// plays asked since the last call. Clips, sprites, textures and materials are names the back end
// resolves.
//
// Time: animators, animations and particle effects count game time while they are on and shown
// (at time scale 0 they stand still). A clip played during a frame starts at 0 then.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/named_enum.h"

namespace sk::platform {

// A renderer's own material: every renderer has its copy, so a change through one renderer shows on
// that renderer only.
struct Material {
  std::string name;
  Colour colour{1, 1, 1, 1};
  std::string mainTexture;  // empty: plain colour
  Vec2 mainTextureOffset{0, 0};
  Vec2 mainTextureScale{1, 1};
  Colour emission{0, 0, 0, 1};  // black: none
  static void reflect(Reflect<Material>& r);
};

enum class MeshShape { Cube, Sphere, Cylinder, Capsule, Plane, Quad };
template <>
struct EnumNames<MeshShape> {
  static constexpr std::array<std::string_view, 6> names{"Cube",    "Sphere", "Cylinder",
                                                         "Capsule", "Plane",  "Quad"};
};

class MeshRenderer final : public Component {
 public:
  MeshShape shape = MeshShape::Cube;
  std::vector<Material> materials{Material{}};
  bool castShadows = false;

  // The first material (one is made when the list is empty).
  Material& material();
  const Material* firstMaterial() const { return materials.empty() ? nullptr : &materials.front(); }
  static void reflect(Reflect<MeshRenderer>& r);
};

class Camera final : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float near = 0.3f;
  float far = 1000;
  Colour clearColour{0.19f, 0.3f, 0.47f, 1};
  int depth = 0;              // cameras draw in ascending depth
  Vec4 viewport{0, 0, 1, 1};  // x, y, width, height as fractions of the screen
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height, in world units
  // Layers it draws, one bit per layer (−1: all). A display camera draws only its display layer,
  // and the other cameras leave that layer out.
  int cullingMask = -1;
  bool draws(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1) != 0; }
  static void reflect(Reflect<Camera>& r);
};

// The enabled camera on the first shown object tagged "MainCamera"; nullptr when there is none.
Camera* mainCamera(App& app);
// That camera's object; nullptr when there is none.
Object* mainCameraObject(App& app);

// Game time since a clip, animation or effect began: a start during a frame counts from that
// frame's time, so its own frame adds nothing.
class PlayTime {
 public:
  void restart(const Component& owner);
  // Adds this frame's game time; false once a clip of `length` that does not loop has ended.
  bool advance(const Component& owner, float length, bool loop);
  float seconds() const { return time_; }
  bool ended(float length, bool loop) const;

 private:
  float time_ = 0;
  std::uint64_t startFrame_ = 0;
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds of game time
  bool loop = false;
  static void reflect(Reflect<AnimationClip>& r);
};

// An animation controller: one state at a time, from a declared list of clips.
class Animator final : public Component {
 public:
  std::string defaultState;
  std::vector<AnimationClip> clips;

  // Switches to a declared state and plays its clip from the start; asking for the state it already
  // plays changes nothing, and a switched-off or hidden animator ignores it. An undeclared state is
  // logged once per animator and ignored.
  void play(const std::string& state);
  const std::string& state() const { return state_; }
  float stateTime() const { return time_.seconds(); }
  // On and shown, and the clip still running (a looping clip always is).
  bool isPlaying() const;

  void onEnable() override;
  void onUpdate() override;
  // "state" is the state being played, for dumps: coming on resets it to defaultState.
  static void reflect(Reflect<Animator>& r);

 private:
  const AnimationClip* clip(const std::string& name) const;
  std::string state_;
  PlayTime time_;
  std::vector<std::string> reported_;
};

// A single clip, for small UI animations.
class Animation final : public Component {
 public:
  std::string clip;
  float length = 1;
  bool loop = false;
  bool playAutomatically = false;  // plays each time it comes on
  bool playing = false;            // the state; true in a file: playing from the start

  // Restarts the clip.
  void play();
  void stop() { playing = false; }
  bool isPlaying() const { return playing; }
  float time() const { return time_.seconds(); }

  void onEnable() override;
  void onDisable() override { playing = false; }
  void onUpdate() override;
  static void reflect(Reflect<Animation>& r);

 private:
  PlayTime time_;
};

class ParticleEffect final : public Component {
 public:
  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;  // plays each time it comes on
  bool playing = false;

  void play();
  void stop() { playing = false; }
  bool isPlaying() const { return playing; }
  float time() const { return time_.seconds(); }

  void onEnable() override;
  void onDisable() override { playing = false; }
  void onUpdate() override;
  static void reflect(Reflect<ParticleEffect>& r);

 private:
  PlayTime time_;
};

// A one-shot play, as asked; back ends take them with takeOneShots.
struct OneShot {
  ObjectRef source;
  std::string clip;
  float volume = 1;         // the source's volume times the volume scale
  float audibleVolume = 1;  // with mute and the listener volume applied, as at the time of the play
  float pitch = 1;
  bool ignoreListenerVolume = false;
  std::uint64_t frame = 0;
};

class AudioSource final : public Component {
 public:
  static constexpr std::size_t kMaxPendingOneShots = 1024;  // older plays go when nobody takes them

  std::string clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = true;
  bool ignoreListenerVolume = false;
  bool mute = false;

  void play();
  void stop() { playing_ = false; }
  // Plays a clip once over whatever else the source plays. A switched-off or hidden source plays
  // nothing (logged once per source); an empty clip plays nothing.
  void playOneShot(const std::string& clip, float volumeScale = 1);
  bool isPlaying() const { return playing_; }
  // Counts plays, so that a back end sees a restart of the same clip.
  std::uint32_t playCount() const { return playCount_; }
  // For back ends: the clip came to its end.
  void markFinished() { playing_ = false; }
  // What a listener hears of it now: 0 when muted; the listener volume applies unless ignored.
  float audibleVolume() const;

  void onEnable() override;
  void onDisable() override { playing_ = false; }
  static void reflect(Reflect<AudioSource>& r);

 private:
  bool playing_ = false;
  bool reportedOff_ = false;
  std::uint32_t playCount_ = 0;
};

// One-shot plays asked since the last call, oldest first.
std::vector<OneShot> takeOneShots(App& app);
// The global listener volume, 0 … 1 (not-a-number becomes 0); it keeps its value across scene loads.
void setListenerVolume(App& app, float volume);
float listenerVolume(App& app);

class SpriteRenderer final : public Component {
 public:
  std::string sprite;
  Colour colour{1, 1, 1, 1};
  static void reflect(Reflect<SpriteRenderer>& r);
};

// Text in the world.
class TextMesh final : public Component {
 public:
  std::string text;
  Colour colour{1, 1, 1, 1};
  float fontSize = 1;  // world units per line
  static void reflect(Reflect<TextMesh>& r);
};

class TrailRenderer final : public Component {
 public:
  float time = 5;  // seconds a point of the trail lasts
  float width = 1;
  Colour colour{1, 1, 1, 1};
  bool emitting = true;
  static void reflect(Reflect<TrailRenderer>& r);
};

}  // namespace sk::platform
