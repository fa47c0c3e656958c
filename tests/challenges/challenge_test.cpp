// The challenge ladder on a small fixture: a menu canvas, the progress bar, the banner and the ladder
// panel with its animation child. Game time at a fixed 1/30 s.
#include "challenges/challenge.h"

#include <gtest/gtest.h>

#include <string>

#include "challenges/power_up.h"
#include "common/app_test.h"
#include "common/game_rig.h"
#include "game.h"
#include "platform/physics/physics.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "run/ruvo_game_controller.h"

namespace sk::test {
namespace {

using challenges::Challenge;
using challenges::ChallengeCompleted;

// Gives the ladder just the objects it works on, with the menu hidden and the banner off. Each
// test stores a rung and counters, steps time, and reads back the store, the bar, the banner or
// the log.
class Ladder : public AppTest {
 protected:
  void SetUp() override {
    menu = &app->createObject("Canvasmenu");
    menu->setActive(false);
    gc = &addController(*app);  // only its menu canvas is read
    gc->Canvasmenu = menu->ref();

    Object& bar = app->createObject("Fill");
    fill = &bar.addComponent<Image>();
    // A quarter full matches no value the ladder is expected to set here, so a bar still at 0.25
    // was left alone.
    fill->setFillAmount(0.25f);
    banner = &app->createObject("ChallengeCompleted");
    banner->setActive(false);
    banner->addComponent<ChallengeCompleted>();
    panel = &app->createObject("DailyChallenge");
    // The tests follow the fourth child, child(3), which is on only during the advance animation.
    for (int i = 0; i < 4; ++i) app->createObject("Part" + std::to_string(i), panel);
    panel->child(3)->setActive(false);
    animator = &panel->addComponent<Animator>();
    animator->setEnabled(false);

    Object& ladderObj = app->createObject("Ladder");
    ladder = &ladderObj.addComponent<Challenge>();
    ladder->Fill = Ref<Image>(fill);
    // In order, these match the nonzero progress values of the rung table below, first for combos
    // and then, from the second 5 on, for cops. The 1 at index 3 matches no row.
    ladder->ChallengeCount = {5, 10, 14, 1, 20, 30, 5, 10, 14, 20, 30, 40, 50};
    ladder->ChallengeCompleted = banner->ref();
    ladder->DailyChallenge = panel->ref();
  }

  Store& store() { return app->store(); }

  run::RuvoGameController* gc = nullptr;
  Object* menu = nullptr;
  Image* fill = nullptr;
  Object* banner = nullptr;
  Object* panel = nullptr;
  Animator* animator = nullptr;
  Challenge* ladder = nullptr;
};

// --- the rungs -------------------------------------------------------------------------------------

struct RungCase {
  int rung;
  const char* counter;
  int goal;
  bool total;      // the counter is zeroed when the rung is marked
  float progress;  // ChallengeCount entry the menu's bar divides by; 0: the bar is left alone
};

class LadderRungs : public Ladder, public ::testing::WithParamInterface<RungCase> {};

// Each rung is tried twice in one app: one short of its goal over the menu, where only the bar may
// change, then at the goal with the menu hidden, where it must be marked.
TEST_P(LadderRungs, MarksAtItsGoalAndShowsItsProgressOnTheMenu) {
  const RungCase& c = GetParam();
  set("Challenge", c.rung);
  set(c.counter, c.goal - 1);
  menu->setActive(true);
  app->frame();
  EXPECT_EQ(get("ChallengeComplete"), 0) << "one short of the goal";
  EXPECT_FALSE(banner->activeSelf());
  if (c.progress > 0) {
    EXPECT_FLOAT_EQ(ladder->progressTarget(), c.progress);
    // For rung 1, with goal 5 and divisor 5, four stored combos fill the bar to 4 / 5 = 0.8.
    EXPECT_FLOAT_EQ(fill->fillAmount(), std::min(1.0f, (c.goal - 1) / c.progress));
  } else {
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f) << "no progress bar on this rung";
  }

  // Marking belongs to the run and advancing to the shown menu, so the menu is hidden before the
  // goal is reached and the mark stays at 1 for the checks.
  menu->setActive(false);
  set(c.counter, c.goal);
  app->frame();
  EXPECT_EQ(get("ChallengeComplete"), 1);
  EXPECT_TRUE(banner->activeSelf());
  // A total starts again from 0 once it has marked a rung, while a one-run counter keeps its value
  // until the ladder advances.
  EXPECT_EQ(get(c.counter), c.total ? 0 : c.goal);
  // Other rungs' counters do not mark this one.
  EXPECT_EQ(get("Challenge"), c.rung);
}

// Rungs 0 to 20. Task1Combo and DestroyCops are one-run counters, neither zeroed on the mark nor
// shown on the bar; the totals are both, except that rung 9 has no bar.
INSTANTIATE_TEST_SUITE_P(
    Table, LadderRungs,
    ::testing::Values(
        RungCase{0, "Task1Combo", 4, false, 0}, RungCase{1, "TotalCombo", 5, true, 5},
        RungCase{2, "Task1Combo", 3, false, 0}, RungCase{3, "TotalCombo", 10, true, 10},
        RungCase{4, "Task1Combo", 12, false, 0}, RungCase{5, "TotalCombo", 14, true, 14},
        RungCase{6, "Task1Combo", 16, false, 0}, RungCase{7, "TotalCombo", 20, true, 20},
        RungCase{8, "TotalCombo", 30, true, 30}, RungCase{9, "TotalCombo", 40, true, 0},
        RungCase{10, "DestroyTotalCops", 5, true, 5}, RungCase{11, "DestroyCops", 8, false, 0},
        RungCase{12, "DestroyTotalCops", 10, true, 10}, RungCase{13, "DestroyCops", 12, false, 0},
        RungCase{14, "DestroyTotalCops", 14, true, 14}, RungCase{15, "DestroyCops", 16, false, 0},
        RungCase{16, "DestroyTotalCops", 20, true, 20}, RungCase{17, "DestroyCops", 24, false, 0},
        RungCase{18, "DestroyTotalCops", 30, true, 30}, RungCase{19, "DestroyTotalCops", 40, true, 40},
        RungCase{20, "DestroyTotalCops", 50, true, 50}),
    [](const auto& info) { return "Rung" + std::to_string(info.param.rung); });

TEST_F(Ladder, ACounterOfAnotherKindDoesNotMarkTheRung) {
  set("Challenge", 11);  // asks for "DestroyCops"
  set("DestroyTotalCops", 100);
  set("Task1Combo", 100);
  set("TotalCombo", 100);
  app->runFrames(3);
  EXPECT_EQ(get("ChallengeComplete"), 0);
}

TEST_F(Ladder, FirstLaunchIsRungZeroShownAsOne) {
  gc->ChallengesList = {{"Fill the combo meter 4 times in one run"}};
  EXPECT_EQ(get("Challenge"), 0);
  set("Task1Combo", 3);
  app->frame();
  EXPECT_EQ(get("ChallengeComplete"), 0);
  set("Task1Combo", 4);
  app->frame();
  EXPECT_EQ(get("ChallengeComplete"), 1);
}

// --- the banner ------------------------------------------------------------------------------------

TEST_F(Ladder, TheBannerPaysTenCoinsThreeSecondsAfterTheMarkAndOnlyOnce) {
  set("Money", 7);
  set("Task1Combo", 4);  // a one-run goal that still holds after the payment
  app->frame();
  ASSERT_TRUE(banner->activeSelf());
  seconds(2.9f);
  EXPECT_EQ(get("Money"), 7);
  EXPECT_TRUE(banner->activeSelf());
  // 2.9 s and 0.2 s are 87 and 6 frames, so the payment at 3 s falls between the two checks and
  // turns 7 coins into 17.
  seconds(0.2f);
  EXPECT_EQ(get("Money"), 17);
  EXPECT_FALSE(banner->activeSelf());
  seconds(10);  // not marked again while the rung waits for the menu: no banner left on screen
  EXPECT_FALSE(banner->activeSelf());
  EXPECT_EQ(get("Money"), 17);
}

// Coins saturate: a player at the int limit keeps it instead of wrapping to a negative balance.
TEST_F(Ladder, TheBannerPaysCoinsUpToTheIntLimitAndNoFurther) {
  set("Money", 2147483647);
  set("Task1Combo", 4);
  app->frame();
  seconds(3.2f);
  EXPECT_EQ(get("Money"), 2147483647);
}

// --- advancing over the menu -----------------------------------------------------------------------

TEST_F(Ladder, AdvancesOverTheMenuHalfASecondThenThreePointFourFiveSecondsLater) {
  set("Challenge", 4);
  set("Task1Combo", 12);
  set("TotalCombo", 3);
  set("DestroyCops", 2);
  set("DestroyTotalCops", 1);
  app->frame();  // marked during the run
  seconds(5);
  EXPECT_EQ(get("ChallengeComplete"), 1);
  EXPECT_FALSE(panel->child(3)->activeSelf());

  menu->setActive(true);
  // Stops at frame 14 of the 15 that make half a second; the two frames run next cross the limit
  // without depending on rounding.
  seconds(0.5f - 1.0f / 30);
  EXPECT_FALSE(app->log().contains("Start Animation"));
  app->runFrames(2);
  EXPECT_TRUE(app->log().contains("Start Animation"));
  EXPECT_TRUE(panel->child(3)->activeSelf());
  EXPECT_TRUE(animator->enabled());
  EXPECT_EQ(get("ChallengeComplete"), 0);
  EXPECT_TRUE(ladder->advancing());

  // 3.4 s is 102 frames and the next 0.1 s three more, which places the step at 3.45 s between the
  // two checks. Until then the old rung number stays stored.
  seconds(3.4f);
  EXPECT_EQ(get("Challenge"), 4);
  seconds(0.1f);
  EXPECT_EQ(get("Challenge"), 5);
  EXPECT_FALSE(panel->child(3)->activeSelf());
  EXPECT_FALSE(animator->enabled());
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
  for (const char* k : {"Task1Combo", "TotalCombo", "DestroyCops", "DestroyTotalCops"})
    EXPECT_EQ(get(k), 0) << k;
  // The one-run goal held all along the animation, yet the rung closed once.
  seconds(10);
  EXPECT_EQ(app->log().count("Close Animation"), 1u);
  EXPECT_EQ(app->log().count("Start Animation"), 1u);
  EXPECT_EQ(get("Challenge"), 5);
}

TEST_F(Ladder, AMenuShownTooBrieflyDoesNotAdvance) {
  set("ChallengeComplete", 1);
  menu->setActive(true);
  app->frame();
  // One frame is well under the half second the menu must stay shown, so the mark is kept for
  // another time.
  menu->setActive(false);
  seconds(2);
  EXPECT_EQ(get("ChallengeComplete"), 1);
  EXPECT_EQ(get("Challenge"), 0);
}

// The mark is stored directly with no counter at its goal, so only the advance is left to do and
// the step that shows the banner is not reached.
TEST_F(Ladder, RewardedSkipAdvancesWithoutBannerOrCoins) {
  set("Challenge", 9);
  set("ChallengeComplete", 1);  // what the ad controller pays for "Skip"
  menu->setActive(true);
  seconds(5);
  EXPECT_EQ(get("Challenge"), 10);
  EXPECT_FALSE(banner->activeSelf());
  seconds(5);
  EXPECT_EQ(get("Money"), 0);
}

TEST_F(Ladder, RungOneFifthComboMarksAndTheBarShowsZeroUntilItAdvances) {
  set("Challenge", 1);
  set("TotalCombo", 5);
  app->frame();
  EXPECT_EQ(get("TotalCombo"), 0);
  EXPECT_TRUE(banner->activeSelf());
  menu->setActive(true);
  app->frame();
  // Marking already took the five combos, so the bar shows 0 / 5 and not a full 5 / 5 while the
  // rung waits.
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
}

// Rung 20 is the last, so 21 has no goal. Both a mark and a counter of 50 are stored, and neither
// may set anything off.
TEST_F(Ladder, PastTheLastRungNothingHappens) {
  set("Challenge", 21);
  set("ChallengeComplete", 1);
  set("DestroyTotalCops", 50);
  menu->setActive(true);
  seconds(5);
  EXPECT_EQ(get("Challenge"), 21);
  EXPECT_EQ(get("DestroyTotalCops"), 50);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f);
  EXPECT_FALSE(banner->activeSelf());
  EXPECT_FALSE(app->log().contains("Start Animation"));
}

// With the menu shown from the start, marking and advancing follow each other within the 5 s. The
// later 60 is above every goal in the table, yet 21 stays unmarked.
TEST_F(Ladder, TheLastRungAdvancesToTwentyOneAndStays) {
  set("Challenge", 20);
  set("DestroyTotalCops", 50);
  menu->setActive(true);
  seconds(5);
  EXPECT_EQ(get("Challenge"), 21);
  set("DestroyTotalCops", 60);
  seconds(5);
  EXPECT_EQ(get("Challenge"), 21);
  EXPECT_EQ(get("ChallengeComplete"), 0);
}

// --- in the game scene ------------------------------------------------------------------------------

std::string labelText(App& app, const char* path) {
  Object* o = app.findObject(path);
  Text* t = o ? o->getComponent<Text>() : nullptr;
  return t ? t->text : "<none>";
}

TEST(LadderInTheGameScene, FirstLaunchShowsChallengeOneAndFourFullMetersCompleteIt) {
  App app({}, sk::registerGameClasses);
  ASSERT_TRUE(app.loadScene("RuvoGame"));
  app.runFrames(2);
  EXPECT_EQ(labelText(app, "gameCanvas/ChallengeNumber"), "CHALLENGE 1");
  EXPECT_EQ(labelText(app, "gameCanvas/ChallengeTask"), "Fill the combo meter 4 times in one run");

  // A pursuer that keeps to the combo volume, then drops back until the meter is empty, four times.
  Object& cop = app.createObject("Cop");
  cop.setTag("Enemy");
  cop.addComponent<BoxCollider>();
  // The game may remove the pursuer while frames run, so this reference is checked before cop is
  // used again.
  const ObjectRef copRef = cop.ref();
  auto* meter = app.findComponent<challenges::PowerUp>();
  ASSERT_NE(meter, nullptr);
  for (int filling = 1; filling <= 4; ++filling) {
    // The position is set again each frame because both objects can move in the running scene. 300
    // frames, 10 s, bound the wait if the meter does not fill.
    for (int i = 0; i < 300 && !meter->PowerActive; ++i) {
      ASSERT_TRUE(copRef);
      cop.setPosition(meter->object().position());
      app.frame();
    }
    // PowerActive ends when the meter is empty, and the next filling counts only after that, so
    // the drain must run to its end.
    for (int i = 0; i < 300 && meter->PowerActive; ++i) {
      ASSERT_TRUE(copRef);
      cop.setPosition(meter->object().position() +
                      Vec3(30, 0, 0));  // outside the volume, inside the play area
      app.frame();
    }
    // The fourth filling meets the goal of rung 0, and the ladder zeroes the counter when it
    // advances, so the final checks cover it.
    if (filling < 4) {
      EXPECT_EQ(app.store().getInt("Task1Combo", 0), filling);
    }
  }
  // Marked, paid, and with the menu canvas on screen advanced to the next rung.
  app.runFrames(5 * 30);
  // The 5 s just run cover both the banner's 3 s and the advance, 0.5 s plus 3.45 s.
  EXPECT_EQ(app.store().getInt("Challenge", 0), 1);
  EXPECT_EQ(app.store().getInt("Money", 0), 10);
  EXPECT_EQ(app.store().getInt("Task1Combo", 0), 0);
  EXPECT_EQ(labelText(app, "gameCanvas/ChallengeNumber"), "CHALLENGE 2");
}

}  // namespace
}  // namespace sk::test
