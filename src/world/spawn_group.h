// One spawn group: templates made in turn on a timer. Both spawners declare their groups with it.
#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::world {

struct SpawnGroup {
  std::vector<platform::TemplateRef> spawnObjects;
  float spawnRate = 5;                       // seconds between two creations
  float spawnRateCount = 0;                  // seconds left; at 0 or below the next open step creates
  int spawnIndex = 0;                        // next template in spawnObjects
  platform::Vec2 spawnObjectDistance{0, 1};  // (min, max); read only by the ring spawner

  static void reflect(platform::Reflect<SpawnGroup>& r) {
    r.field("spawnObjects", &SpawnGroup::spawnObjects)
        .field("spawnRate", &SpawnGroup::spawnRate)
        .field("spawnRateCount", &SpawnGroup::spawnRateCount)
        .field("spawnIndex", &SpawnGroup::spawnIndex)
        .field("spawnObjectDistance", &SpawnGroup::spawnObjectDistance);
  }
};

}  // namespace sk::world
