/*
 * Drives an AdsDirector against a scripted SDK and checks what each advertisement leaves in the
 * store, the director's flags, the log and the toast. A rig sets how the SDK will behave and then
 * creates the director. A request records a purpose, the SDK's events wait for a frame, and the
 * reward is paid in that frame, so a test has to run frames between asking and checking. The last
 * tests cover interstitials, one director living on across scene loads, and the relay that passes
 * requests to it.
 */
#include "services/ads_director.h"

#include <gtest/gtest.h>

#include <climits>

#include "common/fixtures.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"

namespace sk::test {
namespace {

using services::AdPurpose;
using services::AdsDirector;

// A director on a fresh app whose scripted SDK behaves as told before the director's first frame.
struct DirectorRig {
  std::unique_ptr<App> app = makeApp();
  AdsDirector* director = nullptr;

  // The scripts go in before the director exists because its first frame, run here, already loads
  // both kinds of advertisement. A test that changes a script later has to ask for a new load
  // itself.
  explicit DirectorRig(AdScript rewarded = AdScript::Succeed, AdScript interstitial = AdScript::Succeed) {
    sdk().script(AdFormat::Rewarded, rewarded);
    sdk().script(AdFormat::Interstitial, interstitial);
    director = &app->createObject("AdsDirector").addComponent<AdsDirector>();
    app->frame();
  }
  ScriptedAds& sdk() const { return dynamic_cast<ScriptedAds&>(app->ads()); }
  const OverlayToast& toast() const { return dynamic_cast<const OverlayToast&>(app->toast()); }
  int stored(std::string_view key) const { return app->store().getInt(key, 0); }
  void frames(int n) const { app->runFrames(n); }
};

enum class Outcome { Watched, ClosedEarly, LoadFailed };

struct PurposeCase {
  const char* name;
  const char* purpose;
  // What a watched advertisement leaves behind.
  int coins;
  int rung;  // "ChallengeComplete"
  bool again1;
  bool prime1;
};

// Each known purpose leaves its own mark and zeros elsewhere, so a reward paid in the wrong place
// fails too. Case counts: "Coin" pays 20 and "coin" nothing.
const PurposeCase kPurposes[] = {
    {"Skip", "Skip", 0, 1, false, false},
    {"Coin", "Coin", 20, 0, false, false},
    {"Again", "Again", 0, 0, true, false},
    {"Prime", "Prime", 0, 0, false, true},
    {"LowerCaseCoin", "coin", 0, 0, false, false},  // not a purpose the game knows
};

const struct {
  const char* name;
  Outcome outcome;
} kOutcomes[] = {
    {"Watched", Outcome::Watched},
    {"ClosedEarly", Outcome::ClosedEarly},
    {"LoadFailed", Outcome::LoadFailed},
};

AdScript scriptFor(Outcome o) {
  switch (o) {
    case Outcome::Watched:
      return AdScript::Succeed;
    case Outcome::ClosedEarly:
      return AdScript::CloseEarly;
    case Outcome::LoadFailed:
      return AdScript::FailToLoad;
  }
  // Reached only by a value outside the enum; the switch has no default, so compilers can warn
  // when an enumerator is added.
  return AdScript::Succeed;
}

// The parameters are indexes into kPurposes and kOutcomes.
class RewardedPurpose : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(RewardedPurpose, PaysOnlyWhenWatchedForAKnownPurpose) {
  const PurposeCase& p = kPurposes[std::get<0>(GetParam())];
  const Outcome outcome = kOutcomes[std::get<1>(GetParam())].outcome;
  DirectorRig rig(scriptFor(outcome));
  rig.director->ShowRewardedAd(p.purpose);
  rig.frames(3);
  const bool paid = outcome == Outcome::Watched;
  EXPECT_EQ(rig.stored("Money"), paid ? p.coins : 0);
  EXPECT_EQ(rig.stored("CoinSet"), paid && p.coins > 0 ? 1 : 0);
  EXPECT_EQ(rig.stored("ChallengeComplete"), paid ? p.rung : 0);
  EXPECT_EQ(rig.director->again1, paid && p.again1);
  EXPECT_EQ(rig.director->prime1, paid && p.prime1);
  EXPECT_EQ(rig.director->pending(), AdPurpose::None) << "nothing stays pending after the advertisement";
  // Only a failed load brings the toast; an early close pays nothing but was still shown, so it
  // counts one show.
  const bool toast = outcome == Outcome::LoadFailed;
  EXPECT_EQ(rig.toast().history().size(), toast ? 1u : 0u);
  if (toast) {
    EXPECT_EQ(rig.toast().history()[0], "Ads could not be loaded Please try again");
    EXPECT_TRUE(rig.app->log().contains("Rewarded ad is not Avalible"));
    EXPECT_EQ(rig.sdk().countCalls("show Rewarded"), 0u);
  } else {
    EXPECT_EQ(rig.sdk().countCalls("show Rewarded"), 1u);
    EXPECT_TRUE(rig.sdk().isLoaded(AdFormat::Rewarded)) << "a fresh advertisement is loaded after each one";
  }
  // The warning is expected for "coin" whether it was watched or closed early, but not after a
  // failed load, when nothing was shown. The other rows must not have it.
  EXPECT_EQ(rig.app->log().contains("Rewarded ad for an unknown purpose \"coin\": it pays nothing"),
            std::string(p.purpose) == "coin" && !toast);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RewardedPurpose,
    ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kPurposes)),
                       ::testing::Range<std::size_t>(0, std::size(kOutcomes))),
    [](const auto& info) {
      return std::string(kPurposes[std::get<0>(info.param)].name) + "_" + kOutcomes[std::get<1>(info.param)].name;
    });

TEST(RewardedAd, AnEarlyCloseGivesUpItsPurposeSoTheNextAdvertisementPaysOnlyItsOwn) {
  for (const char* next : {"Again", "Prime"}) {
    SCOPED_TRACE(next);
    DirectorRig rig(AdScript::CloseEarly);
    rig.director->ShowRewardedAd("Coin");
    rig.frames(2);
    // The new script is followed by a fresh load and a frame for it to arrive, so the next
    // advertisement is one that pays.
    rig.sdk().script(AdFormat::Rewarded, AdScript::Succeed);
    rig.director->CreateAndLoadRewardedAd();
    rig.frames(1);
    rig.director->ShowRewardedAd(next);
    rig.frames(3);
    EXPECT_EQ(rig.stored("Money"), 0);
    EXPECT_EQ(rig.director->again1, std::string(next) == "Again");
    EXPECT_EQ(rig.director->prime1, std::string(next) == "Prime");
    EXPECT_EQ(rig.director->pending(), AdPurpose::None);
  }
}

TEST(RewardedAd, ANewRequestReplacesThePendingPurpose) {
  // PayOnDemand keeps the advertisement up until the test calls pay and close.
  DirectorRig rig(AdScript::PayOnDemand);
  rig.director->ShowRewardedAd("Coin");
  EXPECT_EQ(rig.director->pending(), AdPurpose::Coin);
  // The SDK lost the advertisement on screen without a close; the next request starts afresh.
  rig.director->ShowRewardedAd("Skip");
  // The one loaded advertisement went to the first request, so the second fails and clears the
  // purpose, Coin included.
  EXPECT_EQ(rig.director->pending(), AdPurpose::None) << "nothing loaded: the toast, and nothing pending";
  // The reward of the first advertisement arrives with no purpose to pay for: no 20 coins and no
  // rung.
  rig.sdk().pay();
  rig.sdk().close();
  rig.frames(3);
  EXPECT_EQ(rig.stored("Money"), 0);
  EXPECT_EQ(rig.stored("ChallengeComplete"), 0);
}

TEST(RewardedAd, TheRewardArrivesWhenTheViewerHasSeenItAndIsPaidInALaterFrame) {
  DirectorRig rig(AdScript::PayOnDemand);
  rig.director->ShowRewardedAd("Coin");
  rig.frames(5);
  EXPECT_EQ(rig.stored("Money"), 0) << "nothing is paid while it shows";
  // pay only queues the event: Money is still 0 right after it and 20 after one frame.
  rig.sdk().pay();
  EXPECT_EQ(rig.stored("Money"), 0) << "the SDK's event waits for the frame";
  rig.frames(1);
  EXPECT_EQ(rig.stored("Money"), 20);
  rig.sdk().close();
  rig.frames(2);
  EXPECT_EQ(rig.stored("Money"), 20) << "paid once";
}

TEST(RewardedAd, CoinsSaturate) {
  DirectorRig rig;
  // The 20 coins would pass INT_MAX by 15, so the sum has to stop there instead of overflowing.
  rig.app->store().setInt("Money", INT_MAX - 5);
  rig.director->ShowRewardedAd("Coin");
  rig.frames(3);
  EXPECT_EQ(rig.stored("Money"), INT_MAX);
}

TEST(RewardedAd, EveryEventWritesItsLogLine) {
  DirectorRig rig(AdScript::Succeed);
  rig.director->ShowRewardedAd("Skip");
  rig.frames(2);
  for (const char* line :
       {"HandleRewardedAdLoaded event received", "HandleRewardedAdOpening event received",
        "HandleRewardedAdReward event received", "HandleRewardedAdClosed event received",
        "HandleInterstitialLoaded event received"})
    EXPECT_TRUE(rig.app->log().contains(line)) << line;
  // A second rig has its own app and log, so lines from the first cannot satisfy these checks.
  DirectorRig failing(AdScript::FailToLoad, AdScript::FailToLoad);
  failing.frames(1);
  EXPECT_TRUE(failing.app->log().contains("HandleRewardedAdFailedToLoad event received with message: no fill"));
  EXPECT_TRUE(
      failing.app->log().contains("HandleInterstitialFailedToLoad event received with message: no fill"));
}

TEST(RewardedAd, GameTimeStandsStillAndInputIsTakenWhileItShows) {
  DirectorRig rig(AdScript::PayOnDemand);
  // A scale other than 1 tells restoring the old value apart from resetting to normal.
  rig.app->setTimeScale(0.5f);
  rig.frames(1);
  // The key stays set through the whole test, so the false below comes from the advertisement
  // taking the input, not from a release.
  rig.app->input().setButton("Submit", true);
  rig.director->ShowRewardedAd("Again");
  const float before = rig.app->time();
  rig.frames(30);
  EXPECT_EQ(rig.app->time(), before);
  EXPECT_FALSE(rig.app->input().button("Submit"));
  rig.sdk().pay();
  rig.sdk().close();
  rig.frames(2);
  EXPECT_EQ(rig.app->timeScale(), 0.5f) << "the scale asked for comes back";
  EXPECT_GT(rig.app->time(), before);
  EXPECT_TRUE(rig.app->input().button("Submit"));
  EXPECT_FALSE(rig.app->input().buttonDown("Submit")) << "a key held across the advertisement is no press";
}

// --- interstitials ---

TEST(Interstitial, ShowsWhenLoadedOtherwiseToastsAndReloads) {
  DirectorRig rig(AdScript::Succeed, AdScript::FailToLoad);
  rig.director->ShowInterstitial();
  EXPECT_EQ(rig.toast().history().size(), 1u);
  EXPECT_TRUE(rig.app->log().contains("Interstitial is not ready yet"));
  // One load from the rig's first frame, which failed, and one from the refused show.
  EXPECT_EQ(rig.sdk().countCalls("load Interstitial"), 2u);
  rig.sdk().script(AdFormat::Interstitial, AdScript::Succeed);
  rig.director->RequestInterstitial();
  rig.frames(1);
  rig.director->ShowInterstitial();
  rig.frames(2);
  EXPECT_EQ(rig.sdk().countCalls("show Interstitial"), 1u);
  EXPECT_TRUE(rig.app->log().contains("HandleInterstitialOpened event received"));
  EXPECT_TRUE(rig.app->log().contains("HandleInterstitialClosed event received"));
  // Counts requests, not shows: the one that ended in a toast and the one that was shown.
  EXPECT_EQ(rig.director->interstitialsAsked, 2);
}

TEST(Interstitial, ABuildWithoutThemLogsAndShowsNothing) {
  // The rig is not used because its constructor runs the director's first frame, which would load
  // an interstitial before they could be switched off.
  auto app = makeApp();
  auto& sdk = dynamic_cast<ScriptedAds&>(app->ads());
  sdk.setShowsInterstitials(false);
  auto& director = app->createObject("AdsDirector").addComponent<AdsDirector>();
  app->frame();
  director.ShowInterstitial();
  app->runFrames(2);
  EXPECT_EQ(sdk.countCalls("load Interstitial"), 0u);
  EXPECT_EQ(sdk.countCalls("show Interstitial"), 0u);
  EXPECT_TRUE(sdk.takeFocusChanges().empty());
  EXPECT_TRUE(app->log().contains("Interstitials are off in this build: none shown"));
  // Being off is no failure, so the player gets no toast, though the request is still counted.
  EXPECT_EQ(director.interstitialsAsked, 1);
  EXPECT_EQ(dynamic_cast<const OverlayToast&>(app->toast()).history().size(), 0u);
}

// --- one director across scene loads ---

TEST(Director, OneLivesAcrossSceneLoadsAndTheRelayFindsIt) {
  TempDir dir;
  // Both files hold a director of their own, so loading B brings a second one that has to give way
  // to the first.
  const std::string scene = R"({"objects": [
      {"name": "AdsDirector", "components": [{"type": "AdsDirector"}]},
      {"name": "Relay", "components": [{"type": "ads"}]}]})";
  dir.write("A.json", scene);
  dir.write("B.json", scene);
  auto app = makeApp();
  ASSERT_EQ(app->loadSceneFile(dir.file("A.json")), "");
  app->frame();
  AdsDirector* first = AdsDirector::find(*app);
  ASSERT_NE(first, nullptr);
  first->prime1 = true;  // a reward waiting for the carousel of the next scene
  ASSERT_EQ(app->loadSceneFile(dir.file("B.json")), "");
  app->frame();
  EXPECT_EQ(AdsDirector::find(*app), first);
  EXPECT_EQ(app->findComponents<AdsDirector>().size(), 1u);
  EXPECT_TRUE(first->prime1);
  auto& sdk = dynamic_cast<ScriptedAds&>(app->ads());
  EXPECT_EQ(sdk.countCalls("initialize"), 1u) << "the SDK is set up once";
  // The relay has to reach the director that came over from A; ChallengeComplete ends at 1, the
  // same mark as a watched Skip.
  ASSERT_TRUE(app->callAction(*app->findObject("Relay")->getComponent<services::ads>(), "ShowIn"));
  app->runFrames(3);
  EXPECT_EQ(app->store().getInt("ChallengeComplete", 0), 1);
}

TEST(Director, TheRelayWithoutADirectorLogs) {
  auto app = makeApp();
  auto& relay = app->createObject("Relay").addComponent<services::ads>();
  app->frame();
  // With nobody to ask, the request must end as a log line and not as a crash.
  relay.ShowRewardedAd("Coin");
  EXPECT_TRUE(app->log().contains("ads: no AdsDirector to ask"));
}

}  // namespace
}  // namespace sk::test
