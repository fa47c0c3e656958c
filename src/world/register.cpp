// The component classes of this room, registered with an app.
#include "platform/core/reflect.h"
#include "vehicles/ruvo_car_enemy.h"
#include "world/ruvo_spawn_around_object.h"
#include "world/ruvo_spawn_on_points.h"

namespace sk::world {

void registerClasses(platform::ClassRegistry& registry) {
  registry.add<RuvoSpawnOnPoints>("RuvoSpawnOnPoints");
  registry.add<RuvoSpawnAroundObject>("RuvoSpawnAroundObject");
  // The pursuit car lives with the vehicles but is registered here, beside the spawners that make it.
  registry.add<vehicles::RuvoCarEnemy>("RuvoCarEnemy");
}

}  // namespace sk::world
