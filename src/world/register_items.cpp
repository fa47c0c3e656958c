// Helicopters, missiles, the ring spawner, coins, obstacles and the small world behaviours.
#include "platform/reflect.h"

namespace sk::world {

void registerItemClasses(platform::ClassRegistry& /*registry*/) {}

}  // namespace sk::world
