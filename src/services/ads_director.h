// AdsDirector: the one component through which the game shows full-screen advertisements.
// (Minimal for now: the calls only log; the ad controller grows it.)
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace sk::services {

class AdsDirector : public platform::Component {
 public:
  int interstitialsAsked = 0;
  bool again1 = false;  // the reward of an "Again" advertisement was granted
  void ShowInterstitial();
  void ShowRewardedAd(std::string purpose);

  static void reflect(platform::Reflect<AdsDirector>& r) {
    r.field("interstitialsAsked", &AdsDirector::interstitialsAsked).field("again1", &AdsDirector::again1);
    r.action("ShowInterstitial", &AdsDirector::ShowInterstitial)
        .action("ShowRewardedAd", &AdsDirector::ShowRewardedAd);
  }
};

}  // namespace sk::services
