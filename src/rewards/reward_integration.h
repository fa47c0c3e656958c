// A listener on a reward timer (the one numbered 0) that adds every amount claimed to
// "MY_REWARD_KEY" and commits at once. The daily and the timed reward each have one, alike but for
// the timer they listen to.
#pragma once

#include "platform/core/app.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/store/store.h"
#include "rewards/reward.h"
#include "run/keys.h"

namespace sk::rewards {

template <class Timer>
class RewardIntegration : public platform::Component {
 public:
  void onEnable() override { attach(); }
  void onStart() override { attach(); }
  void onDisable() override {
    if (Timer* t = timer_.get()) t->onClaimPrize.remove(id_);
    timer_ = platform::Ref<Timer>();
  }

 private:
  void attach() {
    if (timer_) return;
    Timer* t = Timer::GetInstance(app(), 0);
    if (!t) return;
    timer_ = platform::Ref<Timer>(t);
    id_ = t->onClaimPrize.add([this](int step) { OnClaimPrize(step); });
  }
  void OnClaimPrize(int step) {
    Timer* t = timer_.get();
    if (!t) return;
    const Reward r = t->GetReward(step);
    app().log().write(describe(r));
    platform::Store& store = app().store();
    run::keys::add(store, run::keys::MY_REWARD_KEY, r.reward);
    store.commit();
  }

  platform::Ref<Timer> timer_;
  int id_ = 0;
};

}  // namespace sk::rewards
