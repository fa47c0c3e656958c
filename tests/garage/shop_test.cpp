// The shop panel of the game scene: paging, the display copy and its stat bars, buying with coins,
// selecting to start the run, leaving, and the two companions.
#include <gtest/gtest.h>

#include <cmath>

#include "garage/ruvo_shop.h"
#include "platform/presentation/presentation.h"
#include "run/game_fixture.h"

namespace sk::test {
namespace {

using garage::RuvoShop;

// Drives the shop through the running game scene and checks what a player would see or have
// stored: labels, bars, visible panels, coins and the number of vehicles. Most cases build a
// ShopScene, optionally seed the store through its constructor, press the Garage button with
// open(), then page or select on the component itself and step frames before reading results. The
// store, the scene objects and the score clock are shared by the shop and the run, so several
// tests follow one action through all of them. The last two cases use a bare app with hand-made
// objects instead, which isolates the stat division and the companions from the scene.
struct ShopScene : GameScene {
  using GameScene::GameScene;
  RuvoShop& shop() const { return *app->findObject("Shop")->getComponent<RuvoShop>(); }
  // The ASSERT inside leaves only this helper when the click fails, not the calling test, which
  // then goes on with a closed shop. The frame after the click lets the opened shop update before
  // anything is read.
  void open() const {
    ASSERT_TRUE(clickButton(*app, "Canvasmenu/StartPanel/Garage"));
    app->frame();
  }
  std::string label(const std::string& path) const {
    Object* o = app->findObject(path);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  float bar(const std::string& stat) const {
    return app->findObject("Shop/Base/Stats/" + stat + "/Full")->getComponent<Image>()->fillAmount();
  }
  int players() const { return static_cast<int>(app->countWithTag("Player")); }
  void frames(int n) const { app->runFrames(n); }
};

TEST(Shop, OpensOnTheStoredItemWithItsStatsAndPrice) {
  ShopScene g([](Store& s) {
    s.setInt("Money", 250);
    s.setInt("CurrentCar", 4);
  });
  EXPECT_FALSE(g.shown("Shop")) << "the controller hides the shop at set-up";
  g.open();
  EXPECT_TRUE(g.shown("Shop"));
  EXPECT_FALSE(g.shown("Canvasmenu/StartPanel"));
  RuvoShop& s = g.shop();
  EXPECT_EQ(s.currentItem, 4);
  ASSERT_TRUE(s.currentIcon);
  EXPECT_EQ(s.currentIcon->name(), "Hauler(Clone)");
  EXPECT_EQ(s.currentIcon->layer(), s.displayLayer) << "only the shop camera draws it";
  EXPECT_FALSE(s.currentIcon->getComponent<vehicles::RuvoCar>()->enabled()) << "a picture, not a driver";
  EXPECT_TRUE(g.shown("ShopCamera"));
  EXPECT_EQ(g.label("Shop/Money"), "250$");
  // The Hauler is not owned in this store, so the caption is its price; an owned item would read
  // "GO!".
  EXPECT_EQ(g.label("Shop/Buttons/Select/Caption"), "200$");
  EXPECT_EQ(g.label("Shop/Base/Stats/Speed/Text"), "8.5");
  EXPECT_EQ(g.label("Shop/Base/Stats/Health/Text"), "8");
  EXPECT_EQ(g.label("Shop/Base/Stats/Damage/Text"), "1");
  EXPECT_FLOAT_EQ(g.bar("Health"), 1.0f) << "the Hauler is the sturdiest";
  // A bar is the item's stat as a share of a common maximum, while the text beside it shows the
  // raw number: 8.5 out of 13 fills about 0.65, and a damage of 1 filling half puts that maximum
  // at 2.
  EXPECT_FLOAT_EQ(g.bar("Speed"), 8.5f / 13);
  EXPECT_FLOAT_EQ(g.bar("Damage"), 0.5f);
}

TEST(Shop, PagingWrapsBothWaysAndTheDisplayKeepsTurning) {
  ShopScene g;
  g.open();
  RuvoShop& s = g.shop();
  const int last = static_cast<int>(s.items.size()) - 1;
  EXPECT_EQ(s.currentItem, 0);
  g.seconds(0.5f);
  const float yaw = s.currentIcon->eulerAngles().y;
  EXPECT_NEAR(yaw, 30, 2) << "60 degrees per second";
  s.ChangeItem(-1);
  EXPECT_EQ(s.currentItem, last);
  // No frame runs between reading the yaw and paging, so the tolerance can be far tighter than the
  // 2 degrees above. A copy that started again from zero would be about 30 degrees off.
  EXPECT_NEAR(s.currentIcon->eulerAngles().y, yaw, 0.01) << "the next copy carries on the turn";
  s.ChangeItem(1);
  EXPECT_EQ(s.currentItem, 0);
  g.frames(1);
  EXPECT_EQ(s.currentIcon->name(), "PlayerCar(Clone)");
}

TEST(Shop, OneArrowPressPagesOnceHoweverLongItIsHeld) {
  ShopScene g;
  g.open();
  g.app->input().setAxisRaw("Horizontal", 1);
  g.seconds(1);
  EXPECT_EQ(g.shop().currentItem, 1);
  EXPECT_EQ(ui(*g.app).focus(), g.app->findObject("Shop/Buttons/Select"));
  // The axis has to be seen at rest for a frame before the next push counts as a new press. The
  // push to -1 then lasts two frames and still moves just one item, from 1 back to 0.
  g.app->input().setAxisRaw("Horizontal", 0);
  g.frames(1);
  g.app->input().setAxisRaw("Horizontal", -1);
  g.frames(2);
  EXPECT_EQ(g.shop().currentItem, 0);
}

struct ShopPurchaseCase {
  const char* name;
  int moneyAtOpen;
  // Added to the store after the shop has opened and paged, so a balance remembered from opening
  // time would give the wrong result.
  int moneyEarnedWhileOpen;
  int presses;
  int moneyAfter;
  bool owned;
};
class ShopPurchase : public ::testing::TestWithParam<ShopPurchaseCase> {};

// The second item costs 60 coins.
TEST_P(ShopPurchase, PaysOnceFromTheBalanceOfTheMoment) {
  const ShopPurchaseCase& c = GetParam();
  ShopScene g([&](Store& s) { s.setInt("Money", c.moneyAtOpen); });
  g.open();
  RuvoShop& s = g.shop();
  s.ChangeItem(1);
  g.app->store().setInt("Money", g.storedInt("Money") + c.moneyEarnedWhileOpen);
  // The loop also stops once the shop hides, because selecting an owned item starts the run and
  // closes the panel.
  for (int i = 0; i < c.presses && g.shown("Shop"); ++i) {
    if (i == 1) {
      // Pressed again on the bought item: the run starts with it, nothing more is paid.
      ASSERT_TRUE(c.owned);
    }
    s.SelectItem();
    g.frames(1);
  }
  EXPECT_EQ(g.storedInt("Money"), c.moneyAfter);
  EXPECT_GE(g.storedInt("Money"), 0);
  // Ownership is stored under the name of the spawned copy, "(Clone)" included, and mirrored in
  // the item's lockState; both must agree.
  EXPECT_EQ(g.storedInt("PlayerCar1(Clone)"), c.owned ? 1 : 0);
  EXPECT_EQ(s.items[1].lockState == 1, c.owned);
  // Only after a single press is the panel still open with a caption to check. A refused purchase
  // must also leave CurrentCar at 0, although item 1 is on display.
  if (c.presses == 1) {
    EXPECT_EQ(g.label("Shop/Buttons/Select/Caption"), c.owned ? "GO!" : "60$");
    EXPECT_EQ(g.storedInt("CurrentCar"), c.owned ? 1 : 0);
  }
}

// The price of 60 is met exactly by 60 and missed by 59. Earning 55 on top of 10 makes 65 and
// leaves 5; 100 leaves 40, and stays 40 after the second press.
INSTANTIATE_TEST_SUITE_P(Table, ShopPurchase,
                         ::testing::Values(ShopPurchaseCase{"ExactCoins", 60, 0, 1, 0, true},
                                           ShopPurchaseCase{"TooFew", 59, 0, 1, 59, false},
                                           ShopPurchaseCase{"CoinsEarnedWhileOpen", 10, 55, 1, 5, true},
                                           ShopPurchaseCase{"SecondPurchaseOfTheSame", 100, 0, 2, 40, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShopSelect, ReplacesTheStandingVehicleAndRunsOneScoreClock) {
  ShopScene g([](Store& s) { s.setInt("PlayerCar1(Clone)", 1); });
  ASSERT_NE(g.player(), nullptr);
  g.open();
  RuvoShop& s = g.shop();
  s.ChangeItem(1);
  s.SelectItem();
  EXPECT_FALSE(g.shown("Shop"));
  EXPECT_FALSE(g.shown("ShopCamera"));
  EXPECT_FALSE(g.shown("ShopFloor"));
  g.frames(1);
  EXPECT_EQ(g.players(), 1);
  ASSERT_NE(g.player(), nullptr);
  EXPECT_EQ(g.player()->object().name(), "PlayerCar1(Clone)");
  EXPECT_EQ(g.player()->speed, 11.0f);
  EXPECT_TRUE(g.gc().gameStarted);
  const int before = g.gc().score;
  g.seconds(3.5f);
  // One clock: about one tick a second after its 1 s delay, not two.
  const int tick = g.gc().scorePerSecond;
  // With ticks at about 1, 2 and 3 s, one clock adds three in 3.5 s; the lower bound of two allows
  // for frame timing. Two clocks would add about six.
  EXPECT_LE(g.gc().score - before, 3 * tick);
  EXPECT_GE(g.gc().score - before, 2 * tick);
  EXPECT_EQ(g.players(), 1);
}

TEST(ShopSelect, ASecondSelectionAfterTheRunStartedStillLeavesOneVehicleAndOneClock) {
  ShopScene g;
  g.open();
  g.shop().SelectItem();  // the free first item
  g.frames(2);
  // Reopens the panel by hand in mid-run, a path the menus do not take here, so that the second
  // selection meets a vehicle and a clock already going.
  g.app->findObject("Shop")->setActive(true);
  g.frames(1);
  g.shop().SelectItem();
  g.seconds(3.5f);
  EXPECT_EQ(g.players(), 1);
  EXPECT_LE(g.gc().score, 4 * g.gc().scorePerSecond);
}

TEST(ShopClose, PutsTheRunVehicleBackAndTheStartPanel) {
  ShopScene g;
  g.open();
  g.frames(2);
  // The display copy exists at this point, so a count of 0 also shows that it does not carry the
  // Player tag.
  EXPECT_EQ(g.players(), 0) << "the run's vehicle gives way to the shop";
  ASSERT_TRUE(clickButton(*g.app, "Shop/Back"));
  g.frames(1);
  EXPECT_FALSE(g.shown("Shop"));
  EXPECT_TRUE(g.shown("Canvasmenu/StartPanel"));
  EXPECT_EQ(g.players(), 1);
  ASSERT_NE(g.player(), nullptr);
  EXPECT_EQ(g.player()->object().name(), "PlayerCar(Clone)");
}

TEST(ShopClose, TheBackKeyClosesTheShopWithoutPausing) {
  ShopScene g;
  g.open();
  g.frames(1);
  g.app->input().setButton("Cancel", true);
  g.frames(1);
  // The release gets a frame of its own, so a pause triggered by either edge of the button would
  // be caught below.
  g.app->input().setButton("Cancel", false);
  g.frames(1);
  EXPECT_FALSE(g.shown("Shop"));
  EXPECT_FALSE(g.shown("pauseCanvas"));
  EXPECT_EQ(g.app->timeScale(), 1.0f);
}

// The display inset shows the vehicle alone: no health bar over it, no mini map drawn across it.
TEST(ShopDisplay, ShowsTheVehicleWithoutItsHealthBarAndHidesTheMiniMapWhileOpen) {
  ShopScene g;
  ASSERT_TRUE(g.shown("MiniMap"));
  g.open();
  RuvoShop& s = g.shop();
  // Paging happens in the loop's step with no frame after it, so each new copy must have its bar
  // hidden as soon as it is made.
  for (int page = 0; page < 3; ++page, s.ChangeItem(1)) {
    ASSERT_TRUE(s.currentIcon);
    const Object* bar = s.currentIcon->findChild("HealthBar");
    ASSERT_NE(bar, nullptr) << s.currentIcon->name();
    EXPECT_FALSE(bar->shown()) << s.currentIcon->name();
  }
  EXPECT_FALSE(g.shown("MiniMap"));
  ASSERT_TRUE(clickButton(*g.app, "Shop/Back"));
  g.frames(1);
  EXPECT_TRUE(g.shown("MiniMap"));
  ASSERT_NE(g.player(), nullptr);
  EXPECT_TRUE(g.player()->object().findChild("HealthBar")->shown()) << "the run's own vehicle keeps its bar";
  // A mini map something else hid stays hidden when the shop closes.
  g.obj("MiniMap").setActive(false);
  g.open();
  g.shop().SelectItem();
  g.frames(1);
  // Reads the object's own flag, since shown() could also be false because of a hidden parent.
  EXPECT_FALSE(g.obj("MiniMap").activeSelf());
}

// A tiny shop whose items have no stats at all.
TEST(ShopStats, AStatOfZeroGivesAnEmptyBarNotNotANumber) {
  auto app = makeApp();
  Object& tpl = app->createTemplate("Blank");
  auto& car = tpl.addComponent<vehicles::RuvoCar>();
  car.speed = 0;
  car.rotateSpeed = 0;
  car.health = 0;
  car.damage = 0;
  Object& root = app->createObject("Shop");
  // The shop stays inactive until its stat objects and its item list are in place, so it starts
  // with both complete.
  root.setActive(false);
  Object& stats = app->createObject("Stats", &app->createObject("Base", &root));
  for (const char* stat : {"Speed", "RotateSpeed", "Health", "Damage"}) {
    Object& s = app->createObject(stat, &stats);
    app->createObject("Full", &s).addComponent<Image>();
    app->createObject("Text", &s).addComponent<Text>();
  }
  auto& shop = root.addComponent<RuvoShop>();
  // The only item is also the best one, so every bar would divide 0 by 0 unless the shop handles a
  // maximum of zero.
  shop.items = {garage::ShopItem{tpl.ref(), 1, 0}};
  root.setActive(true);
  app->frame();
  for (const char* stat : {"Speed", "RotateSpeed", "Health", "Damage"}) {
    Object* full = root.find(std::string("Base/Stats/") + stat + "/Full");
    ASSERT_NE(full, nullptr) << stat;
    const float f = full->getComponent<Image>()->fillAmount();
    EXPECT_FALSE(std::isnan(f)) << stat;
    EXPECT_EQ(f, 0.0f) << stat;
  }
}

TEST(ShopCompanions, CheckMoneyAnimatesFrom200CoinsAndCheckshopHidesWithTheShop) {
  auto app = makeApp();
  Object& badge = app->createObject("Badge");
  badge.addComponent<Animator>();
  badge.addComponent<garage::CheckMoney>();
  Object& shop = app->createObject("Shop");
  Object& tag = app->createObject("Tag");
  // The tag is not a child of the shop, so it can only hide through this reference.
  tag.addComponent<garage::Checkshop>().Shop = shop.ref();
  app->store().setInt("Money", 199);
  app->frame();
  EXPECT_FALSE(badge.getComponent<Animator>()->enabled());
  // The threshold is inclusive: 199 leaves the animator off and 200 turns it on, one frame after
  // the store changes.
  app->store().setInt("Money", 200);
  app->frame();
  EXPECT_TRUE(badge.getComponent<Animator>()->enabled());
  EXPECT_TRUE(tag.shown());
  shop.setActive(false);
  app->frame();
  EXPECT_FALSE(tag.shown());
}

}  // namespace
}  // namespace sk::test
