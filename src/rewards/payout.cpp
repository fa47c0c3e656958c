/*
 * Adds amounts to counters in the store and words the message for a claimed reward.
 */
#include "rewards/payout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sk::rewards {

void addSaturating(platform::Store& store, std::string_view key, int amount) {
  // Summed in 64 bits, since int could overflow: 2147483600 plus 100 is stored as 2147483647, and
  // an unset key counts from 0.
  const std::int64_t sum = static_cast<std::int64_t>(store.getInt(key, 0)) + amount;
  store.setInt(key, static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                              std::numeric_limits<int>::max())));
}

std::string rewardMessage(const Reward& r) {
  if (r.reward >= 1) return "You got " + std::to_string(r.reward) + " " + r.unit + "!";
  return "You got " + r.unit + "!";
}

}  // namespace sk::rewards
