/*
 * Works out which day's reward may be claimed and records claims in the store. onStart runs Begin,
 * which waits until the time is known or has failed; on success it loads the debug offset and
 * checks the rewards before telling onInitialize. CheckRewards rebuilds availableReward and
 * lastReward from the store, so ClaimPrize writes there and calls it again. GetTimeDifference
 * relies on the claim time that the latest CheckRewards loaded.
 */
#include "rewards/daily_rewards.h"

#include <cmath>
#include <limits>

#include "platform/store/store.h"
#include "run/keys.h"

namespace sk::rewards {

using namespace platform;

namespace {
constexpr double kDay = 86400;
// What a never-made claim reads as: so long ago that a reward is due.
constexpr double kLongAgo = -1.0e12;
}  // namespace

void DailyRewards::onStart() {
  if (!duplicate) startRoutine(Begin());
}

Routine DailyRewards::Begin() {
  const RoutineId init = startRoutine(InitializeDate());
  co_await WaitRoutine{init.index, init.generation};
  if (isErrorConnect) {
    onInitialize(true, errorMessage);
    co_return;
  }
  // The offset must be loaded before the check, because claimMoment adds it to now.
  LoadDebugTime();
  CheckRewards();
  onInitialize(false, "");
}

void DailyRewards::onPause(bool paused) {
  if (!isInitialized || duplicate) return;
  // The base reloads now on resume, so the check after it counts the time spent away.
  RewardClock::onPause(paused);
  CheckRewards();
}

void DailyRewards::CheckRewards() {
  const Store& store = app().store();
  const std::string text = store.getText(GetLastRewardTimeKey(), "");
  lastReward = std::max(0, store.getInt(GetLastRewardKey(), 0));
  hasLastRewardTime_ = false;
  // Nothing is due while the time is unknown, and an empty list has nothing to give.
  if (!isInitialized || rewards.empty()) {
    availableReward = 0;
    return;
  }
  if (text.empty()) {
    availableReward = 1;
    return;
  }
  const std::optional<Moment> last = parseRoundTrip(text);
  if (!last) {
    // CheckRewards runs often, so a bad text is logged once, until a different bad text turns up.
    if (badTimeLogged_ != text) {
      badTimeLogged_ = text;
      app().log().write("ID " + std::to_string(instanceId) + " stored claim time \"" + text +
                        "\" is not a time: it counts as no claim");
    }
    availableReward = 1;
    return;
  }
  lastRewardTime = *last;
  hasLastRewardTime_ = true;
  // Whole days between the instants, whichever is later.
  const auto gap = claimMoment().utc - lastRewardTime.utc;
  // The division drops the remainder: a gap of 47 hours gives 1 and continues the streak, 48 hours
  // gives 2 and restarts it.
  const auto days = (gap < Ticks::zero() ? -gap : gap) / std::chrono::hours(24);
  const int count = static_cast<int>(rewards.size());
  if (days == 0) {
    availableReward = 0;
  } else if (days == 1) {
    // With 7 rewards, day 7 is followed by day 1, and lastReward 0 leaves no cell shown as
    // claimed.
    if (lastReward >= count) {
      availableReward = 1;
      lastReward = 0;
    } else {
      availableReward = lastReward + 1;
      app().log().write("ID " + std::to_string(instanceId) + " Player can claim prize " + std::to_string(availableReward));
    }
  } else {
    availableReward = 1;
    lastReward = 0;
  }
}

void DailyRewards::ClaimPrize() {
  if (isInitialized && availableReward >= 1) {
    const int day = availableReward;
    onClaimPrize(day);
    app().log().write("ID " + std::to_string(instanceId) + " Reward [" + describe(GetReward(day)) + "] Claimed!");
    Store& store = app().store();
    store.setInt(GetLastRewardKey(), day);
    store.setText(GetLastRewardTimeKey(), formatRoundTrip(claimMoment()));
    // Only whole hours are kept: 5400 seconds is stored as 1 and loads back as 3600. The clamp
    // keeps the value within int before the cast.
    const double hours = std::trunc(debugTime / 3600.0);
    store.setInt(GetDebugTimeKey(), static_cast<int>(std::clamp(hours, -2.0e9, 2.0e9)));
  } else {
    app().log().write("Error! The player is trying to claim the same reward twice.");
  }
  // The claim just stored is 0 days old, so availableReward falls to 0 and a second call only
  // logs.
  CheckRewards();
}

Reward DailyRewards::GetReward(int day) const {
  if (day < 1 || day > static_cast<int>(rewards.size())) return {};
  return rewards[static_cast<std::size_t>(day - 1)];
}

double DailyRewards::GetTimeDifference() const {
  if (!hasLastRewardTime_) return kLongAgo;
  // A claim made 6 hours ago gives -21600 + 86400 = 64800 seconds left.
  return secondsBetween(claimMoment(), lastRewardTime) + kDay;
}

void DailyRewards::LoadDebugTime() {
  debugTime = static_cast<float>(app().store().getInt(GetDebugTimeKey(), 0)) * 3600.0f;
}

void DailyRewards::Reset() {
  // Only the store is cleared; the offset and claim time in memory are left to the caller.
  Store& store = app().store();
  store.deleteKey(GetLastRewardKey());
  store.deleteKey(GetLastRewardTimeKey());
  store.deleteKey(GetDebugTimeKey());
}

std::string DailyRewards::GetLastRewardKey() const { return keyFor(run::keys::LastReward); }
std::string DailyRewards::GetLastRewardTimeKey() const { return keyFor(run::keys::LastRewardTime); }
std::string DailyRewards::GetDebugTimeKey() const { return keyFor(run::keys::DebugTime); }

void DailyRewards::reflect(Reflect<DailyRewards>& r) {
  reflectCore(r);
  r.field("rewards", &DailyRewards::rewards)
      .field("availableReward", &DailyRewards::availableReward)
      .field("lastReward", &DailyRewards::lastReward)
      .field("keepOpen", &DailyRewards::keepOpen)
      .field("debugTime", &DailyRewards::debugTime);
  r.action("ClaimPrize", &DailyRewards::ClaimPrize)
      .action("CheckRewards", &DailyRewards::CheckRewards)
      .action("Reset", &DailyRewards::Reset);
}

}  // namespace sk::rewards
