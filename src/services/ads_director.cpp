#include "services/ads_director.h"

#include "platform/app.h"

namespace sk::services {

void AdsDirector::ShowInterstitial() {
  ++interstitialsAsked;
  app().log().write("ShowInterstitial");
}

}  // namespace sk::services
