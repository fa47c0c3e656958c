// The component classes of this room, registered with an app.
#include "platform/core/reflect.h"
#include "rewards/daily_rewards_interface.h"
#include "rewards/timed_rewards_interface.h"

namespace sk::rewards {

// Pairs each component type with a text name spelled like the type; for the timed reward these are
// the timer, its screen, a choice cell and the running-total listener. Renaming a class does not
// change its string.
void registerClasses(platform::ClassRegistry& registry) {
  registry.add<DailyRewards>("DailyRewards");
  registry.add<DailyRewardsInterface>("DailyRewardsInterface");
  registry.add<DailyRewardUI>("DailyRewardUI");
  registry.add<IntegrationDailyRewards>("IntegrationDailyRewards");
  registry.add<TimedRewards>("TimedRewards");
  registry.add<TimedRewardsInterface>("TimedRewardsInterface");
  registry.add<TimedRewardUI>("TimedRewardUI");
  registry.add<IntegrationTimedRewards>("IntegrationTimedRewards");
}

}  // namespace sk::rewards
