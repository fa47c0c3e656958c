// The daily calendar's screen on the timer's object: one cell per day, the claim button, the countdown
// and the reward message; and a listener that keeps a running total of what was claimed.
#pragma once

#include <array>
#include <vector>

#include "platform/core/named_enum.h"
#include "platform/ui/ui.h"
#include "rewards/daily_rewards.h"
#include "rewards/reward_integration.h"

namespace sk::run {
class RuvoGameController;
}

namespace sk::rewards {

enum class DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

// One calendar cell.
class DailyRewardUI : public platform::Component {
 public:
  bool showRewardName = true;
  platform::Ref<platform::Text> textDay;
  platform::Ref<platform::Text> textReward;
  platform::Ref<platform::Image> imageRewardBackground;
  platform::Ref<platform::Image> imageReward;  // the claimed mark
  platform::Colour colorClaim{1, 1, 1, 1};
  int day = 0;
  Reward reward;
  DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;

  void Initialize();
  void Refresh();
  static void reflect(platform::Reflect<DailyRewardUI>& r);

 private:
  platform::Colour colorUnclaimed{0, 0, 0, 0};
};

class DailyRewardsInterface : public platform::Component {
 public:
  platform::ObjectRef canvas;  // the calendar's root
  platform::ObjectRef dailyRewardTemplate;
  platform::ObjectRef panelReward;
  platform::Ref<platform::Text> textReward;
  platform::Ref<platform::Image> imageReward;
  platform::Ref<platform::Button> buttonClaim;
  platform::Ref<platform::Button> buttonClose;
  platform::Ref<platform::Button> buttonCloseWindow;
  platform::Ref<platform::Button> buttonCloseReward;
  platform::Ref<platform::Button> buttonAdvanceDay;
  platform::Ref<platform::Button> buttonAdvanceHour;
  platform::Ref<platform::Button> buttonReset;
  platform::Ref<platform::Button> buttonReloadScene;
  platform::Ref<platform::Text> textTimeDue;
  platform::ObjectRef dailyRewardsGroup;
  platform::Ref<platform::ScrollView> scrollRect;
  platform::ObjectRef RewardPenal;
  platform::ObjectRef Overlay;
  bool readyToClaim = false;
  // Open the calendar by itself once the time is known and a reward is due (or keepOpen). The game
  // scene's copy leaves it to the prompt over its menu, so a run started there is not covered.
  bool openOnInitialize = true;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onStart() override;
  void onUpdate() override;

  void OnInitialize(bool error, const std::string& errorMessage);
  void OnClaimPrize(int day);
  void UpdateUI();
  void SnapToReward();
  void CheckTimeDifference();
  // The frame step while the calendar runs: the timer's tick, then the countdown.
  void TickTime();

  const std::vector<platform::Ref<DailyRewardUI>>& cells() const { return dailyRewardsUI_; }
  static void reflect(platform::Reflect<DailyRewardsInterface>& r);

 private:
  void bindButtons();
  DailyRewards* timer() const { return dailyRewards_.get(); }
  platform::Ref<DailyRewards> dailyRewards_;
  std::vector<platform::Ref<DailyRewardUI>> dailyRewardsUI_;
  platform::Ref<run::RuvoGameController> gameController_;
  int initializeId_ = 0, claimId_ = 0;
  bool ticking_ = false;
  bool promptShown_ = false;  // by the menu rule, which also takes it away
};

// Adds every amount claimed from the daily timer number 0 to "MY_REWARD_KEY".
class IntegrationDailyRewards final : public RewardIntegration<DailyRewards> {
 public:
  static void reflect(platform::Reflect<IntegrationDailyRewards>&) {}
};

}  // namespace sk::rewards

template <>
struct sk::platform::EnumNames<sk::rewards::DailyRewardState> {
  static constexpr std::array<std::string_view, 3> names{"UNCLAIMED_AVAILABLE", "UNCLAIMED_UNAVAILABLE", "CLAIMED"};
};
