// The component classes of this room, registered with an app.
#include "challenges/challenge.h"
#include "challenges/power_up.h"
#include "platform/core/reflect.h"

namespace sk::challenges {

void registerClasses(platform::ClassRegistry& registry) {
  registry.add<PowerUp>("PowerUp");
  registry.add<Challenge>("Challenge");
  registry.add<ChallengeCompleted>("ChallengeCompleted");
}

}  // namespace sk::challenges
