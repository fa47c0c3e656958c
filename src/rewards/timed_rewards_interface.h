// The timed reward's screen on the timer's object: the countdown, the claim button, the choice panel
// and the reward message; and a listener that keeps a running total of what was claimed.
#pragma once

#include <vector>

#include "platform/ui/ui.h"
#include "rewards/reward_integration.h"
#include "rewards/timed_rewards.h"

namespace sk::rewards {

// One cell of the choice panel.
class TimedRewardUI : public platform::Component {
 public:
  platform::Ref<platform::Text> textReward;
  platform::Ref<platform::Text> textUnit;
  platform::Ref<platform::Image> imageReward;
  platform::Ref<platform::Button> button;
  Reward reward;

  void Initialize();
  static void reflect(platform::Reflect<TimedRewardUI>& r);
};

class TimedRewardsInterface : public platform::Component {
 public:
  platform::ObjectRef canvas;
  bool isDebug = false;
  platform::ObjectRef panelDebug;
  platform::Ref<platform::Button> buttonReset;
  platform::Ref<platform::Button> buttonReloadScene;
  platform::Ref<platform::Button> buttonClaim;
  platform::Ref<platform::Text> textInfo;
  platform::ObjectRef panelReward;
  platform::Ref<platform::Text> textReward;
  platform::Ref<platform::Image> imageRewardMessage;
  platform::Ref<platform::Button> buttonCloseReward;
  platform::ObjectRef panelAvailableRewards;
  platform::ObjectRef rewardTemplate;
  platform::Ref<platform::Button> buttonCloseAvailable;
  platform::ObjectRef rewardsGroup;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onStart() override;
  void onUpdate() override;

  void OnInitialize(bool error, const std::string& errorMessage);
  void OnCanClaim();
  void UpdateTextInfo();
  void InitializeAvailableRewardsUI();
  // What a choice cell's click does.
  std::function<void()> OnClickReward(int index);
  // Claims through the timer; the message shows and the amount is paid only when the claim happened.
  void ClaimReward(int index);
  void TickTime();

  const std::vector<platform::Ref<TimedRewardUI>>& cells() const { return rewardsUI_; }
  static void reflect(platform::Reflect<TimedRewardsInterface>& r);

 private:
  void bindButtons();
  void clickClaim();
  void setClaimable(bool on);
  TimedRewards* timer() const { return timedRewards_.get(); }
  platform::Ref<TimedRewards> timedRewards_;
  std::vector<platform::Ref<TimedRewardUI>> rewardsUI_;
  int initializeId_ = 0, canClaimId_ = 0;
  bool ticking_ = false;
};

// Adds every amount claimed from the timed reward number 0 to "MY_REWARD_KEY".
class IntegrationTimedRewards final : public RewardIntegration<TimedRewards> {
 public:
  static void reflect(platform::Reflect<IntegrationTimedRewards>&) {}
};

}  // namespace sk::rewards
