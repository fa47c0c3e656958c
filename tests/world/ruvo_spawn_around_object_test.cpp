// The ring spawner on a small world: ring placement within each group's distance range, facing away
// and set down on the ground layer; the nine groups' gates and timers; the fixed point of group 4;
// the center that follows a replaced player; and scenes that break its limits.
#include "world/ruvo_spawn_around_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/app_test.h"
#include "common/game_rig.h"
#include "common/row_name.h"
#include "platform/physics/physics.h"
#include "run/ruvo_game_controller.h"

namespace sk::test {
namespace {

using world::RingSpawnGroup;
using world::RuvoSpawnAroundObject;

constexpr int kGroundLayer = 8;
// The ground box's top face lies at this height, well below zero, so a copy that kept its
// template's height of 50 or fell back to 0 fails the height check.
constexpr float kGroundY = -5;

// Builds one world for the ring tests: a controller carrying the spawner, a ground slab, a roof
// over it, a tagged player as center and one fixed point. Spawning stays off until start(), so a
// test can fill its groups first and then step frames.
class RingSpawner : public AppTest {
 protected:
  void SetUp() override {
    gc = &addController(*app);
    gc->groundLayer = 1 << kGroundLayer;
    ring = &gc->object().addComponent<RuvoSpawnAroundObject>();
    ring->spawnGroups.resize(RuvoSpawnAroundObject::kGroups);

    Object& ground = app->createObject("Ground");
    ground.setLayer(kGroundLayer);
    ground.setPosition({0, kGroundY, 0});
    auto& box = ground.addComponent<BoxCollider>();
    box.size = {400, 1, 400};
    // With a height of 1, the offset of -0.5 puts the top face exactly at the object's own y, that
    // is at kGroundY. The slab reaches 200 units from the origin in x and z.
    box.center = {0, -0.5f, 0};
    // A roof on another layer: the ground ray must go through it.
    Object& roof = app->createObject("Roof");
    roof.setPosition({0, -2, 0});
    // The slab spans y from -2.1 to -1.9, about three units above the ground, so a copy set down
    // on it by mistake misses the expected height clearly.
    roof.addComponent<BoxCollider>().size = {400, 0.2f, 400};

    player = &app->createObject("Player");
    player->setTag("Player");
    // The player stands off the origin, so a ring drawn around the origin instead of around the
    // player shows up in the distance checks.
    player->setPosition({3, kGroundY, 7});
    point = &app->createObject("Point");
    point->setPosition({-20, 1, 40});
    point->setEulerAngles({0, 135, 0});
    ring->Spawnpoint = {point->ref()};
  }

  // The template sits far from the player, high up and tilted on all three axes, so the placement
  // checks notice if its position or tilt leaks into a copy.
  Object& tpl(const std::string& name, const std::string& tag = "Untagged") {
    Object& t = app->createTemplate(name);
    t.setTag(tag);
    t.setPosition({100, 50, 100});
    t.setEulerAngles({10, 20, 30});
    return t;
  }
  // Replaces the templates and the interval of one group and leaves its timer, index and distance
  // range as they were. A null pointer becomes an empty reference, which stands for a missing
  // template. The returned reference points into the vector, so it must not be kept across an
  // assign or a growing resize.
  RingSpawnGroup& group(int i, std::vector<Object*> templates, float rate = 1) {
    RingSpawnGroup& g = ring->spawnGroups[static_cast<std::size_t>(i)];
    g.spawnObjects.clear();
    for (Object* t : templates) g.spawnObjects.push_back(t ? t->ref() : ObjectRef());
    g.spawnRate = rate;
    return g;
  }
  // A live pursuer with a tag, for the gates.
  Object& live(const std::string& tag) {
    Object& o = app->createObject("Live" + tag);
    o.setTag(tag);
    return o;
  }
  // Only sets the score and the switch; the first copies appear in the next frame the test runs.
  void start(int score = 0) {
    gc->score = score;
    ring->isSpawning = true;
  }
  std::size_t warnings() const {
    std::size_t n = 0;
    // rfind with position 0 works as a starts-with check, and its bool result adds 0 or 1 to the
    // count.
    for (const std::string& l : app->log().lines()) n += l.rfind("RuvoSpawnAroundObject", 0) == 0;
    return n;
  }

  run::RuvoGameController* gc = nullptr;
  RuvoSpawnAroundObject* ring = nullptr;
  Object* player = nullptr;
  Object* point = nullptr;
};

// --- placement -------------------------------------------------------------------------------------

struct RingCase {
  // The two ends of the distance range, in either order; one row gives the larger end first.
  Vec2 range;
};
class RingPlacement : public RingSpawner, public ::testing::WithParamInterface<RingCase> {};

// Calls Spawn directly, so neither the switch nor the timers play a part. Distance and angle are
// random, hence sixty draws for each range.
TEST_P(RingPlacement, CopiesLandOnTheGroundWithinTheRangeFacingAway) {
  const Vec2 range = GetParam().range;
  Object& a = tpl("A");
  app->frame();  // set-up: the center is the player
  ASSERT_EQ(ring->spawnAroundObject.get(), player);
  std::vector<TemplateRef> list{a.ref()};
  for (int i = 0; i < 60; ++i) {
    Object* c = ring->Spawn(list, 0, range);
    ASSERT_NE(c, nullptr);
    const Vec3 d = c->position() - player->position();
    const float horizontal = std::hypot(d.x, d.z);
    // min and max put a reversed range such as 40 to 25 in order, and the small slack absorbs
    // float rounding.
    EXPECT_GE(horizontal, std::min(range.x, range.y) - 1e-3f);
    EXPECT_LE(horizontal, std::max(range.x, range.y) + 1e-3f);
    EXPECT_NEAR(c->position().y, kGroundY, 1e-4) << "on the ground layer, through the roof";
    const Vec3 e = c->eulerAngles();
    EXPECT_NEAR(std::fmod(e.x, 360.0f), 0, 1e-3);
    EXPECT_NEAR(std::fmod(e.z, 360.0f), 0, 1e-3);
    EXPECT_NEAR(e.y, std::round(e.y), 2e-3) << "a whole number of degrees";
    // The range 0 to 1 can put a copy almost on the player, where the offset is too short to
    // normalize into a usable direction, so the facing check is left out there.
    if (horizontal > 1e-2f) {
      // Both vectors have length one, so their dot product reaches 1 only when the copy looks
      // straight away from the player.
      EXPECT_NEAR(glm::dot(c->forward(), glm::normalize(Vec3(d.x, 0, d.z))), 1, 1e-3);
    }
  }
}

// Besides ordinary ranges, 5 to 5 has no width and must give exactly 5, and 40 to 25 is reversed.
// The farthest ring, 60 around the player, stays well inside the ground's 200 units.
INSTANTIATE_TEST_SUITE_P(Table, RingPlacement,
                         ::testing::Values(RingCase{{10, 20}}, RingCase{{0, 1}}, RingCase{{30, 60}},
                                           RingCase{{5, 5}}, RingCase{{40, 25}}),
                         [](const auto& info) {
                           return "From" + std::to_string(static_cast<int>(info.param.range.x)) + "To" +
                                  std::to_string(static_cast<int>(info.param.range.y));
                         });

TEST_F(RingSpawner, TheRingDefaultIsTenToTwentyAndAGroupCopyLandsThere) {
  EXPECT_EQ(RingSpawnGroup().spawnObjectDistance, Vec2(10, 20));
  Object& a = tpl("A");
  ring->spawnGroups.assign(RuvoSpawnAroundObject::kGroups, RingSpawnGroup());
  ring->spawnGroups[0].spawnObjects = {a.ref()};
  start();
  app->frame();
  ASSERT_EQ(copiesOf("A"), 1u);
  const Vec3 d = findCopies(*app, "A")[0]->position() - player->position();
  EXPECT_GE(std::hypot(d.x, d.z), 10 - 1e-3);
  EXPECT_LE(std::hypot(d.x, d.z), 20 + 1e-3);
}

TEST_F(RingSpawner, WithoutCentreOrGroundTheCopyStaysAroundTheTemplateAtItsHeight) {
  Object& a = tpl("A");
  ring->spawnAroundTag = "";
  a.setPosition({500, 3, 500});  // beyond the ground
  app->frame();
  std::vector<TemplateRef> list{a.ref()};
  Object* c = ring->Spawn(list, 0, {10, 10});
  ASSERT_NE(c, nullptr);
  // This is the full 3D distance. With a horizontal offset of 10, a change of height would make it
  // larger, so the one check covers both the radius and the kept height of 3.
  EXPECT_NEAR(glm::distance(c->position(), Vec3(500, 3, 500)), 10, 1e-3);
  EXPECT_EQ(ring->Spawn({TemplateRef()}, 0, {10, 10}), nullptr) << "a missing template creates nothing";
  EXPECT_EQ(ring->Spawn(list, 3, {10, 10}), nullptr) << "nor an index out of range";
}

// --- groups ----------------------------------------------------------------------------------------

TEST_F(RingSpawner, NothingIsCreatedWhileSwitchedOffButTheListsAndCentreAreKept) {
  group(0, {&tpl("A", "Enemy")});
  live("Enemy");
  live("Enemy7");
  seconds(2);
  EXPECT_EQ(copiesOf("A"), 0u);
  // The lists are filled by tag even though spawning is off: the one live Enemy lands in Ene and
  // the one live Enemy7 in Ene6.
  EXPECT_EQ(ring->Ene.size(), 1u);
  EXPECT_EQ(ring->Ene6.size(), 1u);
  // The center follows a replaced player vehicle.
  player->destroy();
  app->frame();
  Object& next = app->createObject("Player2");
  // The new object has another name and shares just the tag, so this shows that the center is
  // found again by tag.
  next.setTag("Player");
  app->frame();
  EXPECT_EQ(ring->spawnAroundObject.get(), &next);
}

// The creating frame does not count down, so the interval is spawnRate plus one frame.
TEST_F(RingSpawner, GroupsZeroAndThreeCreateOnTheirTimerWhateverTheScoreAndPursuers) {
  group(0, {&tpl("A")}, 1);
  group(3, {&tpl("B")}, 0.5f);
  // Six live pursuers are more than the four that stop group 1, and the score is 0, yet neither
  // holds back groups 0 and 3.
  for (int i = 0; i < 6; ++i) live("Enemy");
  start(0);
  std::vector<int> framesA, framesB;
  for (int f = 0; f < 100; ++f) {
    const std::size_t a = copiesOf("A"), b = copiesOf("B");
    app->frame();
    if (copiesOf("A") > a) framesA.push_back(f);
    if (copiesOf("B") > b) framesB.push_back(f);
  }
  // At 30 frames a second an interval of 1 s takes 31 frames, so copies come at about frames 0,
  // 31, 62 and 93, four within the hundred. Half a second takes 16 frames.
  ASSERT_EQ(framesA.size(), 4u);
  ASSERT_GE(framesB.size(), 6u);
  EXPECT_EQ(framesA[0], 0) << "from the first spawning frame";
  EXPECT_EQ(framesB[0], 0);
  for (std::size_t i = 1; i < framesA.size(); ++i) EXPECT_NEAR(framesA[i] - framesA[i - 1], 31, 1);
  for (std::size_t i = 1; i < framesB.size(); ++i) EXPECT_NEAR(framesB[i] - framesB[i - 1], 16, 1);
}

TEST_F(RingSpawner, GroupOnePausesItsTimerWhileFourEnemiesLiveAndResumes) {
  RingSpawnGroup& g = group(1, {&tpl("A")}, 2);
  start();
  app->frame();
  ASSERT_EQ(copiesOf("A"), 1u);
  seconds(1);
  // One second of the two has run down, so about one second is left, and the timer must hold this
  // value while the gate is closed.
  const float left = g.spawnRateCount;
  std::vector<Object*> four;
  for (int i = 0; i < 4; ++i) four.push_back(&live("Enemy"));
  seconds(5);
  EXPECT_FLOAT_EQ(g.spawnRateCount, left) << "stopped where it was";
  EXPECT_EQ(copiesOf("A"), 1u);
  four[0]->destroy();  // three left: the group runs again
  // The extra tenth of a second covers the frame that may still count the destroyed object and the
  // creating frame itself.
  seconds(1.1f);
  EXPECT_EQ(copiesOf("A"), 2u);
}

struct GateCase {
  int group;
  // The lowest score at which the group opens; one point less keeps it closed.
  int threshold;
  const char* waitsFor;
};
class ScoreGates : public RingSpawner, public ::testing::WithParamInterface<GateCase> {};

// Walks one group through three states: closed by score, open but waiting for its pursuer, and
// free to create. Unlike group 1, the timer here keeps running while a pursuer lives, so the
// replacement comes at once.
TEST_P(ScoreGates, OpensAtItsScoreAndReplacesItsPursuerAsSoonAsItIsGone) {
  const GateCase& c = GetParam();
  RingSpawnGroup& g = group(c.group, {&tpl("A")}, 2);
  start(c.threshold - 1);
  seconds(1);
  EXPECT_EQ(copiesOf("A"), 0u) << "closed below " << c.threshold;
  EXPECT_FLOAT_EQ(g.spawnRateCount, 0);
  gc->score = c.threshold;
  // The pursuer is made before the next frame runs, so the group already finds it in the first
  // frame with enough score.
  Object& own = live(c.waitsFor);
  seconds(3);
  EXPECT_EQ(copiesOf("A"), 0u) << "waits while a " << c.waitsFor << " lives";
  EXPECT_LE(g.spawnRateCount, 0) << "its timer ran out meanwhile";
  own.destroy();
  // The first frame still counts the destroyed object, and the second finds none and creates.
  app->runFrames(2);
  EXPECT_EQ(copiesOf("A"), 1u) << "replaced in the frame after it is gone";
  EXPECT_FLOAT_EQ(g.spawnRateCount, 2) << "restarted in that frame";
}

INSTANTIATE_TEST_SUITE_P(Table, ScoreGates,
                         ::testing::Values(GateCase{2, 100, "Enemy2"}, GateCase{5, 300, "Enemy4"},
                                           GateCase{6, 450, "Enemy5"}, GateCase{7, 600, "Enemy6"},
                                           GateCase{8, 600, "Enemy7"}),
                         [](const auto& info) { return "Group" + std::to_string(info.param.group); });

// The counterpart of the gate test: here the pursuer dies early, so the timer decides. The copy
// carries Enemy2 and closes its own gate, but the count goes on, and about 3 s after creation the
// next one comes.
TEST_F(RingSpawner, AShortLivedPursuerIsReplacedWhenTheTimerRunsOut) {
  RingSpawnGroup& g = group(2, {&tpl("Heli", "Enemy2")}, 3);
  start(100);
  app->frame();
  ASSERT_EQ(copiesOf("Heli"), 1u);
  app->frame();
  findCopies(*app, "Heli")[0]->destroy();
  seconds(2);
  EXPECT_EQ(copiesOf("Heli"), 0u);
  seconds(1.1f);
  EXPECT_EQ(copiesOf("Heli"), 1u);
  EXPECT_GT(g.spawnRateCount, 2.5f);
}

TEST_F(RingSpawner, GroupFourPlacesOneEnemy3AtTheFirstSpawnpointWhileNoneLives) {
  group(4, {&tpl("Boss", "Enemy3"), &tpl("Other", "Enemy3")});
  start(999);
  seconds(1);
  EXPECT_EQ(copiesOf("Boss"), 0u);
  gc->score = 1000;
  app->frame();
  ASSERT_EQ(copiesOf("Boss"), 1u);
  Object& boss = *findCopies(*app, "Boss")[0];
  EXPECT_EQ(boss.position(), point->position()) << "no ground placement";
  EXPECT_NEAR(glm::dot(boss.forward(), point->forward()), 1, 1e-4);
  // The interval is 1 s, so the timer alone would have allowed another copy by now; the live
  // Enemy3 is what prevents it.
  seconds(2);
  EXPECT_EQ(copiesOf("Boss"), 1u) << "counted from the next frame on";
  EXPECT_EQ(copiesOf("Other"), 0u) << "only the first template";
  boss.destroy();
  app->runFrames(2);
  EXPECT_EQ(copiesOf("Boss"), 1u);
}

TEST_F(RingSpawner, TemplatesComeInTurnAndAMissingOneStillAdvancesTheGroup) {
  Object& a = tpl("A");
  Object& c = tpl("C");
  RingSpawnGroup& g = group(0, {&a, nullptr, &c}, 1);
  start();
  std::vector<std::string> order;
  // Five intervals of 31 frames put the sixth step at frame 155, so 160 frames hold two full
  // rounds of the three entries.
  for (int f = 0; f < 30 * 5 + 10; ++f) {
    const std::size_t na = copiesOf("A"), nc = copiesOf("C");
    const int index = g.spawnIndex;
    app->frame();
    if (copiesOf("A") > na) order.push_back("A");
    if (copiesOf("C") > nc) order.push_back("C");
    // A moved index without a new copy marks the step taken by the missing template.
    if (g.spawnIndex != index && copiesOf("A") == na && copiesOf("C") == nc) order.push_back("-");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"A", "-", "C", "A", "-", "C"}));
}

// --- scenes that break the limits ------------------------------------------------------------------

struct FaultCase {
  const char* name;
  int faultyGroup;
  int groups;  // records in the scene
  bool emptyList;
  bool noSpawnpoint;
  const char* firstTag;  // of group 4's first template
  int spawnIndex;
  std::size_t lines;  // one per faulty group
};
class SceneFaults : public RingSpawner, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SceneFaults, TheGroupIsSkippedWithOneLineAndTheOthersGoOn) {
  const FaultCase& c = GetParam();
  Object& filler = tpl("Filler");
  // The other groups get a template, because a group with an empty list logs a line of its own and
  // would spoil the count. The interval of 100 s keeps them quiet after their first copy.
  for (int i = 1; i < RuvoSpawnAroundObject::kGroups; ++i) group(i, {&filler}, 100);
  group(0, {&tpl("Good")}, 0.5f);
  group(4, {&tpl("Boss", c.firstTag)});
  if (c.faultyGroup != 4) group(c.faultyGroup, {&tpl("Bad")});
  if (c.emptyList) ring->spawnGroups[static_cast<std::size_t>(c.faultyGroup)].spawnObjects.clear();
  if (c.noSpawnpoint) ring->Spawnpoint.clear();
  ring->spawnGroups[static_cast<std::size_t>(c.faultyGroup)].spawnIndex = c.spawnIndex;
  // The cut comes last, since the lines above index groups up to 8.
  ring->spawnGroups.resize(static_cast<std::size_t>(c.groups));
  // A score of 2000 lies above the thresholds of the gated groups, so a group that creates nothing
  // is held back by its fault and not by its score.
  start(2000);
  seconds(3);
  EXPECT_GE(copiesOf("Good"), 5u) << c.name;
  // The run lasts about ninety frames, so this also shows that a faulty group logs its line once
  // and not in each frame.
  EXPECT_EQ(warnings(), c.lines) << c.name;
  if (c.faultyGroup == 4) {
    EXPECT_EQ(copiesOf("Boss"), 0u) << c.name;
  }
}

// In the first row groups 0 to 4 are sound and groups 5 to 8 are missing, which gives four lines.
// In the last row index 7 points past a list of one template.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneFaults,
    ::testing::Values(FaultCase{"only five groups: 5 … 8 missing", 3, 5, false, false, "Enemy3", 0, 4},
                      FaultCase{"a group without templates", 3, 9, true, false, "Enemy3", 0, 1},
                      FaultCase{"group 4 without templates", 4, 9, true, false, "Enemy3", 0, 1},
                      FaultCase{"no Spawnpoint", 4, 9, false, true, "Enemy3", 0, 1},
                      FaultCase{"group 4's first template is not Enemy3", 4, 9, false, false, "Enemy", 0, 1},
                      FaultCase{"an index outside the list", 1, 9, false, false, "Enemy3", 7, 1}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace sk::test
