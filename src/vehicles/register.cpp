// The component classes of this room, registered with an app.
#include "platform/reflect.h"

namespace sk::vehicles {

void registerClasses(platform::ClassRegistry& /*registry*/) {}

}  // namespace sk::vehicles
