// AdsDirector: the one component through which the game shows full-screen advertisements:
// interstitials (on pause, after some game overs) and rewarded advertisements, each asked for a purpose.
//
// The SDK's events only set flags; rewards are paid in frame updates. The director pays "Skip" (the
// current rung of the ladder counts as complete) and "Coin" (20 coins) itself; "Again" and "Prime" wait
// in the public flags `again1` and `prime1` for the continue offer and the carousel to act on and clear.
//
// One director lives across scene loads: the first one made becomes it, a later one (the copy in the
// next scene file) removes its own object at once. Components find it with AdsDirector::find after
// every load and never keep it longer than their own scene load. Scene buttons reach it through the
// `ads` relay, whose handle to the director cannot go stale.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace sk::platform {
class App;
struct AdEvent;
}  // namespace sk::platform

namespace sk::services {

// What a rewarded advertisement was asked for. None: a purpose the game does not know.
enum class AdPurpose { None, Skip, Coin, Again, Prime };
// Exact, case-sensitive: "coin" is None.
AdPurpose adPurposeNamed(std::string_view text);
std::string_view adPurposeName(AdPurpose purpose);

inline constexpr std::string_view kAdsFailedToast = "Ads could not be loaded Please try again";
inline constexpr int kCoinReward = 20;

// Build settings of the advertising SDK, chosen by whoever publishes the game.
struct AdUnits {
  static constexpr std::string_view kAppId = "skerryrun-app";
  static constexpr std::string_view kInterstitial = "skerryrun-interstitial";
  static constexpr std::string_view kRewarded = "skerryrun-rewarded";
};

class AdsDirector : public platform::Component {
 public:
  // Earned rewards that another part pays and clears: the continue offer ("Again"), the carousel ("Prime").
  bool again1 = false;
  bool prime1 = false;
  int interstitialsAsked = 0;  // calls of ShowInterstitial, counted whether or not one showed

  // The director that lives across scene loads, or null before one is made.
  static AdsDirector* find(platform::App& app);

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

  // --- actions ---
  void ShowInterstitial();
  // Shows a rewarded advertisement for a purpose ("Skip", "Coin", "Again", "Prime"). It replaces any
  // purpose still pending; another text shows the advertisement and pays nothing.
  void ShowRewardedAd(std::string parameter);
  void CreateAndLoadRewardedAd();
  void RequestInterstitial();

  // The purpose waiting for its reward, None when nothing waits.
  AdPurpose pending() const;

  static void reflect(platform::Reflect<AdsDirector>& r);

 private:
  void handle(const platform::AdEvent& event);
  void onRewardedEvent(const platform::AdEvent& event);
  void onInterstitialEvent(const platform::AdEvent& event);
  void earn();
  void clearPending();
  void payOwnRewards();
  void notLoaded(const char* logLine);

  bool duplicate_ = false;  // a later copy that removes itself
  // Pending purposes: set when an advertisement is shown for them; at most one at a time.
  bool skip = false, coin = false, again = false, prime = false;
  // Earned rewards the director pays itself on a later frame.
  bool skip1 = false, coin1 = false;
};

// `ads`: a screen-button relay to the director. ShowIn asks for a "Skip" advertisement; the other
// actions pass purposes and interstitials on, so that scene buttons never hold the director itself.
class ads : public platform::Component {
 public:
  void ShowIn();
  void ShowRewardedAd(std::string parameter);
  void ShowInterstitial();

  static void reflect(platform::Reflect<ads>& r);
};

// Button targets whose actions do nothing; scenes bind them beside the real ones.
class Showads : public platform::Component {
 public:
  void ShowAds() {}
  static void reflect(platform::Reflect<Showads>& r) { r.action("ShowAds", &Showads::ShowAds); }
};

class Skiptask : public platform::Component {
 public:
  void skip() {}
  static void reflect(platform::Reflect<Skiptask>& r) { r.action("skip", &Skiptask::skip); }
};

}  // namespace sk::services
