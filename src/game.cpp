#include "game.h"

#include "platform/reflect.h"

namespace sk {

void registerGameClasses(platform::ClassRegistry&) {}

}  // namespace sk
