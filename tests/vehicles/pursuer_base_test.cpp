// What every pursuer shares, on the pursuers' fixture: a death that runs once whatever hits it
// afterwards, and the ladder counting of a kill, which differs by class.
#include "vehicles/pursuer_base.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/ladder_state.h"
#include "common/pursuer_rig.h"
#include "common/row_name.h"
#include "vehicles/ruvo_car_enemy.h"
#include "vehicles/ruvo_car_hellicopter.h"
#include "vehicles/ruvo_carmissile.h"

namespace sk::test {
namespace {

using vehicles::PursuerBase;

class Pursuers : public PursuerRig {
 protected:
  // "Car", "Helicopter" or "Missile", built as the class's own tests build it.
  PursuerBase& pursuer(const std::string& kind) {
    if (kind == "Car") return make<vehicles::RuvoCarEnemy>("Cop", {0, 0, 0}, "Enemy");
    if (kind == "Helicopter") {
      auto& h = make<vehicles::RuvoCarHellicopter>("Hellicopter", {10, 0, 0});
      auto& body = h.object().addComponent<Rigidbody>();
      body.isKinematic = true;
      body.useGravity = false;
      return h;
    }
    auto& m = make<vehicles::RuvoCarmissile1>("missile(Clone)", {0, 0, 0}, "Enemy3");
    m.avoidObstacles = false;
    return m;
  }
};

struct OnceCase {
  const char* name;  // the kind
  int rung;
  int scoreAtOnce;  // right after the kill
  int totalCops;    // "DestroyTotalCops" after it
  std::size_t bonusSteps;
};
class PursuerDiesOnce : public Pursuers, public ::testing::WithParamInterface<OnceCase> {};

TEST_P(PursuerDiesOnce, WhateverHitsItAfterwardsOneKillPaysOnceAndCountsOnce) {
  const OnceCase& c = GetParam();
  meter->PowerActive = true;
  set("Challenge", c.rung);
  PursuerBase& p = pursuer(c.name);
  p.health = 1;
  app->frame();
  touch(p, "Player");
  ASSERT_TRUE(p.dead());
  p.hurtDelayCount = 0;
  touch(p, "Enemy");
  p.ChangeHealth(-5);
  p.DelayedDie();
  p.Die();
  if (auto* m = dynamic_cast<vehicles::HomingMissile*>(&p)) m->destroy();  // its own removal, too
  EXPECT_EQ(gc->EnemyCount, 2);
  EXPECT_EQ(gc->score, c.scoreAtOnce);
  EXPECT_EQ(get("DestroyTotalCops"), c.totalCops);
  app->frame();
  EXPECT_EQ(copiesOf("Boom"), 1u);
  seconds(1);
  EXPECT_EQ(bonusSteps(), c.bonusSteps) << "one bonus at the most";
  EXPECT_EQ(copiesOf("Boom"), 1u);
}

// The car and the missile play the kill bonus (six steps, the first point at once); the helicopter
// adds five points. Missiles feed no ladder counter.
INSTANTIATE_TEST_SUITE_P(Table, PursuerDiesOnce,
                         ::testing::Values(OnceCase{"Car", 10, 1, 1, 6}, OnceCase{"Helicopter", 12, 5, 1, 0},
                                           OnceCase{"Missile", 10, 1, 0, 6}),
                         RowName());

struct KillCase {
  const char* kind;
  LadderState at;
  int totalCops;  // "DestroyTotalCops" after one kill
  int runCops;    // "DestroyCops" after one kill
};
class PursuerKills : public Pursuers, public ::testing::WithParamInterface<KillCase> {};

TEST_P(PursuerKills, AKillWhileThePlayerLivesFeedsTheCountersOfTheRung) {
  const KillCase& c = GetParam();
  c.at.store(*app);
  PursuerBase& p = pursuer(c.kind);
  app->frame();
  p.ChangeHealth(-100);
  EXPECT_EQ(get("DestroyTotalCops"), c.totalCops);
  EXPECT_EQ(get("DestroyCops"), c.runCops);
}

// The car counts rungs 17 and 20 only while they are not completed; the helicopter does not look at
// the completed flag.
INSTANTIATE_TEST_SUITE_P(
    Table, PursuerKills,
    ::testing::Values(KillCase{"Car", {10, 0, 0}, 1, 0}, KillCase{"Car", {18, 0, 0}, 1, 0},
                      KillCase{"Car", {18, 1, 0}, 1, 0}, KillCase{"Car", {19, 1, 10}, 1, 0},
                      KillCase{"Car", {20, 0, 0}, 1, 0}, KillCase{"Car", {20, 1, 0}, 0, 0},
                      KillCase{"Car", {11, 0, 0}, 0, 1}, KillCase{"Car", {15, 1, 0}, 0, 1},
                      KillCase{"Car", {11, 0, 10}, 0, 0}, KillCase{"Car", {17, 0, 0}, 0, 1},
                      KillCase{"Car", {17, 1, 0}, 0, 0}, KillCase{"Car", {9, 0, 0}, 0, 0},
                      KillCase{"Car", {21, 0, 0}, 0, 0}, KillCase{"Helicopter", {20, 1, 0}, 1, 0},
                      KillCase{"Helicopter", {20, 0, 0}, 1, 0}, KillCase{"Helicopter", {19, 1, 10}, 1, 0},
                      KillCase{"Helicopter", {10, 0, 0}, 1, 0}, KillCase{"Helicopter", {17, 1, 0}, 0, 1},
                      KillCase{"Helicopter", {11, 0, 0}, 0, 1}, KillCase{"Helicopter", {13, 0, 10}, 0, 0},
                      KillCase{"Helicopter", {9, 0, 0}, 0, 0}, KillCase{"Helicopter", {21, 0, 0}, 0, 0},
                      KillCase{"Missile", {10, 0, 0}, 0, 0}, KillCase{"Missile", {11, 0, 0}, 0, 0}),
    [](const auto& info) { return std::string(info.param.kind) + info.param.at.name(); });

}  // namespace
}  // namespace sk::test
