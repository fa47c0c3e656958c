/*
 * Runs a countdown whose start is kept in the store and lets one reward be claimed when it ends.
 * Begin waits for InitializeDate, loads the start and reports through onInitialize. After that,
 * TickTime works out the time left again, and CheckCanClaim raises canClaim and tells onCanClaim
 * when none is left. ClaimReward lowers the flag and stores a new start.
 */
#include "rewards/timed_rewards.h"

#include <cmath>
#include <cstdio>

#include "platform/store/store.h"
#include "run/keys.h"

namespace sk::rewards {

using namespace platform;

void TimedRewards::onStart() {
  if (!duplicate) startRoutine(Begin());
}

Routine TimedRewards::Begin() {
  const RoutineId init = startRoutine(InitializeDate());
  co_await WaitRoutine{init.index, init.generation};
  if (isErrorConnect) {
    onInitialize(true, errorMessage);
    co_return;
  }
  // Loaded before onInitialize is told, because the screen writes out the time left as soon as it
  // hears.
  LoadTimerData();
  onInitialize(false, "");
  CheckCanClaim();
}

void TimedRewards::onPause(bool paused) {
  if (!isInitialized || duplicate) return;
  RewardClock::onPause(paused);
  LoadTimerData();
  CheckCanClaim();
}

// With a start of 10:00:00, a maxTime of 3600 and now at 10:45:00, 900 seconds are left; an
// overdue countdown gives a negative number.
void TimedRewards::recount() {
  const double left = secondsBetween(now, later(start_, maxTime));
  timer = static_cast<float>(std::fmax(-1.0e30, std::fmin(1.0e30, left)));
}

void TimedRewards::LoadTimerData() {
  const std::string text = app().store().getText(GetTimedRewardsTimeKey(), "");
  std::optional<Moment> stored = text.empty() ? std::nullopt : parseRoundTrip(text);
  // Loading runs again on every pause change, so the same unreadable text is logged only once.
  if (!text.empty() && !stored && badTimeLogged_ != text) {
    badTimeLogged_ = text;
    app().log().write("ID " + std::to_string(instanceId) + " stored countdown start \"" + text +
                      "\" is not a time: a new countdown starts");
  }
  if (stored) {
    lastRewardTime = *stored;
    // A start ahead of now (a clock set back) would stretch the countdown past its length.
    start_ = stored->utc > now.utc ? now : *stored;
  } else {
    start_ = now;
  }
  recount();
}

void TimedRewards::storeStart() {
  Store& store = app().store();
  const std::string key = GetTimedRewardsTimeKey();
  const std::string text = formatRoundTrip(start_);
  // Called on each tick while the countdown runs, so the store is written only when the text
  // differs.
  if (store.getText(key, "") != text) store.setText(key, text);
}

void TimedRewards::CheckCanClaim() {
  // canClaim stays up until a claim, which keeps onCanClaim from being told again on later ticks.
  if (!isInitialized || canClaim) return;
  if (timer > 0) {
    storeStart();
  } else {
    canClaim = true;
    onCanClaim();
  }
}

void TimedRewards::TickTime() {
  RewardClock::TickTime();
  if (!isInitialized || canClaim) return;
  recount();
  CheckCanClaim();
}

bool TimedRewards::ClaimReward(int rewardIdx) {
  if (!isInitialized || !canClaim || rewardIdx < 0 || rewardIdx >= static_cast<int>(rewards.size())) {
    app().log().write("ID " + std::to_string(instanceId) + " timed reward " + std::to_string(rewardIdx) +
                      " cannot be claimed now");
    return false;
  }
  // The new countdown starts at the claim, and the claim is stored in its own frame.
  start_ = now;
  storeStart();
  timer = maxTime;
  // Lowered before the listeners are told, so a claim made from inside one of them is refused.
  canClaim = false;
  onClaimPrize(rewardIdx);
  return true;
}

std::string TimedRewards::GetFormattedTime() const {
  const double left = std::fmax(0.0, std::fmin(static_cast<double>(timer), 9.0e15));
  // 90061 seconds make 1 whole day; formatSpan drops days itself, so the result is "01 days
  // 01:01:01".
  const auto days = static_cast<long long>(left / 86400);
  if (days < 1) return formatSpan(left);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld days ", days);
  return buf + formatSpan(left);
}

Reward TimedRewards::GetReward(int index) const {
  if (index < 0 || index >= static_cast<int>(rewards.size())) return {};
  return rewards[static_cast<std::size_t>(index)];
}

// Makes a reward due at once. The stored start is deleted, and the next claim writes a new one.
void TimedRewards::Reset() {
  app().store().deleteKey(GetTimedRewardsTimeKey());
  canClaim = true;
  timer = 0;
  onCanClaim();
}

std::string TimedRewards::GetTimedRewardsTimeKey() const { return keyFor(run::keys::TimedRewardsTime); }

void TimedRewards::reflect(Reflect<TimedRewards>& r) {
  reflectCore(r);
  r.field("timer", &TimedRewards::timer)
      .field("maxTime", &TimedRewards::maxTime)
      .field("isRewardRandom", &TimedRewards::isRewardRandom)
      .field("rewards", &TimedRewards::rewards)
      .field("canClaim", &TimedRewards::canClaim);
  r.action("Reset", &TimedRewards::Reset);
}

}  // namespace sk::rewards
