/*
 * Gathers the game's component classes into one ClassRegistry by calling each module's
 * registration function in turn, the platform's demo classes first. The modules' functions are
 * declared here by hand instead of through headers, so a signature that differs from the
 * definition shows up only when linking.
 */
#include "game.h"

#include "platform/automation/demo.h"
#include "platform/core/reflect.h"

namespace sk {

namespace run { void registerClasses(platform::ClassRegistry&); }
namespace vehicles { void registerClasses(platform::ClassRegistry&); }
namespace world {
void registerClasses(platform::ClassRegistry&);
void registerItemClasses(platform::ClassRegistry&);
}
namespace challenges { void registerClasses(platform::ClassRegistry&); }
namespace garage { void registerClasses(platform::ClassRegistry&); }
namespace presentation { void registerClasses(platform::ClassRegistry&); }
namespace services { void registerClasses(platform::ClassRegistry&); }
namespace rewards { void registerClasses(platform::ClassRegistry&); }

void registerGameClasses(platform::ClassRegistry& registry) {
  platform::registerDemoClasses(registry);
  run::registerClasses(registry);
  vehicles::registerClasses(registry);
  world::registerClasses(registry);
  // The world module registers in two parts, and each needs its own call.
  world::registerItemClasses(registry);
  challenges::registerClasses(registry);
  garage::registerClasses(registry);
  presentation::registerClasses(registry);
  services::registerClasses(registry);
  rewards::registerClasses(registry);
}

}  // namespace sk
