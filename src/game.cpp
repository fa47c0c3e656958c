#include "game.h"

#include "platform/demo.h"
#include "platform/reflect.h"

namespace sk {

void registerGameClasses(platform::ClassRegistry& registry) {
  platform::registerDemoClasses(registry);
}

}  // namespace sk
