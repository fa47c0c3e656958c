/*
 * Decides each frame which pursuer groups may act and places their copies at fixed points.
 * onUpdate recounts the tagged objects, tests each group's gate by score and count, and calls
 * stepGroup for the open ones. stepGroup checks the scene data with usable, runs the timer, and
 * picks one of three placements, which all end in copyAt. Group 3 has an extra latch,
 * checkdestroy, which stays closed until a delayed call of again opens it.
 */
#include "world/ruvo_spawn_on_points.h"

#include <algorithm>

#include "platform/core/app.h"
#include "run/ruvo_game_controller.h"

namespace sk::world {

using namespace sk::platform;

namespace {

// Seconds from the request in checkdestroy1 to the reopening of group 3's latch.
constexpr float kAgainDelay = 25;

}  // namespace

// The bands are tested in rising order, each upper bound included: 8 gives 2, 9 gives 3, 12 to 14
// give 0, and 15 gives 4. Group 0 needs a count below the cap, so 0 can never let it through.
int RuvoSpawnOnPoints::enemyCap(int score) {
  if (score <= 5) return 1;
  if (score <= 8) return 2;
  if (score <= 11) return 3;
  if (score <= 14) return 0;  // the band between the third and fourth car is closed on purpose
  return 4;
}

void RuvoSpawnOnPoints::onStart() {
  auto& shared = app().shared<SpawnOnPointsShared>();
  if (!shared.gameController)
    shared.gameController = Ref<run::RuvoGameController>(app().findComponent<run::RuvoGameController>());
}

void RuvoSpawnOnPoints::again() {
  app().log().write("again");
  checkdestroy = false;
}

void RuvoSpawnOnPoints::refreshLists() {
  auto fill = [this](std::vector<ObjectRef>& list, std::string_view tag) {
    list.clear();
    for (Object* o : app().findAllWithTag(tag)) list.push_back(o->ref());
  };
  fill(En, "Enemy");
  fill(En1, "Enemy2");
  fill(En6, "Enemy3");
  fill(En2, "Enemy4");
  fill(En3, "Enemy5");
  fill(En4, "Enemy6");
}

void RuvoSpawnOnPoints::onUpdate() {
  if (checkdestroy1) {
    // Runs before the isSpawning test, so a request is taken up while spawning is off. Clearing
    // the flag at once makes one request schedule one call instead of one per frame.
    invoke("again", kAgainDelay);
    checkdestroy1 = false;
  }
  refreshLists();
  if (!isSpawning) return;
  // The gates below index the groups by fixed numbers up to 8 without further checks, so a shorter
  // list must stop here.
  if (spawnGroups.size() < kGroups) {
    warnOnce("RuvoSpawnOnPoints on \"" + object().path() + "\": needs " + std::to_string(kGroups) +
             " spawnGroups, has " + std::to_string(spawnGroups.size()) + "; spawning skipped");
    return;
  }
  run::RuvoGameController* gc = app().shared<SpawnOnPointsShared>().gameController.get();
  const int score = gc ? gc->score : 0;

  // The count dates from the start of the frame and at most one copy is made per step, so the cap
  // is approached one copy at a time.
  if (!spawnGroups[0].spawnObjects.empty() && static_cast<int>(En.size()) < enemyCap(score))
    stepGroup(0, Placement::Points);
  // stepGroup stands last so that it runs only with the other conditions met. A step skipped for
  // scene faults returns false and leaves the latch open.
  if (En1.empty() && score >= 100 && !checkdestroy && stepGroup(3, Placement::Anchor)) checkdestroy = true;
  if (En2.empty() && score >= 300) stepGroup(4, Placement::Points);
  if (En3.empty() && score >= 450) stepGroup(5, Placement::Points);
  if (En4.empty() && score >= 600) stepGroup(6, Placement::Points);
  if (En6.empty() && score >= 1000) stepGroup(8, Placement::Anchor);
  // Groups 1, 2 and 7, like group 0, may be left without templates: testing here keeps usable from
  // logging them as faults.
  if (!spawnGroups[1].spawnObjects.empty()) stepGroup(1, Placement::Points);
  if (!spawnGroups[2].spawnObjects.empty()) stepGroup(2, Placement::Points);
  if (score >= 800 && !spawnGroups[7].spawnObjects.empty()) stepGroup(7, Placement::SumbrinPoints);
}

// Groups 3 … 6 and 8 are not tested for an empty list by their gates, and no placement tests its
// points: a scene that leaves them out has the group skipped, as if its gate were closed.
bool RuvoSpawnOnPoints::usable(int index, Placement placement) {
  const SpawnGroup& g = spawnGroups[static_cast<std::size_t>(index)];
  const char* missing = nullptr;
  // The first fault in this order is the one reported; templates are checked before points.
  if (g.spawnObjects.empty()) missing = "has no spawnObjects";
  else if (placement == Placement::Points && spawnPoints.empty()) missing = "places on spawnPoints, which is empty";
  else if (placement == Placement::SumbrinPoints && SpawnPointForSumbrin.empty())
    missing = "places on SpawnPointForSumbrin, which is empty";
  else if (placement == Placement::Anchor && !Hellicopter)
    missing = "places at Hellicopter, which is not set";
  if (!missing) return true;
  // One flag per group, whatever the fault: if templates are supplied later and the points turn
  // out to be missing, the group is skipped silently.
  bool& done = warnedGroup_[static_cast<std::size_t>(index)];
  if (!done)
    app().log().write("RuvoSpawnOnPoints on \"" + object().path() + "\": spawnGroups[" + std::to_string(index) +
                      "] " + missing + "; the group is skipped");
  done = true;
  return false;
}

// The result says whether the group was usable, not whether a copy was made: a frame that only
// counts down returns true as well, and group 3's latch closes on either.
bool RuvoSpawnOnPoints::stepGroup(int index, Placement placement) {
  if (!usable(index, placement)) return false;
  SpawnGroup& g = spawnGroups[static_cast<std::size_t>(index)];
  // The count changes only here and at the restart below, so a group whose gate closes with 1.5 s
  // left resumes at 1.5 s when it opens again.
  if (g.spawnRateCount > 0) {
    g.spawnRateCount -= app().deltaTime();
    return true;
  }
  switch (placement) {
    case Placement::Points:
      Spawn(g.spawnObjects, g.spawnIndex);
      break;
    case Placement::SumbrinPoints:
      Spawn1(g.spawnObjects, g.spawnIndex);
      break;
    case Placement::Anchor:
      Spawn2(g.spawnObjects, g.spawnIndex);
      break;
  }
  g.spawnIndex += 1;
  // With three templates the order is 0, 1, 2, 0. Index and timer move on even when copyAt created
  // nothing, so an empty entry costs one full interval.
  if (g.spawnIndex > static_cast<int>(g.spawnObjects.size()) - 1) g.spawnIndex = 0;
  g.spawnRateCount = g.spawnRate;
  return true;
}

void RuvoSpawnOnPoints::Spawn(const std::vector<TemplateRef>& spawnArray, int spawnIndex) {
  copyAt(spawnArray, spawnIndex, pickPoint(spawnPoints, "spawnPoints"));
}

void RuvoSpawnOnPoints::Spawn1(const std::vector<TemplateRef>& spawnArray, int spawnIndex) {
  copyAt(spawnArray, spawnIndex, pickPoint(SpawnPointForSumbrin, "SpawnPointForSumbrin"));
}

void RuvoSpawnOnPoints::Spawn2(const std::vector<TemplateRef>& spawnArray, int spawnIndex) {
  // usable already rules this out for group steps; the test serves direct calls of this public
  // method.
  if (!Hellicopter)
    warnOnce("RuvoSpawnOnPoints on \"" + object().path() +
             "\": Hellicopter is not set; copies stay at their template's place");
  copyAt(spawnArray, spawnIndex, Hellicopter.get());
}

Object* RuvoSpawnOnPoints::pickPoint(const std::vector<ObjectRef>& points, const char* listName) {
  if (points.empty()) {
    warnOnce("RuvoSpawnOnPoints on \"" + object().path() + "\": " + listName +
             " is empty; copies stay at their template's place");
    return nullptr;
  }
  // The upper bound is excluded, as the result is used as an index: four points give 0 to 3. A
  // chosen entry whose object is gone yields null, which copyAt accepts.
  const int k = app().random().range(0, static_cast<int>(points.size()));
  return points[static_cast<std::size_t>(k)].get();
}

void RuvoSpawnOnPoints::copyAt(const std::vector<TemplateRef>& spawnArray, int spawnIndex, Object* at) {
  if (spawnIndex < 0 || spawnIndex >= static_cast<int>(spawnArray.size())) {
    warnOnce("RuvoSpawnOnPoints on \"" + object().path() + "\": spawnIndex " + std::to_string(spawnIndex) +
             " lies outside its group's spawnObjects; nothing is created");
    return;
  }
  const Object* tpl = spawnArray[static_cast<std::size_t>(spawnIndex)].get();
  if (!tpl) return;
  // Without a point the copy stays where its template stands.
  CopyDef def;
  if (at) {
    const Vec3 p = at->position();
    // Only the ground position of the point is used: a point at (12, 3, -7) puts the copy at (12,
    // 0, -7).
    def.position = Vec3(p.x, 0, p.z);
  }
  app().instantiate(*tpl, def);
}

void RuvoSpawnOnPoints::warnOnce(const std::string& line) {
  // The whole line is the key and the list belongs to this component, so different faults each get
  // their own line.
  if (std::find(warned_.begin(), warned_.end(), line) != warned_.end()) return;
  warned_.push_back(line);
  app().log().write(line);
}

void RuvoSpawnOnPoints::reflect(Reflect<RuvoSpawnOnPoints>& r) {
  r.field("isSpawning", &RuvoSpawnOnPoints::isSpawning)
      .field("spawnPoints", &RuvoSpawnOnPoints::spawnPoints)
      .field("spawnGroups", &RuvoSpawnOnPoints::spawnGroups)
      .field("En", &RuvoSpawnOnPoints::En)
      .field("En1", &RuvoSpawnOnPoints::En1)
      .field("En2", &RuvoSpawnOnPoints::En2)
      .field("En3", &RuvoSpawnOnPoints::En3)
      .field("En4", &RuvoSpawnOnPoints::En4)
      .field("En6", &RuvoSpawnOnPoints::En6)
      .field("checkdestroy", &RuvoSpawnOnPoints::checkdestroy)
      .field("checkdestroy1", &RuvoSpawnOnPoints::checkdestroy1)
      .field("SpawnPointForSumbrin", &RuvoSpawnOnPoints::SpawnPointForSumbrin)
      .field("Hellicopter", &RuvoSpawnOnPoints::Hellicopter);
  // onUpdate schedules this action by the same name, so the two strings must change together.
  r.action("again", &RuvoSpawnOnPoints::again);
}

}  // namespace sk::world
