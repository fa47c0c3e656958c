// The component classes of this room, registered with an app.
#include "platform/core/reflect.h"
#include "vehicles/ruvo_car.h"

namespace sk::vehicles {

void registerClasses(platform::ClassRegistry& registry) { registry.add<RuvoCar>("RuvoCar"); }

}  // namespace sk::vehicles
