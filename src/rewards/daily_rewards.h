// DailyRewards: a calendar of rewards, one claim per 24 hours. A day's reward is due 24 hours after
// the previous claim; 48 hours or more without a claim start again at day 1; after the last day the
// list starts over. The claim time and day live in the store under this timer's keys.
#pragma once

#include <vector>

#include "rewards/daily_rewards_core.h"
#include "rewards/reward.h"

namespace sk::rewards {

class DailyRewards : public DailyRewardsCore<DailyRewards> {
 public:
  std::vector<Reward> rewards;  // day 1, day 2, …
  Moment lastRewardTime;        // the last claim, when hasLastRewardTime()
  int availableReward = 0;      // the day that can be claimed now; 0: none
  int lastReward = 0;           // the day claimed last; 0: none in this streak
  bool keepOpen = true;         // the calendar stays open after the reward message closes
  float debugTime = 0;          // seconds added to now, for trying the calendar out
  Signal<int> onClaimPrize;     // told the day of each claim

  void onStart() override;
  void onPause(bool paused) override;

  void CheckRewards();
  void ClaimPrize();
  // The reward of a day (1-based); an empty record for a day the list lacks.
  Reward GetReward(int day) const;
  // Seconds until the next claim; zero or less: a reward is due.
  double GetTimeDifference() const;
  void LoadDebugTime();
  void Reset();
  // Forgets the loaded claim time, as a reset does.
  void clearLastRewardTime() { hasLastRewardTime_ = false; }
  bool hasLastRewardTime() const { return hasLastRewardTime_; }
  std::string GetLastRewardKey() const;
  std::string GetLastRewardTimeKey() const;
  std::string GetDebugTimeKey() const;

  static void reflect(platform::Reflect<DailyRewards>& r);

 private:
  platform::Routine Begin();
  Moment claimMoment() const { return later(now, debugTime); }
  bool hasLastRewardTime_ = false;
  std::string badTimeLogged_;  // the unreadable stored text already reported
};

}  // namespace sk::rewards
