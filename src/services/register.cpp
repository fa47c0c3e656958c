// The component classes of this room, registered with an app.
#include "platform/core/reflect.h"
#include "services/ads_director.h"
#include "services/share_and_rate.h"
#include "services/ui_handler.h"

namespace sk::services {

void registerClasses(platform::ClassRegistry& registry) {
  registry.add<AdsDirector>("AdsDirector");
  registry.add<ads>("ads");
  registry.add<Showads>("Showads");
  registry.add<Skiptask>("Skiptask");
  registry.add<ShareAndRate>("ShareAndRate");
  registry.add<UIHandler>("UIHandler");
}

}  // namespace sk::services
