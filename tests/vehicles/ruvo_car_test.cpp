// The player vehicle on the real game scene: set-up, hits and the hurt window, health icons and bar,
// the blink, death once, and computer-driven copies that spin out.
#include <gtest/gtest.h>

#include "garage/ruvo_shop.h"
#include "common/row_name.h"
#include "platform/presentation/presentation.h"
#include "platform/ui/ui.h"
#include "run/game_fixture.h"
#include "services/ads_director.h"

namespace sk::test {
namespace {

using vehicles::RuvoCar;

// A pursuer touches the player vehicle for one frame, then goes.
void bump(GameScene& g, const std::string& tag = "Enemy", const std::string& name = "Pursuer",
          int pursuers = 1) {
  // All pursuers are made before the frame runs, so several of them touch the vehicle in the same
  // frame. They stand exactly at its position, which makes the overlap immediate.
  std::vector<Object*> made;
  for (int i = 0; i < pursuers; ++i)
    made.push_back(&makePursuer(*g.app, g.player()->object().position(), tag, name));
  g.app->frame();
  for (Object* o : made) o->destroy();
  // The second frame completes the removals, so the next bump starts without an old overlap and
  // counts as a new contact.
  g.app->frame();
}

// A running game whose player vehicle can be hit at once.
struct Hittable : GameScene {
  // Valid only while the vehicle lives. After a killing hit, tests ask `player()`, which then
  // gives null, instead of reading this pointer.
  RuvoCar* car;
  Hittable() {
    startAndSettle();
    car = player();
    // Switches the trigger volume on at once; otherwise it would stay off for the first three
    // seconds and early bumps would have no effect.
    car->ColliderActive();
  }
};

TEST(PlayerHits, HealthFourDamageOneSequence) {
  Hittable g;
  Object& spark = g.app->createTemplate("Spark");
  g.car->hitEffect = spark.ref();
  auto& gc = g.gc();
  ASSERT_EQ(g.car->health, 4);
  struct Step {
    float health;
    std::size_t sparks;
    int healthcount;
    const char* label;
    bool stage1, stage2;
  };
  // The third hit adds no spark, so the count stays at 2 while health, label and icons still go
  // down. The damage stages swap rather than add up: the first shows at health 3, the second at 2
  // and 1.
  const std::vector<Step> steps = {
      {3, 1, 2, "3", true, false}, {2, 2, 1, "2", false, true}, {1, 2, 0, "1", false, true}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    bump(g);
    const Step& s = steps[i];
    EXPECT_EQ(g.car->health, s.health) << "hit " << i + 1;
    EXPECT_EQ(countCopies(*g.app, "Spark", true), s.sparks) << "hit " << i + 1;
    EXPECT_EQ(gc.healthcount, s.healthcount);
    // For i = 0, 1, 2 this looks at icons 3, 2 and 1. Icon 0 is left for the killing hit after the
    // loop.
    EXPECT_FALSE(gc.Health[i ? 3 - i : 3]->activeSelf());  // icons go from the last one down
    EXPECT_EQ(g.obj("healthCanvas/Text").getComponent<Text>()->text, s.label);
    // The canvas bar and the vehicle's own bar both show health over the maximum of 4, so the
    // first hit gives 0.75.
    EXPECT_FLOAT_EQ(g.obj("healthCanvas/Full").getComponent<Image>()->fillAmount(), s.health / 4);
    EXPECT_EQ(g.car->Particle[1]->activeSelf(), s.stage1);
    EXPECT_EQ(g.car->Particle[2]->activeSelf(), s.stage2);
    EXPECT_FLOAT_EQ(g.car->healthBarFill->getComponent<Image>()->fillAmount(), s.health / 4);
    EXPECT_TRUE(g.car->heart->getComponent<ParticleEffect>()->isPlaying());
    // The hurt window lasts two seconds; a bump inside it would cost nothing and put the rest of
    // the table out of step.
    g.seconds(2.1f);  // out of the hurt window
  }
  EXPECT_TRUE(gc.Health[0]->activeSelf());
  bump(g);  // the fourth hit kills
  // From here `g.car` points to a removed vehicle and must not be read.
  EXPECT_EQ(g.player(), nullptr);
  EXPECT_EQ(countCopies(*g.app, "Spark", true), 2u);
  EXPECT_FALSE(gc.Health[0]->activeSelf());
  // The player's death slows the game to half speed; a computer-driven car's death leaves the time
  // scale at 1.
  EXPECT_EQ(g.app->timeScale(), 0.5f);
}

TEST(PlayerHits, OnlyTheFirstPursuerInOneHurtWindowCosts) {
  Hittable g;
  bump(g, "Enemy", "Pursuer", 2);  // two at once
  EXPECT_EQ(g.car->health, 3);
  g.seconds(1);
  bump(g, "Enemy5");
  EXPECT_EQ(g.car->health, 3);  // still hurt
  // Together with the second before it this makes 2.1 s since the first hit, so the window has
  // closed and "Enemy7" costs a point. The bump at 1 s didn't extend the window, or this one would
  // be ignored too.
  g.seconds(1.1f);
  bump(g, "Enemy7");
  EXPECT_EQ(g.car->health, 2);
}

struct TagCase {
  const char* tag;
  const char* name;
  // Expected after one bump, starting from 4.
  float health;
};
class HitTags : public ::testing::TestWithParam<TagCase> {};

// A missile passes both checks but hits once; other tags do nothing.
TEST_P(HitTags, WhoHurtsThePlayer) {
  Hittable g;
  bump(g, GetParam().tag, GetParam().name);
  EXPECT_EQ(g.car->health, GetParam().health) << GetParam().tag << " " << GetParam().name;
}

// The tag decides: "Enemy3" hurts under either name, while a missile's name without an enemy tag
// does nothing. "Enemy8" shows that not every tag beginning with "Enemy" hurts.
INSTANTIATE_TEST_SUITE_P(Table, HitTags,
                         ::testing::Values(TagCase{"Enemy3", "missile(Clone)", 3},
                                           TagCase{"Enemy3", "Heli", 3}, TagCase{"Enemy", "x", 3},
                                           TagCase{"Enemy1", "x", 3}, TagCase{"Enemy6", "x", 3},
                                           TagCase{"Enemy8", "x", 4}, TagCase{"CollectCoin", "x", 4},
                                           TagCase{"Untagged", "missile(Clone)", 4}),
                         [](const auto& info) { return camelName(std::string(info.param.tag) + " " + info.param.name); });

TEST(PlayerHits, NoHitsInTheFirstThreeSeconds) {
  GameScene g;
  g.startAndSettle();  // 1.1 s after placement: the trigger volume is still off
  bump(g);
  EXPECT_EQ(g.player()->health, 4);
  // 1.1 s plus these two seconds passes the three-second mark. The first bump cost nothing and
  // opened no hurt window, so the second one counts in full.
  g.seconds(2);
  bump(g);
  EXPECT_EQ(g.player()->health, 3);
}

TEST(PlayerHealth, HealIsCappedAndDamageHasNoFloor) {
  Hittable g;
  g.car->ChangeHealth(5);
  EXPECT_EQ(g.car->health, 4);
  // Direct health changes aren't held back by the hurt window: −1.5, +0.5 and −10 all apply with
  // no time passing, giving 2.5, 3 and −7. The label shows the fraction unrounded.
  g.car->ChangeHealth(-1.5f);
  EXPECT_EQ(g.car->health, 2.5f);
  EXPECT_EQ(g.obj("healthCanvas/Text").getComponent<Text>()->text, "2.5");
  g.car->ChangeHealth(0.5f);
  EXPECT_EQ(g.car->health, 3);
  g.car->ChangeHealth(-10);
  EXPECT_EQ(g.car->health, -7);
}

TEST(PlayerHealth, DiesOnceSoGameOverComesOnce) {
  Hittable g;
  Object& boom = g.app->createTemplate("Boom");
  g.car->deathEffect = boom.ref();
  g.car->health = 1;
  // An obstacle and a pursuer in the same frame: the second finds the car dead.
  g.car->ChangeHealth(-1);
  // The vehicle is already dead, so this call may not take a second icon or start a second death;
  // the pursuer in the next frame tests the same through a contact.
  g.car->ChangeHealth(-1);
  makePursuer(*g.app, g.car->object().position());
  g.app->frame();
  EXPECT_EQ(countCopies(*g.app, "Boom", true), 1u);
  EXPECT_EQ(g.gc().healthcount, 2);  // one icon only
  EXPECT_EQ(g.player(), nullptr);
  g.seconds(2.5f);
  EXPECT_TRUE(g.shown("Countdown1/Offer"));
  EXPECT_EQ(g.gc().adsDirector->interstitialsAsked, 0);
}

// More damaging hits than icons: the missing icons are skipped.
TEST(PlayerHealth, MoreHitsThanIcons) {
  Hittable g;
  // Health and maximum are raised together so that seven hits don't kill. `healthcount` goes from
  // 3 to −4, and from the fifth hit on there is no icon left at that index.
  g.car->health = g.car->healthMax = 10;
  for (int i = 0; i < 7; ++i) g.car->ChangeHealth(-1);
  EXPECT_EQ(g.car->health, 3);
  EXPECT_EQ(g.gc().healthcount, -4);
  for (const ObjectRef& icon : g.gc().Health) EXPECT_FALSE(icon->activeSelf());
}

TEST(PlayerHealth, AContinueVehicleHasThreeHealthAndAFullBar) {
  auto app = makeGameApp();
  ASSERT_TRUE(app->loadScene("RuvoGame"));
  app->frame();
  Object& copy = app->instantiate(*app->templateNamed("PlayerCar"));
  auto* car = copy.getComponent<RuvoCar>();
  // Must be set before the first frame, because set-up takes the maximum from the current health.
  // The bar is then 3/3; with a maximum of 4 it would show 0.75.
  car->health = 3;
  app->frame();
  EXPECT_EQ(car->healthMax, 3);
  EXPECT_FLOAT_EQ(car->healthBarFill->getComponent<Image>()->fillAmount(), 1);
}

TEST(PlayerBlink, AlternatesEveryTenthAndEndsWhite) {
  Hittable g;
  bump(g);
  MeshRenderer* mesh = g.car->object().getComponentInChildren<MeshRenderer>();
  ASSERT_NE(mesh, nullptr);
  int tinted = 0, white = 0, changes = 0;
  Colour last = mesh->material().colour;
  // Samples every frame of the two-second hurt window. Changes about every 0.1 s would give some
  // 20, so at least 15 leaves room for frame rounding, and both colours must fill a fair share of
  // the frames.
  for (int f = 0; f < framesFor(2); ++f) {
    g.app->frame();
    const Colour c = mesh->material().colour;
    (c == Colour(1, 1, 1, 1) ? white : tinted) += 1;
    if (c != last) ++changes;
    last = c;
    // All materials of the mesh must change together, not just the first.
    for (const Material& m : mesh->materials) EXPECT_EQ(m.colour, c);
  }
  EXPECT_GT(tinted, 20);
  EXPECT_GT(white, 20);
  EXPECT_GE(changes, 15);  // about every 0.1 s
  EXPECT_EQ(mesh->material().colour, Colour(1, 1, 1, 1));
  EXPECT_LE(g.car->hurtDelayCount, 0);
  EXPECT_EQ(g.car->hurtFlashColor, Colour(0.5f, 0.5f, 0.5f, 127.5f));
}

TEST(PlayerSetUp, IndicatorEffectsTargetAndTrigger) {
  GameScene g;
  g.app->frame();
  RuvoCar* car = g.player();
  // The indicator is found by its place among the vehicle's children, so reordering them in the
  // template breaks this test.
  Object& indicator = *car->object().child(4);
  EXPECT_EQ(indicator.child(0)->getComponent<Image>()->fillAmount(), 0);
  EXPECT_TRUE(indicator.child(1)->activeSelf());  // shown every frame while the shop is hidden
  EXPECT_TRUE(car->Effect[0]->activeSelf());
  EXPECT_EQ(g.app->shared<vehicles::RuvoCarShared>().targetPlayer.get(), &car->object());
  EXPECT_FALSE(car->object().getComponent<BoxCollider>()->enabled());
  g.seconds(3);
  EXPECT_TRUE(car->object().getComponent<BoxCollider>()->enabled());
  EXPECT_EQ(car->speed, 10);  // the player gets no random extra speed
}

TEST(PlayerSetUp, WhileTheWorldStandsTheVehicleIsFrozen) {
  Hittable g;
  // The hit starts the hurt countdown; without it there would be no running timer whose standstill
  // could be checked.
  bump(g);
  g.gc().gameStarted = false;
  const Vec3 at = g.car->object().position();
  const float hurt = g.car->hurtDelayCount;
  g.seconds(1);
  EXPECT_EQ(g.car->object().position(), at);
  EXPECT_EQ(g.car->hurtDelayCount, hurt);
}

TEST(PlayerSetUp, AShownShopTakesThePlayerVehicleAway) {
  Hittable g;
  Object& shop = g.app->createObject("Shop");
  // The shop must be in place before the display copy is made, since the copy's first frame
  // already depends on whether the shop shows.
  g.gc().shopMenu = Ref<garage::RuvoShop>(&shop.addComponent<garage::RuvoShop>());
  // A display copy made while the shop shows is untagged.
  Object& display = g.app->instantiate(*g.app->templateNamed("PlayerCar1"));
  g.app->frame();
  EXPECT_EQ(display.tag(), "Untagged");
  // A second frame lets the removal of the player vehicle take effect before it is looked up.
  g.app->frame();
  EXPECT_EQ(g.player(), nullptr);
}

TEST(ComputerDriven, AKilledCarSpinsOutAndGoesWithoutGameOver) {
  GameScene g;
  g.startAndSettle();
  Object& copy = g.app->instantiate(*g.app->templateNamed("PlayerCar1"), {.position = Vec3(30, -5, 30)});
  auto* npc = copy.getComponent<RuvoCar>();
  ObjectRef ref = copy.ref();
  g.app->frame();
  EXPECT_GE(npc->speed, 11);  // extra speed 0 … 2
  EXPECT_LE(npc->speed, 13);
  EXPECT_GE(npc->chaseAngle, 0);
  EXPECT_LE(npc->chaseAngle, 30);
  // Saved before the kill, because dying doubles the turning speed.
  const float rotate = npc->rotateSpeed;
  npc->ChangeHealth(-100);
  // The spin angles are drawn at random, so only their ranges can be checked.
  EXPECT_GE(npc->leanAngle, 100);
  EXPECT_LE(npc->leanAngle, 299);
  EXPECT_GE(npc->driftAngle, 100);
  EXPECT_LE(npc->driftAngle, 149);
  EXPECT_EQ(npc->rotateSpeed, 2 * rotate);
  for (const ObjectRef& w : npc->wheels) EXPECT_EQ(w->parent(), npc->chassis.get());
  // The length is that of the position itself, so the new target lies 10 units from the world's
  // origin, not from the car at (30, −5, 30).
  EXPECT_NEAR(glm::length(npc->targetPosition), 10, 1e-3);
  g.seconds(0.85f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(g.app->timeScale(), 1.0f);
  EXPECT_FALSE(g.gc().isGameOver);
  // The player vehicle outlives the other car, which shows that this death ended only the copy.
  EXPECT_NE(g.player(), nullptr);
}

}  // namespace
}  // namespace sk::test
