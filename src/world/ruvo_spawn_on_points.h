// RuvoSpawnOnPoints: brings pursuers into a run at fixed spawn points, by score band and group timers.
//
// Nine groups with fixed roles by index (0 … 8). Every frame the live objects of six pursuer tags
// are counted; then, while `isSpawning`, each group whose gate is open counts its timer down or, when
// the timer has run out, copies its next template (cyclic) and restarts the timer. A closed gate
// stops the group's timer too.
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

// Class-wide values of RuvoSpawnOnPoints (one per app run).
struct SpawnOnPointsShared {
  platform::Ref<run::RuvoGameController> gameController;
};

class RuvoSpawnOnPoints : public platform::Component {
 public:
  static constexpr int kGroups = 9;

  bool isSpawning = false;
  std::vector<platform::ObjectRef> spawnPoints;
  std::vector<SpawnGroup> spawnGroups;
  // Live objects per tag, refreshed every frame: "Enemy", "Enemy2", "Enemy4", "Enemy5", "Enemy6",
  // "Enemy3". Only their counts matter.
  std::vector<platform::ObjectRef> En, En1, En2, En3, En4, En6;
  bool checkdestroy = false;   // latch of group 3, cleared by `again`
  bool checkdestroy1 = false;  // set by a destroyed homing missile; asks for `again` in 25 s
  std::vector<platform::ObjectRef> SpawnPointForSumbrin;
  platform::ObjectRef Hellicopter;

  void onStart() override;
  void onUpdate() override;
  void again();
  // Placement: a copy of spawnArray[spawnIndex] at a random spawn point, at a random Sumbrin point,
  // or at the Hellicopter anchor; always at height 0 with the template's rotation.
  void Spawn(const std::vector<platform::TemplateRef>& spawnArray, int spawnIndex);
  void Spawn1(const std::vector<platform::TemplateRef>& spawnArray, int spawnIndex);
  void Spawn2(const std::vector<platform::TemplateRef>& spawnArray, int spawnIndex);

  // How many "Enemy" objects group 0 keeps alive at this score; 0 closes the group.
  static int enemyCap(int score);

  static void reflect(platform::Reflect<RuvoSpawnOnPoints>& r);

 private:
  enum class Placement { Points, SumbrinPoints, Anchor };
  void refreshLists();
  // The group's step (timer or copy); false when the scene breaks its limits and it was skipped.
  bool stepGroup(int index, Placement placement);
  // Whether the group has templates and the points its placement needs; logs once per group if not.
  bool usable(int index, Placement placement);
  void copyAt(const std::vector<platform::TemplateRef>& spawnArray, int spawnIndex, platform::Object* at);
  platform::Object* pickPoint(const std::vector<platform::ObjectRef>& points, const char* listName);
  void warnOnce(const std::string& line);

  std::vector<std::string> warned_;  // scene faults already logged
  std::array<bool, kGroups> warnedGroup_{};  // groups whose skipping is already logged
};

}  // namespace sk::world
