// The daily calendar: claims once per 24 hours, the streak lost after 48, the list starting over,
// and what its screen shows and pays.
#include <gtest/gtest.h>

#include "common/row_name.h"

#include "reward_rig.h"

namespace sk::test {
namespace {

using rewards::DailyRewards;
using rewards::DailyRewardsInterface;
using rewards::DailyRewardState;

// Each test starts an app on a fixed device clock, loads a scene holding one calendar and runs
// frames, then compares the timer's fields, the store, the log and the texts on screen. Tests that
// need an earlier claim write it to the store before the scene loads, because the first frame
// already decides which day is due. Clicks are followed by a frame before their effects are read.
// Expected sums come from the list in kThreeDays: 10 coins, 20 coins, then a chest worth 0.
constexpr const char* kOffline = R"("useWorldClockApi": false)";
// Must name the same instant as the text in hoursAfterClaim, or the hours in the table below no
// longer measure the distance from this claim.
constexpr const char* kClaimText = "2026-12-23T10:00:00.0000000+01:00";

// Call it only after loadScene has put the Daily object in the app, since neither pointer is
// tested here.
DailyRewards& daily(App& app) { return *app.findObject("Daily")->getComponent<DailyRewards>(); }

// The device clock `hours` after the stored claim, less the first frame, so that "now" at the
// timer's start is exactly that far from it.
ClockReading hoursAfterClaim(double hours) {
  ClockReading r = clockAt("2026-12-23T10:00:00+01:00");
  // For 24 hours this adds 86399.9 s, and the first frame's 0.1 s brings now to exactly 86400 s.
  // Negative hours put the clock before the claim. The cast is needed because seconds held in a
  // double do not convert implicitly to the clock's whole ticks.
  r.utc += std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(hours * 3600 - kStep));
  return r;
}

TEST(DailyRewards, FirstLaunchOffersDayOneAndAClaimPaysAndStoresItsOwnMoment) {
  TempDir dir;
  auto app = rewardApp(clockAt("2026-12-23T10:00:00+01:00"));
  loadScene(*app, dir, dailyScene(kOffline, kThreeDays));
  app->frame();
  DailyRewards& d = daily(*app);
  ASSERT_TRUE(d.initialized());
  EXPECT_EQ(d.availableReward, 1);
  EXPECT_TRUE(shownAt(*app, "Daily/Calendar"));
  EXPECT_TRUE(shownAt(*app, "Daily/Calendar/Claim"));
  EXPECT_EQ(textAt(*app, "Daily/Calendar/TimeDue"), "You can claim your reward!");
  const auto* iface = app->findObject("Daily")->getComponent<DailyRewardsInterface>();
  // Stops the test here on a wrong count, as the lines below index the cells directly.
  ASSERT_EQ(iface->cells().size(), 3u);
  EXPECT_EQ(iface->cells()[0]->state, DailyRewardState::UNCLAIMED_AVAILABLE);
  EXPECT_EQ(iface->cells()[0]->textDay->text, "Day 1");
  EXPECT_EQ(iface->cells()[1]->textReward->text, "20 coins");
  EXPECT_EQ(iface->cells()[2]->textReward->text, "chest");

  app->frame();
  // Read before the click, because the next frame moves now on while the stored time has to stay
  // at this moment.
  const std::string claimedAt = rewards::formatRoundTrip(d.now);
  ASSERT_TRUE(clickButton(*app, "Daily/Calendar/Claim"));
  app->frame();
  Store& s = app->store();
  EXPECT_EQ(s.getInt("Money", 0), 10);
  EXPECT_EQ(s.getInt("MY_REWARD_KEY", 0), 10);
  EXPECT_EQ(s.getInt("LastReward", 0), 1);
  EXPECT_EQ(s.getText("LastRewardTime", ""), claimedAt);
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(s.getInt("DebugTime", -1), 0);
  EXPECT_EQ(d.availableReward, 0);
  EXPECT_EQ(iface->cells()[0]->state, DailyRewardState::CLAIMED);
  EXPECT_FALSE(shownAt(*app, "Daily/Calendar/Claim"));
  EXPECT_TRUE(shownAt(*app, "Daily/Calendar/Message"));
  EXPECT_EQ(textAt(*app, "Daily/Calendar/Message/Text"), "You got 10 coins!");
  EXPECT_TRUE(app->log().contains("ID 0 Reward [coins 10] Claimed!"));
  // One frame after the claim 23:59:59.9 remain, and the fraction is cut off, not rounded up.
  EXPECT_EQ(textAt(*app, "Daily/Calendar/TimeDue"), "NEXT GIFT IN 23:59:59 ");

  // A second claim of the same day changes nothing.
  ASSERT_TRUE(clickButton(*app, "Daily/Calendar/Claim"));
  app->frame();
  // The click above succeeds although the button is hidden by now, so it is the claim itself that
  // refuses the second payment, not the missing button.
  EXPECT_TRUE(app->log().contains("Error! The player is trying to claim the same reward twice."));
  EXPECT_EQ(s.getInt("Money", 0), 10);
  EXPECT_EQ(s.getText("LastRewardTime", ""), claimedAt);
}

struct AfterClaim {
  // Unique and free of blanks, as googletest requires of the names of parameterised tests.
  const char* name;
  double hours;       // from the stored claim to now
  int storedDay;      // the day claimed then
  int available;      // the day due now
  int lastReward;     // the streak after the check
  // The blank at the end of the countdown texts is part of the comparison.
  const char* timeDue;
};

class DailyAfterAClaim : public ::testing::TestWithParam<AfterClaim> {};

TEST_P(DailyAfterAClaim, OffersTheRightDay) {
  const AfterClaim& c = GetParam();
  TempDir dir;
  auto app = rewardApp(hoursAfterClaim(c.hours));
  // Both keys go in before the scene loads: the time decides whether a day is due, and the day
  // number decides which one.
  app->store().setText("LastRewardTime", kClaimText);
  app->store().setInt("LastReward", c.storedDay);
  loadScene(*app, dir, dailyScene(kOffline, kThreeDays));
  app->frame();
  DailyRewards& d = daily(*app);
  ASSERT_TRUE(d.initialized());
  EXPECT_EQ(d.availableReward, c.available);
  EXPECT_EQ(d.lastReward, c.lastReward);
  EXPECT_EQ(textAt(*app, "Daily/Calendar/TimeDue"), c.timeDue);
  // The button has to show exactly when a day is due, so this checks both directions.
  EXPECT_EQ(shownAt(*app, "Daily/Calendar/Claim"), c.available > 0);
}

// Below 24 hours nothing is due, from 24 up to 48 the next day is, and at 48 the streak falls to 0
// and day 1 returns. Dividing by 60.0 keeps the minutes, where 59 / 60 would be 0. In the last row
// the next gift is 24 h 30 min away, but the countdown leaves out whole days and shows 00:30:00.
INSTANTIATE_TEST_SUITE_P(
    Hours, DailyAfterAClaim,
    ::testing::Values(
        AfterClaim{"OneMinuteShortOfADay", 23 + 59 / 60.0, 1, 0, 1, "NEXT GIFT IN 00:01:00 "},
        AfterClaim{"ADay", 24, 1, 2, 1, "You can claim your reward!"},
        AfterClaim{"OneMinuteShortOfTwoDays", 47 + 59 / 60.0, 1, 2, 1, "You can claim your reward!"},
        AfterClaim{"TwoDaysLoseTheStreak", 48, 1, 1, 0, "You can claim your reward!"},
        AfterClaim{"TheLastDayWraps", 30, 3, 1, 0, "You can claim your reward!"},
        // A stored day past a list that has since grown shorter starts the list over.
        AfterClaim{"ADayPastTheListWraps", 30, 7, 1, 0, "You can claim your reward!"},
        // A claim stored ahead of now counts in whole days as one in the past does.
        AfterClaim{"AClaimInTheFuture", -30, 1, 2, 1, "You can claim your reward!"},
        AfterClaim{"AClaimJustAhead", -0.5, 1, 0, 1, "NEXT GIFT IN 00:30:00 "}),
    RowName{});

TEST(DailyRewards, ADaylightSavingChangeNeitherGivesNorTakesAnHour) {
  // 12:00 standard time on 7 March to 12:00 summer time on 8 March is 23 hours.
  TempDir dir;
  ClockReading r = clockAt("2026-03-08T12:00:00-07:00");
  // Takes off the first frame, as hoursAfterClaim does, so that now is 12:00:00 sharp when the
  // timer starts.
  r.utc -= std::chrono::milliseconds(100);
  auto app = rewardApp(r);
  // In UTC the claim is at 20:00 and now is 19:00 the next day. Comparing the local times alone
  // would give 24 hours and wrongly offer day 2.
  app->store().setText("LastRewardTime", "2026-03-07T12:00:00.0000000-08:00");
  app->store().setInt("LastReward", 1);
  loadScene(*app, dir, dailyScene(kOffline, kThreeDays));
  app->frame();
  EXPECT_EQ(daily(*app).availableReward, 0);
  EXPECT_EQ(textAt(*app, "Daily/Calendar/TimeDue"), "NEXT GIFT IN 01:00:00 ");
}

struct KeyCase {
  const char* name;
  // Number 0 uses the plain key names, while number 2 adds "_2" to each.
  int instanceId;
  const char* lastReward;
  const char* lastRewardTime;
  const char* debugTime;
};

class DailyKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DailyKeys, AClaimWritesTheTimersOwnKeys) {
  const KeyCase& c = GetParam();
  TempDir dir;
  auto app = rewardApp(clockAt("2026-12-23T10:00:00+01:00"));
  loadScene(*app, dir, dailyScene(std::string(kOffline) + R"(, "instanceId": )" + std::to_string(c.instanceId), kThreeDays));
  app->frame();
  clickButton(*app, "Daily/Calendar/Claim");
  app->frame();
  Store& s = app->store();
  EXPECT_EQ(s.getInt(c.lastReward, 0), 1);
  EXPECT_FALSE(s.getText(c.lastRewardTime, "").empty());
  EXPECT_TRUE(s.hasKey(c.debugTime));
  // The exact count also catches a timer with number 2 that writes the plain keys as well as its
  // own.
  EXPECT_EQ(s.entries().size(), c.instanceId == 0 ? 5u : 4u);  // + Money; MY_REWARD_KEY listens to number 0 only
}

INSTANTIATE_TEST_SUITE_P(Ids, DailyKeys,
                         ::testing::Values(KeyCase{"Zero", 0, "LastReward", "LastRewardTime", "DebugTime"},
                                           KeyCase{"Two", 2, "LastReward_2", "LastRewardTime_2", "DebugTime_2"}),
                         RowName{});

TEST(DailyRewards, AnUnreadableStoredTimeCountsAsNoClaimAndIsReportedOnce) {
  TempDir dir;
  auto app = rewardApp(clockAt("2026-12-23T10:00:00+01:00"));
  app->store().setText("LastRewardTime", "last tuesday");
  app->store().setInt("LastReward", 2);
  loadScene(*app, dir, dailyScene(kOffline, kThreeDays));
  app->runFrames(3);
  // One more check on top of the three frames, so that a warning repeated by each check would
  // raise the count below.
  daily(*app).CheckRewards();
  EXPECT_EQ(daily(*app).availableReward, 1);
  EXPECT_EQ(app->log().count("ID 0 stored claim time \"last tuesday\" is not a time: it counts as no claim"), 1u);
}

TEST(DailyRewards, AnEmptyListShowsNoPanelAndPaysNothing) {
  TempDir dir;
  auto app = rewardApp(clockAt("2026-12-23T10:00:00+01:00"));
  loadScene(*app, dir, dailyScene(kOffline, "[]"));
  app->runFrames(2);
  EXPECT_EQ(daily(*app).availableReward, 0);
  EXPECT_FALSE(shownAt(*app, "Daily/Calendar"));
  clickButton(*app, "Daily/Calendar/Claim");
  app->frame();
  EXPECT_EQ(app->store().getInt("Money", 0), 0);
  EXPECT_FALSE(app->store().hasKey("LastRewardTime"));
}

TEST(DailyRewards, TimeInTheBackgroundBringsTheNextDay) {
  TempDir dir;
  auto app = rewardApp(clockAt("2026-12-23T10:00:00+01:00"));
  loadScene(*app, dir, dailyScene(kOffline, kThreeDays));
  app->frame();
  clickButton(*app, "Daily/Calendar/Claim");
  app->frame();
  app->reportPause(true);
  app->frame();
  // With the few frames since the claim this makes slightly more than 24 hours, far short of 48,
  // so the streak holds and day 2 is due.
  fixedClock(*app).skip(24 * 3600);
  app->reportPause(false);
  app->frame();
  EXPECT_EQ(daily(*app).availableReward, 2);
  EXPECT_TRUE(shownAt(*app, "Daily/Calendar/Claim"));
  clickButton(*app, "Daily/Calendar/Claim");
  app->frame();
  EXPECT_EQ(app->store().getInt("Money", 0), 30);
  EXPECT_EQ(app->store().getInt("LastReward", 0), 2);
}

TEST(DailyRewards, AdvanceDayRightAfterAClaimMakesTheNextDayDue) {
  TempDir dir;
  auto app = rewardApp(clockAt("2026-12-23T10:00:00+01:00"));
  loadScene(*app, dir, dailyScene(kOffline, kThreeDays));
  app->frame();
  clickButton(*app, "Daily/Calendar/Claim");
  app->frame();
  clickButton(*app, "Daily/Calendar/AdvanceDay");
  app->frame();
  EXPECT_EQ(daily(*app).availableReward, 2);
  clickButton(*app, "Daily/Calendar/Claim");
  app->frame();
  // One day in hours. The device clock has moved by a few frames only, so the day comes from the
  // button.
  EXPECT_EQ(app->store().getInt("DebugTime", 0), 24);
  EXPECT_EQ(app->store().getInt("Money", 0), 30);
}

TEST(DailyRewards, AZeroRewardShowsItsUnitAndPaysNoCoins) {
  TempDir dir;
  auto app = rewardApp(hoursAfterClaim(24));
  app->store().setText("LastRewardTime", kClaimText);
  app->store().setInt("LastReward", 2);
  loadScene(*app, dir, dailyScene(kOffline, kThreeDays));
  app->frame();
  ASSERT_EQ(daily(*app).availableReward, 3);
  clickButton(*app, "Daily/Calendar/Claim");
  app->frame();
  // With an amount of 0 the message names the unit alone, where day 1 reads "10 coins".
  EXPECT_EQ(textAt(*app, "Daily/Calendar/Message/Text"), "You got chest!");
  EXPECT_EQ(app->store().getInt("Money", 0), 0);
}

}  // namespace
}  // namespace sk::test
