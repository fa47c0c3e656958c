// The component classes of this room, registered with an app.
#include "platform/reflect.h"

namespace sk::run {

void registerClasses(platform::ClassRegistry& /*registry*/) {}

}  // namespace sk::run
