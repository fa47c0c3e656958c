// Paying claimed amounts into stored counters, which saturate rather than wrap.
#pragma once

#include <string>
#include <string_view>

#include "platform/store/store.h"
#include "rewards/reward.h"

namespace sk::rewards {

void addSaturating(platform::Store& store, std::string_view key, int amount);

// "You got 50 coins!", or "You got a chest!" for a reward without an amount.
std::string rewardMessage(const Reward& r);

}  // namespace sk::rewards
