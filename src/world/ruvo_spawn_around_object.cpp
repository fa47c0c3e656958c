/*
 * Populates a ring around a moving center. Each frame first recounts the tagged objects and
 * refills the center, then walks the groups in a fixed order, each step either running a timer
 * down or making one copy through Spawn. Group 4 has no timer and goes through stepFixedPoint
 * instead. The score comes from a controller reference shared by the spawners of an app, and that
 * controller also supplies the ground layers for the placement ray.
 */
#include "world/ruvo_spawn_around_object.h"

#include "platform/core/app.h"
#include "platform/physics/physics.h"
#include "run/ruvo_game_controller.h"

namespace sk::world {

using namespace sk::platform;

namespace {

constexpr int kEnemyCap = 3;  // group 1 runs while at most this many "Enemy" objects live

// A group and the lowest score that opens it, that score included.
struct ScoreGate {
  int group;
  int minScore;
};

}  // namespace

void RuvoSpawnAroundObject::onStart() {
  auto& shared = app().shared<SpawnAroundObjectShared>();
  if (!shared.gameController)
    shared.gameController = Ref<run::RuvoGameController>(app().findComponent<run::RuvoGameController>());
}

void RuvoSpawnAroundObject::refreshLists() {
  auto fill = [this](std::vector<ObjectRef>& list, std::string_view tag) {
    list.clear();
    for (Object* o : app().findAllWithTag(tag)) list.push_back(o->ref());
  };
  fill(Ene, "Enemy");
  fill(Ene1, "Enemy2");
  fill(Ene2, "Enemy3");
  fill(Ene3, "Enemy4");
  fill(Ene4, "Enemy5");
  fill(Ene5, "Enemy6");
  fill(Ene6, "Enemy7");
}

// The center follows a player vehicle that is replaced after a continue.
void RuvoSpawnAroundObject::refreshCenter() {
  // A center that is still set is kept, so the tag search runs only after the reference has become
  // empty. With an empty tag the center is whatever the scene assigned.
  if (spawnAroundObject || spawnAroundTag.empty()) return;
  if (Object* o = app().findWithTag(spawnAroundTag)) spawnAroundObject = o->ref();
}

void RuvoSpawnAroundObject::onUpdate() {
  // The lists are taken once, before any group steps, so a copy made in this frame does not count
  // against a gate until the next one.
  refreshLists();
  refreshCenter();
  if (!isSpawning) return;
  const run::RuvoGameController* gc = app().shared<SpawnAroundObjectShared>().gameController.get();
  // Without a controller the score is 0: groups 0, 3 and 1 can still run, the score groups stay
  // closed.
  const int score = gc ? gc->score : 0;

  stepGroup(0, nullptr);
  stepGroup(3, nullptr);
  if (score >= 1000 && Ene2.empty()) stepFixedPoint();
  // The cap is tested before the copy is made: with three living the group may add a fourth, and
  // with four its timer stands still.
  if (static_cast<int>(Ene.size()) <= kEnemyCap) stepGroup(1, nullptr);
  // Groups that open by score and then wait for the absence of their own pursuer tag.
  const std::pair<ScoreGate, const std::vector<ObjectRef>*> gated[] = {
      {{2, 100}, &Ene1}, {{5, 300}, &Ene3}, {{6, 450}, &Ene4}, {{7, 600}, &Ene5}, {{8, 600}, &Ene6}};
  // At score 450 groups 2, 5 and 6 step and 7 and 8 do not. The list goes along to stepGroup
  // rather than closing the gate here, so the timer runs while the group's pursuer lives.
  for (const auto& [gate, waitFor] : gated)
    if (score >= gate.minScore) stepGroup(gate.group, waitFor);
}

RingSpawnGroup* RuvoSpawnAroundObject::usableGroup(int index) {
  if (index >= static_cast<int>(spawnGroups.size())) {
    warnOnce(index, "has " + std::to_string(spawnGroups.size()) + " spawnGroups; group " +
                        std::to_string(index) + " is skipped");
    return nullptr;
  }
  RingSpawnGroup& g = spawnGroups[static_cast<std::size_t>(index)];
  if (g.spawnObjects.empty()) {
    warnOnce(index, "spawnGroups[" + std::to_string(index) + "] has no spawnObjects; the group is skipped");
    return nullptr;
  }
  return &g;
}

void RuvoSpawnAroundObject::stepGroup(int index, const std::vector<ObjectRef>* waitFor) {
  RingSpawnGroup* g = usableGroup(index);
  if (!g) return;
  // A frame either counts or creates, never both. With spawnRate 1 and frames of 0.4 s the count
  // goes 1, 0.6, 0.2, -0.2, and the copy comes in the fourth frame; the overshoot is dropped when
  // the count restarts.
  if (g->spawnRateCount > 0) {
    g->spawnRateCount -= app().deltaTime();
    return;
  }
  // The count is left at or below zero here, so the copy is made in the first frame that finds the
  // list empty.
  if (waitFor && !waitFor->empty()) return;  // tried again next frame
  const int n = static_cast<int>(g->spawnObjects.size());
  if (g->spawnIndex < 0 || g->spawnIndex >= n)
    warnOnce(index, "spawnGroups[" + std::to_string(index) + "].spawnIndex " + std::to_string(g->spawnIndex) +
                        " lies outside its spawnObjects; that step creates nothing");
  // A missing template creates nothing, yet the group moves on as if it had.
  Spawn(g->spawnObjects, g->spawnIndex, g->spawnObjectDistance);
  g->spawnIndex += 1;
  // Wraps to the first template; an index beyond the end also returns to 0, while a negative one
  // climbs by one per due step until it is valid.
  if (g->spawnIndex > n - 1) g->spawnIndex = 0;
  g->spawnRateCount = g->spawnRate;
}

// Group 4: a copy of its first template at the first Spawnpoint in every frame its condition holds;
// the condition is tested again next frame, so the template must carry the tag it waits for.
void RuvoSpawnAroundObject::stepFixedPoint() {
  constexpr int kGroup = 4;
  RingSpawnGroup* g = usableGroup(kGroup);
  if (!g) return;
  const Object* point = Spawnpoint.empty() ? nullptr : Spawnpoint.front().get();
  if (!point) {
    warnOnce(kGroup, "Spawnpoint has no first entry; group 4 is skipped");
    return;
  }
  const Object* tpl = g->spawnObjects.front().get();
  if (!tpl) return;
  if (!tpl->compareTag("Enemy3")) {
    warnOnce(kGroup, "the first template of spawnGroups[4] (\"" + tpl->name() +
                         "\") is not tagged \"Enemy3\"; group 4 is skipped");
    return;
  }
  app().instantiate(*tpl, {.position = point->position(), .rotation = point->rotation()});
}

Object* RuvoSpawnAroundObject::Spawn(const std::vector<TemplateRef>& spawnArray, int spawnIndex,
                                     Vec2 spawnGap) {
  if (spawnIndex < 0 || spawnIndex >= static_cast<int>(spawnArray.size())) return nullptr;
  const Object* tpl = spawnArray[static_cast<std::size_t>(spawnIndex)].get();
  if (!tpl) return nullptr;
  Object& copy = app().instantiate(*tpl);
  // Without a center the ring is laid around the template's own place.
  if (const Object* center = spawnAroundObject.get()) copy.setPosition(center->position());
  Random& random = app().random();
  copy.setRotation(quatFromEuler({0, static_cast<float>(random.range(0, 360)), 0}));
  // The turn must come before this move: the distance is measured along the copy's own forward
  // axis, which puts it on the ring facing outward.
  copy.translate({0, 0, random.range(spawnGap.x, spawnGap.y)}, Space::Self);
  const run::RuvoGameController* gc = app().shared<SpawnAroundObjectShared>().gameController.get();
  // Cast only after the move, since the ground is needed at the final spot. From a copy at height
  // 2 the ray runs from 7 down to -93, so ground more than 5 above the copy is not found. On a
  // miss the copy keeps the height it has.
  const RaycastHit hit = raycast(app(), {.origin = copy.position() + Vec3(0, kRayHeight, 0),
                                         .direction = {0, -1, 0},
                                         .maxDistance = kRayLength,
                                         .layerMask = gc ? gc->groundLayer : 0});
  if (hit) copy.setPosition(hit.point);
  return &copy;
}

void RuvoSpawnAroundObject::warnOnce(int group, const std::string& what) {
  // The group number is the index, so it must stay below kGroups. A second, different fault in the
  // same group is not logged.
  bool& done = warned_[static_cast<std::size_t>(group)];
  if (done) return;
  done = true;
  app().log().write("RuvoSpawnAroundObject on \"" + object().path() + "\": " + what);
}

void RuvoSpawnAroundObject::reflect(Reflect<RuvoSpawnAroundObject>& r) {
  r.field("Ene", &RuvoSpawnAroundObject::Ene)
      .field("Ene1", &RuvoSpawnAroundObject::Ene1)
      .field("Ene2", &RuvoSpawnAroundObject::Ene2)
      .field("Ene3", &RuvoSpawnAroundObject::Ene3)
      .field("Ene4", &RuvoSpawnAroundObject::Ene4)
      .field("Ene5", &RuvoSpawnAroundObject::Ene5)
      .field("Ene6", &RuvoSpawnAroundObject::Ene6)
      .field("Spawnpoint", &RuvoSpawnAroundObject::Spawnpoint)
      .field("spawnAroundTag", &RuvoSpawnAroundObject::spawnAroundTag)
      .field("spawnAroundObject", &RuvoSpawnAroundObject::spawnAroundObject)
      .field("isSpawning", &RuvoSpawnAroundObject::isSpawning)
      .field("spawnGroups", &RuvoSpawnAroundObject::spawnGroups);
}

}  // namespace sk::world
