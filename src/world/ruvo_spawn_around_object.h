// RuvoSpawnAroundObject: the ring spawner that places its groups around the player. For now only its
// master switch, which the game controller turns on and off with the other spawner.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace sk::world {

class RuvoSpawnAroundObject : public platform::Component {
 public:
  bool isSpawning = false;

  static void reflect(platform::Reflect<RuvoSpawnAroundObject>& r) {
    r.field("isSpawning", &RuvoSpawnAroundObject::isSpawning);
  }
};

}  // namespace sk::world
