// The world's items, obstacles and small behaviours, and the flying pursuers, registered with an app.
// (The ring spawner is registered with the spawners, in register.cpp.)
#include "platform/core/reflect.h"
#include "vehicles/ruvo_car_hellicopter.h"
#include "vehicles/ruvo_carmissile.h"
#include "world/default.h"
#include "world/destroy.h"
#include "world/destroy_with_player_distone.h"
#include "world/movo.h"
#include "world/ruvo_item.h"
#include "world/ruvo_obstacle.h"
#include "world/ruvo_remove_after_time.h"
#include "world/speeddown.h"

namespace sk::world {

void registerItemClasses(platform::ClassRegistry& registry) {
  registry.add<vehicles::RuvoCarHellicopter>("RuvoCarHellicopter");
  registry.add<vehicles::RuvoCarmissile>("RuvoCarmissile");
  registry.add<vehicles::RuvoCarmissile1>("RuvoCarmissile1");
  registry.add<RuvoItem>("RuvoItem");
  registry.add<RuvoObstacle>("RuvoObstacle");
  registry.add<DestroyWithPlayerDistone>("DestroyWithPlayerDistone");
  registry.add<RuvoRemoveAfterTime>("RuvoRemoveAfterTime");
  registry.add<Destroy>("Destroy");
  registry.add<movo>("movo");
  registry.add<speeddown>("speeddown");
  registry.add<Default>("Default");
}

}  // namespace sk::world
