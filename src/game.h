// The game's component classes, registered with an app.
#pragma once

namespace sk::platform {
class ClassRegistry;
}

namespace sk {

void registerGameClasses(platform::ClassRegistry& registry);

}  // namespace sk
