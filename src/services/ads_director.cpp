/*
 * Keeps one advertising director alive across scene loads and turns the SDK's polled events into
 * flags and rewards. A rewarded request records its purpose in one pending flag before the ad is
 * shown; the reward event moves it to the matching earned flag. Earned skips and coins are then
 * written to the store here, while again1 and prime1 stay set, since nothing in this code clears
 * them. The relay component holds no director of its own: it looks up the live one on each call,
 * so scene buttons can point at the relay.
 */
#include "services/ads_director.h"

#include <climits>

#include "challenges/challenge.h"
#include "platform/core/app.h"
#include "platform/core/handle.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "run/keys.h"

namespace sk::services {

using namespace platform;
namespace keys = run::keys;

namespace {

// The director that lives across scene loads, held for the length of one app run.
struct LiveDirector {
  Ref<AdsDirector> director;
};

// Coins saturate rather than wrap.
int addCoins(int balance, int amount) {
  if (balance > INT_MAX - amount) return INT_MAX;
  return balance + amount;
}

std::string withMessage(const char* line, const AdEvent& e) { return std::string(line) + e.message; }

}  // namespace

// The match is exact and case-sensitive: "Coin" is a purpose, "coin" gives None.
AdPurpose adPurposeNamed(std::string_view text) {
  if (text == "Skip") return AdPurpose::Skip;
  if (text == "Coin") return AdPurpose::Coin;
  if (text == "Again") return AdPurpose::Again;
  if (text == "Prime") return AdPurpose::Prime;
  return AdPurpose::None;
}

std::string_view adPurposeName(AdPurpose purpose) {
  switch (purpose) {
    case AdPurpose::Skip:
      return "Skip";
    case AdPurpose::Coin:
      return "Coin";
    case AdPurpose::Again:
      return "Again";
    case AdPurpose::Prime:
      return "Prime";
    case AdPurpose::None:
      break;
  }
  // None leaves the switch and shares this return with values outside the enum; adPurposeNamed
  // turns the text back into None.
  return "none";
}

// Null before the first director is created and after the live one is destroyed, so callers have
// to check.
AdsDirector* AdsDirector::find(App& app) { return app.shared<LiveDirector>().director.get(); }

// --- lifecycle ---------------------------------------------------------------------------------------

void AdsDirector::onCreate() {
  // A reference to the shared slot itself, so the assignment below registers this director for the
  // whole app.
  Ref<AdsDirector>& live = app().shared<LiveDirector>().director;
  if (live && live.get() != this) {
    // The next scene's copy: the live director already serves it.
    duplicate_ = true;
    app().destroy(object());
    return;
  }
  live = Ref<AdsDirector>(this);
  object().dontDestroyOnLoad();
}

void AdsDirector::onDestroy() {
  Ref<AdsDirector>& live = app().shared<LiveDirector>().director;
  // A duplicate is destroyed too, and it must not clear the slot that the live director holds.
  if (live.get() == this) live.reset();
}

void AdsDirector::onStart() {
  // Should callbacks still reach a copy after its destroy call, this flag keeps it from
  // initializing the SDK again or handling each event twice.
  if (duplicate_) return;
  Advertising& sdk = app().ads();
  sdk.initialize(std::string(AdUnits::kAppId));
  // Consent for the mediation partners, as the publisher agreed with them.
  sdk.setDataRestricted(true);
  sdk.setConsent(true);
  sdk.setConsentFlags({{"gdpr_consent_available", "true"}, {"gdpr", "1"}});
  CreateAndLoadRewardedAd();
  if (sdk.showsInterstitials()) RequestInterstitial();
}

void AdsDirector::onUpdate() {
  if (duplicate_) return;
  // Events are handled before paying, so a reward that arrives in this frame can also be paid in
  // it.
  for (const AdEvent& e : app().adEvents()) handle(e);
  payOwnRewards();
}

// --- showing -----------------------------------------------------------------------------------------

void AdsDirector::ShowInterstitial() {
  // Counts requests, not ads shown: it rises even when interstitials are off or none is loaded,
  // and stops at INT_MAX.
  if (interstitialsAsked < INT_MAX) ++interstitialsAsked;
  Advertising& sdk = app().ads();
  if (!sdk.showsInterstitials()) {
    app().log().write("Interstitials are off in this build: none shown");
    return;
  }
  if (sdk.isLoaded(AdFormat::Interstitial)) {
    sdk.show(AdFormat::Interstitial);
    return;
  }
  // This request is dropped, not queued; the load only serves a later one.
  app().toast().show(std::string(kAdsFailedToast));
  RequestInterstitial();
  app().log().write("Interstitial is not ready yet");
}

void AdsDirector::ShowRewardedAd(std::string parameter) {
  // A new request replaces whatever purpose still waits, so an old one can never be paid by it.
  clearPending();
  Advertising& sdk = app().ads();
  // With no ad loaded, the method returns before a flag is set, so the ad loaded here cannot pay
  // for this request when it arrives.
  if (!sdk.isLoaded(AdFormat::Rewarded)) {
    app().toast().show(std::string(kAdsFailedToast));
    CreateAndLoadRewardedAd();
    app().log().write("Rewarded ad is not Avalible");
    return;
  }
  // The flag has to be set before show, because the reward event carries no purpose that is read
  // here; earn goes by the flag alone.
  switch (adPurposeNamed(parameter)) {
    case AdPurpose::Skip:
      skip = true;
      break;
    case AdPurpose::Coin:
      coin = true;
      break;
    case AdPurpose::Again:
      again = true;
      break;
    case AdPurpose::Prime:
      prime = true;
      break;
    case AdPurpose::None:
      // The ad is still shown, but with no flag set earn finds None.
      app().log().write("Rewarded ad for an unknown purpose \"" + parameter + "\": it pays nothing");
      break;
  }
  sdk.show(AdFormat::Rewarded);
}

void AdsDirector::CreateAndLoadRewardedAd() { app().ads().load(AdFormat::Rewarded, std::string(AdUnits::kRewarded)); }

void AdsDirector::RequestInterstitial() {
  app().ads().load(AdFormat::Interstitial, std::string(AdUnits::kInterstitial));
}

// ShowRewardedAd clears all four flags before setting one, so at most one is normally set. The
// flags are also reflected fields; if several were set that way, the order here decides, Skip
// first.
AdPurpose AdsDirector::pending() const {
  if (skip) return AdPurpose::Skip;
  if (coin) return AdPurpose::Coin;
  if (again) return AdPurpose::Again;
  if (prime) return AdPurpose::Prime;
  return AdPurpose::None;
}

void AdsDirector::clearPending() { skip = coin = again = prime = false; }

// --- SDK events: flags, loads and log lines only -----------------------------------------------------

void AdsDirector::handle(const AdEvent& e) {
  if (e.format == AdFormat::Rewarded) onRewardedEvent(e);
  if (e.format == AdFormat::Interstitial) onInterstitialEvent(e);
}

void AdsDirector::onRewardedEvent(const AdEvent& e) {
  Log& log = app().log();
  switch (e.kind) {
    case AdEventKind::Loaded:
      log.write("HandleRewardedAdLoaded event received");
      break;
    case AdEventKind::FailedToLoad:
      // The purpose is dropped, and no reload starts here, so a lasting failure does not cause a
      // loop of loads. The next request that finds no ad loaded tries again.
      clearPending();
      log.write(withMessage("HandleRewardedAdFailedToLoad event received with message: ", e));
      break;
    case AdEventKind::Opened:
      log.write("HandleRewardedAdOpening event received");
      break;
    case AdEventKind::FailedToShow:
      clearPending();
      log.write(withMessage("HandleRewardedAdFailedToShow event received with message: ", e));
      break;
    case AdEventKind::Rewarded:
      // Earning comes first and empties the pending flag, so a Closed event that follows has
      // nothing left to give up.
      earn();
      CreateAndLoadRewardedAd();
      log.write("HandleRewardedAdReward event received");
      break;
    case AdEventKind::Closed:
      // Closed before the reward: the purpose is given up, so no later advertisement pays it.
      clearPending();
      CreateAndLoadRewardedAd();
      log.write("HandleRewardedAdClosed event received");
      break;
    case AdEventKind::LeftApplication:
      break;
  }
}

void AdsDirector::onInterstitialEvent(const AdEvent& e) {
  Log& log = app().log();
  switch (e.kind) {
    case AdEventKind::Loaded:
      log.write("HandleInterstitialLoaded event received");
      break;
    case AdEventKind::FailedToLoad:
      log.write(withMessage("HandleInterstitialFailedToLoad event received with message: ", e));
      break;
    case AdEventKind::Opened:
      log.write("HandleInterstitialOpened event received");
      // The next interstitial is requested while this one is still open.
      RequestInterstitial();
      break;
    case AdEventKind::Closed:
      log.write("HandleInterstitialClosed event received");
      RequestInterstitial();
      break;
    case AdEventKind::LeftApplication:
      log.write("HandleInterstitialLeftApplication event received");
      break;
    case AdEventKind::FailedToShow:
    case AdEventKind::Rewarded:
      break;
  }
}

// Moves the purpose from pending to earned without touching the store. Clearing it afterwards
// means a repeated reward event finds None and pays nothing more.
void AdsDirector::earn() {
  switch (pending()) {
    case AdPurpose::Skip:
      skip1 = true;
      break;
    case AdPurpose::Coin:
      coin1 = true;
      break;
    case AdPurpose::Again:
      again1 = true;
      break;
    case AdPurpose::Prime:
      prime1 = true;
      break;
    case AdPurpose::None:
      break;
  }
  clearPending();
}

// --- rewards the director pays itself, one per frame -------------------------------------------------

void AdsDirector::payOwnRewards() {
  Store& store = app().store();
  // Each earned flag is cleared once its reward is written, so it pays once. If skip1 and coin1
  // are both set, this frame completes the challenge and the next one adds the coins.
  if (skip1) {
    keys::set(store, keys::ChallengeComplete, 1);
    skip1 = false;
  } else if (coin1) {
    keys::set(store, keys::CoinSet, 1);
    keys::set(store, keys::Money, addCoins(keys::get(store, keys::Money), kCoinReward));
    coin1 = false;
  }
}

void AdsDirector::reflect(Reflect<AdsDirector>& r) {
  using D = AdsDirector;
  r.field("again1", &D::again1)
      .field("prime1", &D::prime1)
      .field("interstitialsAsked", &D::interstitialsAsked)
      .field("skip", &D::skip)
      .field("coin", &D::coin)
      .field("again", &D::again)
      .field("prime", &D::prime)
      .field("skip1", &D::skip1)
      .field("coin1", &D::coin1);
  r.action("ShowInterstitial", &D::ShowInterstitial)
      .action("ShowRewardedAd", &D::ShowRewardedAd)
      .action("CreateAndLoadRewardedAd", &D::CreateAndLoadRewardedAd)
      .action("RequestInterstitial", &D::RequestInterstitial);
}

// --- the relay ---------------------------------------------------------------------------------------

namespace {
// Logs a missing director, so a button press that does nothing leaves a trace; the callers then
// drop the request.
AdsDirector* liveDirector(Component& relay) {
  AdsDirector* d = AdsDirector::find(relay.app());
  if (!d) relay.app().log().write("ads: no AdsDirector to ask");
  return d;
}
}  // namespace

void ads::ShowIn() {
  // Nothing to skip: the rung is already complete and waits to advance, or the ladder is done. The
  // viewer would watch for nothing.
  const Store& store = app().store();
  // The finished flag is tested first; a stored index for which rungAt returns nothing means no
  // rung is left.
  if (keys::get(store, keys::ChallengeComplete) == 1 || !challenges::rungAt(keys::get(store, keys::Challenge))) {
    app().log().write("ads: no challenge to skip");
    return;
  }
  ShowRewardedAd("Skip");
}

// The purpose text passes through unchecked; the director decides what it means.
void ads::ShowRewardedAd(std::string parameter) {
  if (AdsDirector* d = liveDirector(*this)) d->ShowRewardedAd(std::move(parameter));
}

void ads::ShowInterstitial() {
  if (AdsDirector* d = liveDirector(*this)) d->ShowInterstitial();
}

void ads::reflect(Reflect<ads>& r) {
  r.action("ShowIn", &ads::ShowIn)
      .action("ShowRewardedAd", &ads::ShowRewardedAd)
      .action("ShowInterstitial", &ads::ShowInterstitial);
}

}  // namespace sk::services
