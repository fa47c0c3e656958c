// The component classes of this room, registered with an app.
#include "platform/core/reflect.h"
#include "services/ads_director.h"

namespace sk::services {

void registerClasses(platform::ClassRegistry& registry) {
  registry.add<AdsDirector>("AdsDirector");
  registry.add<ads>("ads");
  registry.add<Showads>("Showads");
  registry.add<Skiptask>("Skiptask");
}

}  // namespace sk::services
