// Coins on a small world: pickup by the player vehicle only, one ChangeScore per coin, the collected-coin
// flag, sound, the "CollectCoin" animation, the pickup effect, removal 0.2 s later and far from the
// player, and their pause without a player vehicle.
#include "world/ruvo_item.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/ruvo_car_enemy.h"
#include "world/ruvo_item_rig.h"

namespace sk::test {
namespace {

using world::RuvoItem;

// Builds coins in the rig's world and lets the physics bring them into contact with the player's
// box, then reads the results from the controller, the coin's sound, the counter's animation and
// the copies of the Sparkle template. The coin helper sets up each coin before its first frame, so
// a test can still change the settings on the item it returns. Tests that want no pickup place the
// coin outside the player's box but within 100 units, where the distance rule leaves it alone.
class Coin : public WorldRig {
 protected:
  void SetUp() override {
    WorldRig::SetUp();
    sparkle = &app->createTemplate("Sparkle");
  }
  // With the default turn of 0 the coin keeps its yaw of 30, which the effect's yaw is compared
  // with. The sound member is overwritten by each call and so belongs to the latest coin.
  RuvoItem& coin(Vec3 at, float turn = 0) {
    Object& o = app->createObject("Coin");
    o.setPosition(at);
    o.setEulerAngles({0, 30, 0});
    auto& sphere = o.addComponent<SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = 0.6f;
    sound = &o.addComponent<AudioSource>();
    // With this off, a playing sound can be taken as a sign of the pickup.
    sound->playOnAwake = false;
    sound->clip = "coin";
    auto& item = o.addComponent<RuvoItem>();
    item.randomRotation = turn;
    item.pickupEffect = sparkle->ref();
    return item;
  }
  Object* sparkle = nullptr;
  AudioSource* sound = nullptr;
};

TEST_F(Coin, DrivingThroughItPaysOnePointFlagsACoinAndGoesAFifthOfASecondLater) {
  // Ground object, player and coin all sit about 5 units low, so an effect placed relative to any
  // of them would miss the expected height of 1.
  gc->groundObject->setPosition({0, -5, 0});
  player->setPosition({0, -5, 0});
  RuvoItem& item = coin({0.5f, -4.5f, 1});  // inside the player's box
  const ObjectRef ref = item.object().ref();
  app->frame();  // set-up; the contact begins in the next physics step
  app->frame();
  EXPECT_EQ(gc->score, 1);
  EXPECT_TRUE(gc->moneyactive);
  EXPECT_TRUE(sound->isPlaying());
  EXPECT_TRUE(coinAnimation->isPlaying());
  ASSERT_EQ(copiesOf("Sparkle"), 1u);
  const Object& fx = *firstCopyOf("Sparkle");
  EXPECT_EQ(fx.position(), Vec3(0.5f, 1, 1)) << "one unit above the ground plane, not above the ground object";
  EXPECT_NEAR(fx.eulerAngles().y, 30, 1e-3);
  // The two waits lie on either side of the 0.2 s delay: the coin is still there after 0.1 s and
  // gone after 0.1 + 0.15 = 0.25 s.
  seconds(0.1f);
  EXPECT_TRUE(ref);
  EXPECT_EQ(gc->score, 1) << "collected once, however long the contact";
  seconds(0.15f);
  EXPECT_FALSE(ref);
}

// The ground plane lies at height 0 whatever the ground object's own centre (the game scene's sits at
// −5): the effect stands one unit above the plane.
struct EffectCase {
  const char* name;
  float itemHeight;
  float groundCentre;
};
class CoinEffect : public Coin, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(CoinEffect, StandsOneUnitAboveTheGroundPlane) {
  // The expected height is 1 in each row. An effect placed from the ground object would stand at
  // -4 in the first two rows, and one placed from the coin would stand at 1.4 in the second.
  gc->groundObject->setPosition({0, GetParam().groundCentre, 0});
  coin({0.5f, GetParam().itemHeight, 1});
  app->runFrames(2);
  ASSERT_EQ(copiesOf("Sparkle"), 1u);
  EXPECT_EQ(firstCopyOf("Sparkle")->position(), Vec3(0.5f, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(Table, CoinEffect,
                         ::testing::Values(EffectCase{"OnThePlaneGroundBelow", 0, -5},
                                           EffectCase{"RaisedGroundBelow", 0.4f, -5},
                                           EffectCase{"OnThePlaneGroundAtZero", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Coin, TwoCoinsInOneFrameSendTwoMessages) {
  // Both coins lie inside the player's box, one ahead of its centre and one behind, so their
  // contacts begin in the same step.
  coin({0, 0, 1});
  coin({0, 0, -1});
  app->runFrames(3);
  EXPECT_EQ(gc->score, 2);
  EXPECT_TRUE(gc->moneyactive) << "one flag: the controller counts one coin for the frame";
}

TEST_F(Coin, PursuersAndMissilesPassingThroughAreIgnored) {
  RuvoItem& item = coin({40, 0, 0});
  const ObjectRef ref = item.object().ref();
  // The last tag shows that the vehicle is recognised by being the controller's playerObject and
  // not by its tag.
  for (const char* tag : {"Enemy", "Enemy1", "Enemy3", "Player"}) {  // a second "Player" is not the vehicle
    Object& other = thing(std::string("Other") + tag, {40, 0, 0}, tag);
    // Switched off so that the other vehicle stays on the coin and the contact lasts.
    other.addComponent<vehicles::RuvoCarEnemy>().setEnabled(false);
  }
  app->runFrames(3);
  EXPECT_TRUE(ref);
  EXPECT_EQ(gc->score, 0);
  EXPECT_FALSE(gc->moneyactive);
  EXPECT_FALSE(sound->isPlaying());
}

TEST_F(Coin, AnEmptyMessageCountsNothingButStillPlaysShowsAndGoes) {
  RuvoItem& item = coin({0, 0, 1});
  item.touchFunction = "";
  const ObjectRef ref = item.object().ref();
  app->runFrames(2);
  EXPECT_EQ(gc->score, 0);
  EXPECT_FALSE(gc->moneyactive);
  EXPECT_TRUE(sound->isPlaying());
  EXPECT_TRUE(coinAnimation->isPlaying());
  EXPECT_EQ(copiesOf("Sparkle"), 1u);
  seconds(0.3f);
  EXPECT_FALSE(ref);
}

TEST_F(Coin, TheMessageAndItsTargetAreSettings) {
  RuvoItem& item = coin({0, 0, 1});
  // Rounding gives 3, where cutting off the fraction would give 2.
  item.functionParameter = 2.6f;  // rounded for the int action
  Object& bank = app->createObject("Bank");
  bank.setTag("Bank");
  auto& other = bank.addComponent<run::RuvoGameController>();
  // Its own update is off, yet the message still reaches it. The coin flag does not follow
  // functionTarget: it is raised on the rig's controller.
  other.setEnabled(false);
  item.functionTarget = "Bank";
  app->runFrames(2);
  EXPECT_EQ(other.score, 3);
  EXPECT_EQ(gc->score, 0);
  EXPECT_TRUE(gc->moneyactive);
}

TEST_F(Coin, WithoutAPlayerVehicleNothingIsCollectedOrRemoved) {
  RuvoItem& far = coin({500, 0, 0});
  RuvoItem& near = coin({0, 0, 1});
  far.dist = 10;  // the last measured distance stands
  // This clears the controller's reference only. The player object with its tag and box still
  // stands at the origin, so the near coin is touched and has to ignore it.
  gc->playerObject.reset();
  const ObjectRef a = far.object().ref(), b = near.object().ref();
  app->runFrames(3);
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  EXPECT_FLOAT_EQ(far.dist, 10);
  EXPECT_EQ(gc->score, 0);
  // With the vehicle back, the far coin's distance is measured as about 500 in place of the
  // planted 10, and it goes in the next frame.
  gc->playerObject = Ref<vehicles::RuvoCar>(car);
  app->frame();
  EXPECT_FALSE(a) << "measured again once the vehicle is back";
}

TEST_F(Coin, ItTurnsRandomlyWithinItsRangeBeforeItsFirstFrame) {
  RuvoItem& still = coin({30, 0, 0}, 0);
  std::vector<RuvoItem*> turned;
  // These coins stay within about 39 units of the player, so none is removed. Their yaw lies
  // between 10 and 50, clear of the wrap at 360, so a plain difference from 30 is enough.
  for (int i = 0; i < 20; ++i) turned.push_back(&coin({30, 0, 5.0f + i}, 20));
  app->frame();
  EXPECT_NEAR(still.object().eulerAngles().y, 30, 1e-3);
  // One coin may draw a turn close to zero, so it is enough that one of the twenty moves by more
  // than half a degree.
  bool moved = false;
  for (RuvoItem* t : turned) {
    float d = t->object().eulerAngles().y - 30;
    EXPECT_LE(std::fabs(d), 20 + 1e-3);
    moved = moved || std::fabs(d) > 0.5f;
  }
  EXPECT_TRUE(moved);
}

TEST_F(Coin, CoinDestroyRemovesItAtTheEndOfTheFrame) {
  RuvoItem& item = coin({30, 0, 0});
  const ObjectRef ref = item.object().ref();
  app->frame();
  item.CoinDestroy();
  // The call only asks for the removal; the object stays valid until the next frame ends.
  EXPECT_TRUE(ref);
  app->frame();
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace sk::test
