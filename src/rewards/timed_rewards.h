// TimedRewards: one reward every `maxTime` seconds. The countdown's start lives in the store, so time
// spent closed or in the background counts; the time left is always worked out from that start.
#pragma once

#include <vector>

#include "rewards/daily_rewards_core.h"
#include "rewards/reward.h"

namespace sk::rewards {

class TimedRewards : public DailyRewardsCore<TimedRewards> {
 public:
  Moment lastRewardTime;  // the countdown's start as loaded from the store
  float timer = 0;        // seconds left until the next claim
  float maxTime = 3600;   // seconds of one countdown
  bool isRewardRandom = false;
  std::vector<Reward> rewards;
  Signal<> onCanClaim;       // told once when the countdown has run out
  Signal<int> onClaimPrize;  // told the index of each claim

  void onStart() override;
  void onPause(bool paused) override;
  void TickTime() override;

  void LoadTimerData();
  void CheckCanClaim();
  // Claims the reward at that index; false (and a log line) when nothing is due or there is no such reward.
  bool ClaimReward(int rewardIdx);
  using RewardClock::GetFormattedTime;
  // The time left: "DD days HH:MM:SS" from one day on, else "HH:MM:SS".
  std::string GetFormattedTime() const;
  Reward GetReward(int index) const;
  void Reset();
  std::string GetTimedRewardsTimeKey() const;
  bool canClaimNow() const { return canClaim; }

  static void reflect(platform::Reflect<TimedRewards>& r);

 private:
  platform::Routine Begin();
  void recount();
  void storeStart();
  Moment start_;
  bool canClaim = false;
  std::string badTimeLogged_;
};

}  // namespace sk::rewards
