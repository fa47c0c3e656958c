// The timed reward: its countdown on the stored start, "Reward Ready!", the claim and what it pays.
#include <gtest/gtest.h>

#include "reward_rig.h"

namespace sk::test {
namespace {

using rewards::TimedRewards;

// The constants here are bare JSON fragments. A test can append more fields to this one before
// passing it to the scene builder, as in `kOffline + ", \"maxTime\": 2"`. With the world clock
// off, no server is needed and the fixed clock alone decides the time.
constexpr const char* kOffline = R"("useWorldClockApi": false)";
const std::string kOneReward = R"([{"unit": "coins", "reward": 50, "sprite": "coin"}])";
// The length of the list chooses the claim path: one entry is paid straight from the claim button,
// several open the choice panel first.
const std::string kThreeRewards =
    R"([{"unit": "coins", "reward": 50}, {"unit": "coins", "reward": 100}, {"unit": "gem", "reward": 0}])";

// Both helpers dereference the lookup directly, so the scene has to be loaded before they are
// called.
TimedRewards& timed(App& app) { return *app.findObject("Timed")->getComponent<TimedRewards>(); }
Button& claimButton(App& app) { return *app.findObject("Timed/Panel/Claim")->getComponent<Button>(); }

// Each frame moves the clock by 0.1 s. After 18 more frames about 0.2 s of the 2 s are left, and
// the label drops the fraction: it reads "00:00:00" while the button is still locked. Only the end
// of the period brings "Reward Ready!", so a zero on the label does not mean that the reward is
// due.
TEST(TimedRewards, CountsDownFromTheFullPeriodAndIsReadyAtItsEnd) {
  TempDir dir;
  auto app = rewardApp(clockAt("2026-12-23T10:00:00+01:00"));
  loadScene(*app, dir, timedScene(std::string(kOffline) + R"(, "maxTime": 2)", kOneReward));
  app->frame();
  TimedRewards& t = timed(*app);
  ASSERT_TRUE(t.initialized());
  EXPECT_TRUE(shownAt(*app, "Timed/Panel"));
  EXPECT_EQ(textAt(*app, "Timed/Panel/Info"), "00:00:02");
  EXPECT_FALSE(claimButton(*app).interactable);
  const std::string start = app->store().getText("TimedRewardsTime", "");
  EXPECT_EQ(start, rewards::formatRoundTrip(t.now));
  app->runFrames(18);  // 1.8 s after the start
  EXPECT_EQ(textAt(*app, "Timed/Panel/Info"), "00:00:00");
  EXPECT_FALSE(claimButton(*app).interactable);
  app->runFrames(2);
  EXPECT_EQ(textAt(*app, "Timed/Panel/Info"), "Reward Ready!");
  EXPECT_TRUE(claimButton(*app).interactable);
  // The start was written once: a running countdown keeps the same start.
  EXPECT_EQ(app->store().getText("TimedRewardsTime", ""), start);
}

TEST(TimedRewards, FirstStartShowsAnHourAndTheHourEndsInReady) {
  TempDir dir;
  auto app = rewardApp(clockAt("2026-12-23T10:00:00+01:00"));
  loadScene(*app, dir, timedScene(kOffline, kOneReward));
  app->frame();
  EXPECT_EQ(textAt(*app, "Timed/Panel/Info"), "01:00:00");
  fixedClock(*app).skip(3600);
  app->frame();
  EXPECT_EQ(textAt(*app, "Timed/Panel/Info"), "Reward Ready!");
  EXPECT_TRUE(claimButton(*app).interactable);
}

// The skipped 1200 s and the two frames run after `before` was read must both count. From about
// 3600 s that leaves 2399.8 s, which the label cuts to "00:39:59".
TEST(TimedRewards, TwentyMinutesInTheBackgroundCount) {
  TempDir dir;
  auto app = rewardApp(clockAt("2026-12-23T10:00:00+01:00"));
  loadScene(*app, dir, timedScene(kOffline, kOneReward));
  app->frame();
  const float before = timed(*app).timer;
  app->reportPause(true);
  app->frame();
  fixedClock(*app).skip(20 * 60);
  app->reportPause(false);
  app->frame();
  EXPECT_NEAR(timed(*app).timer, before - 1200 - 2 * kStep, 1e-3);
  EXPECT_EQ(textAt(*app, "Timed/Panel/Info"), "00:39:59");
}

TEST(TimedRewards, TwentyMinutesClosedCountThroughTheStoredStart) {
  TempDir dir;
  const std::string store = dir.file("save.db");
  ClockReading start = clockAt("2026-12-23T10:00:00+01:00");
  {
    auto app = rewardApp(start, store);
    loadScene(*app, dir, timedScene(kOffline, kOneReward));
    app->frame();
  }
  start.utc += std::chrono::minutes(20);
  auto app = rewardApp(start, store);
  loadScene(*app, dir, timedScene(kOffline, kOneReward));
  app->frame();
  EXPECT_NEAR(timed(*app).timer, 2400, 1e-3);
  EXPECT_EQ(textAt(*app, "Timed/Panel/Info"), "00:40:00");
}

TEST(TimedRewards, AClaimPaysWhatItsMessageSaysAndIsStoredInItsOwnFrame) {
  TempDir dir;
  auto app = rewardApp(clockAt("2026-12-23T10:00:00+01:00"));
  loadScene(*app, dir, timedScene(kOffline, kOneReward));
  app->frame();
  fixedClock(*app).skip(3600);
  app->frame();
  ASSERT_TRUE(claimButton(*app).interactable);
  ASSERT_TRUE(clickButton(*app, "Timed/Panel/Claim"));
  const std::string claimedAt = rewards::formatRoundTrip(timed(*app).now);
  // Read with no frame in between: the click itself has to write the new start, so that quitting
  // right after a claim cannot leave the old start in the store and the reward due again.
  EXPECT_EQ(app->store().getText("TimedRewardsTime", ""), claimedAt);
  EXPECT_TRUE(shownAt(*app, "Timed/Panel/Message"));
  EXPECT_EQ(textAt(*app, "Timed/Panel/Message/Text"), "You got 50 coins!");
  EXPECT_EQ(app->findObject("Timed/Panel/Message/Picture")->getComponent<Image>()->sprite, "coin");
  EXPECT_EQ(app->store().getInt("Money", 0), 50);
  EXPECT_EQ(app->store().getInt("MY_REWARD_KEY", 0), 50);
  EXPECT_FALSE(claimButton(*app).interactable);
  app->frame();
  EXPECT_EQ(textAt(*app, "Timed/Panel/Info"), "00:59:59");
  EXPECT_EQ(app->store().getText("TimedRewardsTime", ""), claimedAt);

  // A click that reaches the button in code while nothing is due pays nothing.
  ASSERT_TRUE(clickButton(*app, "Timed/Panel/Claim"));
  app->frame();
  EXPECT_EQ(app->store().getInt("Money", 0), 50);
}

TEST(TimedRewards, WithSeveralRewardsTheChoicePanelPaysOnlyThePickedOne) {
  TempDir dir;
  auto app = rewardApp(clockAt("2026-12-23T10:00:00+01:00"));
  loadScene(*app, dir, timedScene(kOffline, kThreeRewards));
  app->frame();
  auto* iface = app->findObject("Timed")->getComponent<rewards::TimedRewardsInterface>();
  ASSERT_EQ(iface->cells().size(), 3u);
  EXPECT_EQ(iface->cells()[1]->textReward->text, "100");
  EXPECT_EQ(iface->cells()[2]->textUnit->text, "gem");
  // Reset and one frame make the claim due without skipping the hour. Opening the panel must pay
  // nothing, closing it must leave the claim available, and only the click on a cell pays.
  timed(*app).Reset();
  app->frame();
  clickButton(*app, "Timed/Panel/Claim");
  app->frame();
  EXPECT_TRUE(shownAt(*app, "Timed/Panel/Choice"));
  EXPECT_EQ(app->store().getInt("Money", 0), 0);
  clickButton(*app, "Timed/Panel/Choice/Close");
  EXPECT_TRUE(claimButton(*app).interactable);
  clickButton(*app, "Timed/Panel/Claim");
  iface->cells()[1]->button->click();
  app->frame();
  EXPECT_FALSE(shownAt(*app, "Timed/Panel/Choice"));
  EXPECT_EQ(textAt(*app, "Timed/Panel/Message/Text"), "You got 100 coins!");
  EXPECT_EQ(app->store().getInt("Money", 0), 100);
}

// 172800 s are exactly two days. One frame later 172799.9 s are left, so the day count drops to 01
// and the rest reads 23:59:59.
TEST(TimedRewards, TwoDaysLeftShowTheDays) {
  TempDir dir;
  auto app = rewardApp(clockAt("2026-12-23T10:00:00+01:00"));
  loadScene(*app, dir, timedScene(std::string(kOffline) + R"(, "maxTime": 172800)", kOneReward));
  app->frame();
  EXPECT_EQ(textAt(*app, "Timed/Panel/Info"), "02 days 00:00:00");
  app->frame();
  EXPECT_EQ(textAt(*app, "Timed/Panel/Info"), "01 days 23:59:59");
}

// The stored start lies more than five months after the clock. Taken as it is, it would add those
// months to the hour, so the time left has to be capped at the full period. The value is written
// before the scene loads because the timer reads it when it starts.
TEST(TimedRewards, AStartStoredAheadOfNowNeverStretchesTheCountdown) {
  TempDir dir;
  auto app = rewardApp(clockAt("2026-12-23T10:00:00+01:00"));
  app->store().setText("TimedRewardsTime", "2027-06-01T00:00:00.0000000+00:00");
  loadScene(*app, dir, timedScene(kOffline, kOneReward));
  app->frame();
  EXPECT_LE(timed(*app).timer, 3600);
  EXPECT_EQ(textAt(*app, "Timed/Panel/Info"), "01:00:00");
}

}  // namespace
}  // namespace sk::test
