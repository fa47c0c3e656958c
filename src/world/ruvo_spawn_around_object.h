// RuvoSpawnAroundObject: the ring spawner that keeps the neighbourhood of the player populated. Its
// copies land at a random heading and a random distance around a center object (normally the player
// vehicle), facing away from it, set down on the ground by a ray cast.
//
// Nine groups with fixed roles by index. Every frame the live objects of seven pursuer tags are
// counted and the center is refilled by tag; then, while `isSpawning`, the groups are evaluated in a
// fixed order: 0 and 3 always; 4 while the score is at least 1000 and no "Enemy3" lives (one copy of
// its first template per frame, at the first `Spawnpoint`); 1 while at most three "Enemy" live; 2, 5,
// 6, 7 and 8 once the score passes 100, 300, 450, 600 and 600, creating only while their own tag is
// absent (their timers run on meanwhile).
//
// A scene that breaks the limits (a group missing or without templates, no Spawnpoint, a first
// template of group 4 without the tag "Enemy3") skips that group for the frame and logs one line once.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "world/spawn_group.h"

namespace sk::run {
class RuvoGameController;
}

namespace sk::world {

// The shared group record with the ring's own default distance range.
struct RingSpawnGroup : SpawnGroup {
  RingSpawnGroup() { spawnObjectDistance = {10, 20}; }
  static void reflect(platform::Reflect<RingSpawnGroup>& r) {
    r.field("spawnObjects", &SpawnGroup::spawnObjects)
        .field("spawnRate", &SpawnGroup::spawnRate)
        .field("spawnRateCount", &SpawnGroup::spawnRateCount)
        .field("spawnIndex", &SpawnGroup::spawnIndex)
        .field("spawnObjectDistance", &SpawnGroup::spawnObjectDistance);
  }
};

// Class-wide values of RuvoSpawnAroundObject (one per app run).
struct SpawnAroundObjectShared {
  platform::Ref<run::RuvoGameController> gameController;
};

class RuvoSpawnAroundObject : public platform::Component {
 public:
  static constexpr int kGroups = 9;
  static constexpr float kRayHeight = 5;  // ground ray starts this far above the copy
  static constexpr float kRayLength = 100;

  // Live objects per tag, refreshed every frame: "Enemy", "Enemy2" … "Enemy7". Only their counts matter.
  std::vector<platform::ObjectRef> Ene, Ene1, Ene2, Ene3, Ene4, Ene5, Ene6;
  std::vector<platform::ObjectRef> Spawnpoint;  // only the first entry is used (group 4)
  std::string spawnAroundTag = "Player";
  platform::ObjectRef spawnAroundObject;  // center of the ring
  bool isSpawning = false;                // master switch, written by the game controller
  std::vector<RingSpawnGroup> spawnGroups;

  void onStart() override;
  void onUpdate() override;

  // Ring placement of spawnArray[spawnIndex] at a distance in spawnGap (min, max) around the center.
  // Returns the copy, or nullptr when the entry is empty or out of range.
  platform::Object* Spawn(const std::vector<platform::TemplateRef>& spawnArray, int spawnIndex,
                          platform::Vec2 spawnGap);

  static void reflect(platform::Reflect<RuvoSpawnAroundObject>& r);

 private:
  void refreshLists();
  void refreshCenter();
  // The timed step of a group; with `waitFor`, a due copy is made only while no object of it lives.
  void stepGroup(int index, const std::vector<platform::ObjectRef>* waitFor);
  void stepFixedPoint();
  // The group at `index`, or nullptr (logged once) when the scene lacks it or it has no templates.
  RingSpawnGroup* usableGroup(int index);
  // One line per group at most, for the first fault the scene shows in it.
  void warnOnce(int group, const std::string& what);

  std::array<bool, kGroups> warned_{};
};

}  // namespace sk::world
