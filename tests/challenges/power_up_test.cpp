// The combo meter with real trigger contacts: a capsule volume on the meter's object, a player and
// pursuers with box colliders, the meter and proximity images found by tag. Fixed frame time 1/30 s.
#include "challenges/power_up.h"

#include <gtest/gtest.h>

#include <string>

#include "common/app_test.h"
#include "common/game_rig.h"
#include "common/ladder_state.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "run/ruvo_game_controller.h"

namespace sk::test {
namespace {

using challenges::PowerUp;

// Far outside the volume's radius of 3, so an object moved here loses contact.
constexpr Vec3 kFar{500, 0, 500};

// Builds what the meter works with: images found by tag, objects handed over by reference, and a
// player. The capsule stands at the origin with the player inside, and the tests add or move
// pursuers and read the bar, the label and the store.
class ComboMeter : public AppTest {
 protected:
  void SetUp() override {
    gc = &addController(*app);  // only its fields are used

    Object& pelmo = app->createObject("PowerBar");
    pelmo.setTag("pelmo");
    bar = &pelmo.addComponent<Image>();
    bar->setFillAmount(0);
    Object& near = app->createObject("Near");
    near.setTag("ground");
    nearImage = &near.addComponent<Image>();
    nearImage->setEnabled(false);
    combo = &app->createObject("Combo");
    combo->setActive(false);
    animatio = &app->createObject("Animatio");
    animatio->setActive(false);
    Object& count = app->createObject("combocount");
    label = &count.addComponent<Text>();

    player = &app->createObject("Player");
    player->setTag("Player");
    player->addComponent<BoxCollider>();

    Object& volume = app->createObject("PowerUp");
    auto& capsule = volume.addComponent<CapsuleCollider>();
    capsule.isTrigger = true;
    capsule.radius = 3;
    capsule.height = 6;
    meterObj = &volume;
    meter = &volume.addComponent<PowerUp>();
    meter->Animatio = animatio->ref();
    meter->Combo = combo->ref();
    meter->combocount = count.ref();
  }

  // The default place is one unit from the centre, inside the capsule, so the pursuer is in
  // contact without having to move.
  Object& pursuer(const std::string& tag, Vec3 at = {0, 0, 1}) {
    Object& o = app->createObject("Cop");
    o.setTag(tag);
    o.setPosition(at);
    o.addComponent<BoxCollider>();
    return o;
  }
  // Frames until the meter reads exactly `value`, at most `limit`.
  int framesUntil(float value, int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
      app->frame();
      // Exact comparison suits only 0 and 1, where the fill stops; a value in between could be
      // stepped over. The default limit of 200 frames is over 6 s, against 1.3 s for a filling.
      if (bar->fillAmount() == value) return i;
    }
    return -1;
  }

  run::RuvoGameController* gc = nullptr;
  Image* bar = nullptr;
  Image* nearImage = nullptr;
  Object* combo = nullptr;
  Object* animatio = nullptr;
  Text* label = nullptr;
  Object* player = nullptr;
  Object* meterObj = nullptr;
  PowerUp* meter = nullptr;
};

TEST_F(ComboMeter, APursuerInsideFillsTheMeterInOnePointThreeSecondsAndCountsOnce) {
  pursuer("Enemy");
  const int frames = framesUntil(1);
  EXPECT_NEAR(frames, 39, 1);  // 1.3 s at 30 frames per second
  EXPECT_TRUE(meter->ok);
  EXPECT_TRUE(nearImage->enabled());
  EXPECT_TRUE(meter->PowerActive);
  EXPECT_TRUE(combo->activeSelf());
  EXPECT_TRUE(animatio->activeSelf());
  EXPECT_EQ(label->text, "X1");
  seconds(3);  // stays full: counted once per filling
  EXPECT_EQ(get("Task1Combo"), 1);
}

TEST_F(ComboMeter, APursuerThatLeavesEarlyLeavesNoComboAndNothingCounted) {
  Object& cop = pursuer("Enemy");
  seconds(1);
  // 1 s of the 1.3 s filling gives 1 / 1.3 = 0.77; the tolerance of 0.03 is about one frame's
  // step, 1 / 39.
  EXPECT_NEAR(bar->fillAmount(), 0.77f, 0.03f);
  cop.setPosition(kFar);
  const int frames = framesUntil(0);
  // Draining runs at the speed of filling, so what 30 frames gained takes about 30 to lose.
  EXPECT_NEAR(frames, 30, 2);
  EXPECT_FALSE(meter->ok);
  EXPECT_FALSE(nearImage->enabled());
  EXPECT_FALSE(meter->PowerActive);
  EXPECT_EQ(get("Task1Combo"), 0);
}

TEST_F(ComboMeter, TheComboLastsUntilTheMeterIsEmptyAndARefillCountsNothingNew) {
  Object& cop = pursuer("Enemy");
  ASSERT_GT(framesUntil(1), 0);
  gc->EnemyCount = 4;  // three combo kills
  // The label shows EnemyCount after an X, and one frame is enough for it to follow the new value.
  app->frame();
  EXPECT_EQ(label->text, "X4");
  cop.setPosition(kFar);
  seconds(0.65f);
  // 0.65 s is half of the 1.3 s a full drain takes, so about half is left and the combo is still
  // on.
  EXPECT_NEAR(bar->fillAmount(), 0.5f, 0.03f);
  EXPECT_TRUE(meter->PowerActive);
  pursuer("Enemy4");
  // The bar climbs from a half back to full while PowerActive is still set, so it belongs to the
  // same combo and the count stays 1.
  ASSERT_GT(framesUntil(1), 0);
  EXPECT_TRUE(meter->PowerActive);
  EXPECT_EQ(get("Task1Combo"), 1);
  EXPECT_EQ(gc->EnemyCount, 4);

  for (auto* o : app->findAllWithTag("Enemy4")) o->setPosition(kFar);
  ASSERT_GT(framesUntil(0), 0);
  EXPECT_FALSE(meter->PowerActive);
  EXPECT_FALSE(combo->activeSelf());
  EXPECT_FALSE(animatio->activeSelf());
  // Emptying puts EnemyCount back to 1, which is why the next combo starts at X1 again.
  EXPECT_EQ(gc->EnemyCount, 1);
  // A new filling after an empty meter counts again.
  pursuer("Enemy");
  ASSERT_GT(framesUntil(1), 0);
  EXPECT_EQ(get("Task1Combo"), 2);
  EXPECT_EQ(label->text, "X1");
}

TEST_F(ComboMeter, OneOfTwoPursuersLeavingIsMadeGoodByTheOthersNextStay) {
  Object& a = pursuer("Enemy");
  pursuer("Enemy5", {1, 0, 0});
  seconds(0.5f);
  const float before = bar->fillAmount();
  a.setPosition(kFar);
  seconds(0.3f);
  // The second pursuer stayed inside, so after 0.3 s ok must be set and the bar higher than before
  // the first one left.
  EXPECT_TRUE(meter->ok);
  EXPECT_GT(bar->fillAmount(), before);
}

struct TagCase {
  const char* tag;
  bool charges;
};
class ComboMeterTags : public ComboMeter, public ::testing::WithParamInterface<TagCase> {};

TEST_P(ComboMeterTags, OnlySomePursuerTagsCharge) {
  pursuer(GetParam().tag);
  seconds(0.5f);
  EXPECT_EQ(meter->ok, GetParam().charges);
  EXPECT_EQ(bar->fillAmount() > 0, GetParam().charges);
}

INSTANTIATE_TEST_SUITE_P(Table, ComboMeterTags,
                         ::testing::Values(TagCase{"Enemy", true}, TagCase{"Enemy1", false},
                                           TagCase{"Enemy2", false}, TagCase{"Enemy3", true},
                                           TagCase{"Enemy4", true}, TagCase{"Enemy5", true},
                                           TagCase{"Enemy6", true}, TagCase{"Enemy7", true},
                                           TagCase{"Untagged", false}),
                         [](const auto& info) { return std::string(info.param.tag); });

struct LadderCase {
  LadderState at;
  int task1;  // "Task1Combo" after one filling
  int total;  // "TotalCombo" after one filling
};
class ComboMeterLadder : public ComboMeter, public ::testing::WithParamInterface<LadderCase> {};

TEST_P(ComboMeterLadder, AFullMeterFeedsTheCountersOfTheRung) {
  const LadderCase& c = GetParam();
  // The state is stored before the pursuer arrives, so it holds for the whole filling.
  c.at.store(*app);
  pursuer("Enemy");
  ASSERT_GT(framesUntil(1), 0);
  seconds(1);
  EXPECT_EQ(get("Task1Combo"), c.task1);
  EXPECT_EQ(get("TotalCombo"), c.total);
}

// A second value of 1 stops Task1Combo in each row that has it, and so does a third value of 10.
// TotalCombo counts for first values 1 to 9, except in the row {9, 1, 0}.
INSTANTIATE_TEST_SUITE_P(Table, ComboMeterLadder,
                         ::testing::Values(LadderCase{{0, 0, 0}, 1, 0}, LadderCase{{0, 1, 0}, 0, 0},
                                           LadderCase{{0, 0, 10}, 0, 0}, LadderCase{{1, 0, 0}, 1, 1},
                                           LadderCase{{1, 1, 0}, 0, 1}, LadderCase{{3, 1, 10}, 0, 1},
                                           LadderCase{{5, 0, 0}, 1, 1}, LadderCase{{7, 1, 0}, 0, 1},
                                           LadderCase{{8, 1, 0}, 0, 1}, LadderCase{{9, 0, 0}, 1, 1},
                                           LadderCase{{9, 1, 0}, 0, 0}, LadderCase{{10, 0, 0}, 1, 0}),
                         [](const auto& info) { return info.param.at.name(); });

TEST_F(ComboMeter, TwoPlayersSwitchTheVolumeOffAndTheMeterDrains) {
  pursuer("Enemy");
  seconds(0.5f);
  const float before = bar->fillAmount();
  // A second object with the player's tag is enough, even without a collider: the volume goes off,
  // the contact ends with it and the bar falls.
  Object& other = app->createObject("Replacement");
  other.setTag("Player");
  app->runFrames(2);
  EXPECT_FALSE(meterObj->getComponent<CapsuleCollider>()->enabled());
  EXPECT_FALSE(meter->ok);
  EXPECT_LT(bar->fillAmount(), before);
  other.destroy();
  // With one player left, half a second covers switching the volume on and a new contact with the
  // pursuer, which has not moved.
  seconds(0.5f);
  EXPECT_TRUE(meterObj->getComponent<CapsuleCollider>()->enabled());
  EXPECT_TRUE(meter->ok);
}

TEST_F(ComboMeter, WithoutAPlayerTheMeterStandsStill) {
  pursuer("Enemy");
  seconds(0.5f);
  player->destroy();
  app->frame();  // removed at the end of this frame
  // The level is read only after the player is gone, so the frame of the removal does not count;
  // from here the bar may neither fill nor drain.
  const float before = bar->fillAmount();
  seconds(1);
  EXPECT_EQ(bar->fillAmount(), before);
}

TEST_F(ComboMeter, TheVolumeFollowsThePlayerWhileTheRunIsOn) {
  player->setPosition({7, 0, -3});
  app->frame();
  // Before the run starts the volume stays at the origin; once gameStarted is set, one frame
  // brings it to the player.
  EXPECT_EQ(meterObj->position(), Vec3(0, 0, 0));
  gc->gameStarted = true;
  app->frame();
  EXPECT_EQ(meterObj->position(), Vec3(7, 0, -3));
}

}  // namespace
}  // namespace sk::test
