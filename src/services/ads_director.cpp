#include "services/ads_director.h"

#include "platform/core/app.h"

namespace sk::services {

void AdsDirector::ShowInterstitial() {
  ++interstitialsAsked;
  app().log().write("ShowInterstitial");
}

void AdsDirector::ShowRewardedAd(std::string purpose) { app().log().write("ShowRewardedAd " + purpose); }

}  // namespace sk::services
