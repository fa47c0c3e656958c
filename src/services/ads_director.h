// AdsDirector: the one component through which the game shows full-screen advertisements.
// (Minimal for now: ShowInterstitial only logs; the ad controller grows it.)
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace sk::services {

class AdsDirector : public platform::Component {
 public:
  int interstitialsAsked = 0;
  void ShowInterstitial();

  static void reflect(platform::Reflect<AdsDirector>& r) {
    r.field("interstitialsAsked", &AdsDirector::interstitialsAsked);
    r.action("ShowInterstitial", &AdsDirector::ShowInterstitial);
  }
};

}  // namespace sk::services
