// The spawn-point spawner on small fixtures: score bands, group timers, cyclic order, per-tag gates,
// the group-3 latch, placement, and nothing while switched off. Fixed frame time 1/30 s.
#include "world/ruvo_spawn_on_points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/app_test.h"
#include "common/game_rig.h"
#include "common/row_name.h"
#include "run/ruvo_game_controller.h"

namespace sk::test {
namespace {

using world::RuvoSpawnOnPoints;
using world::SpawnGroup;

// What an open gate takes off a group's timer in one frame.
constexpr float kDt = 1.0f / 30;

// Builds a controller with the spawner on it, two spawn points, a helicopter anchor and a separate
// point for group 7. The groups start without templates, so a test fills the ones it needs, then
// sets the score and the switch and steps frames.
class Spawner : public AppTest {
 protected:
  void SetUp() override {
    gc = &addController(*app);  // the run itself is not under test: only its score is read
    spawner = &gc->object().addComponent<RuvoSpawnOnPoints>();
    spawner->spawnGroups.resize(RuvoSpawnOnPoints::kGroups);
    pointA = &app->createObject("PointA");
    // The points lie at height 3 and the anchor at height 7, so a copy found at height 0 shows
    // that the height was set and not taken over from them.
    pointA->setPosition({10, 3, 20});
    pointB = &app->createObject("PointB");
    pointB->setPosition({-10, 3, 40});
    spawner->spawnPoints = {pointA->ref(), pointB->ref()};
    heli = &app->createObject("Heli");
    heli->setPosition({5, 7, -5});
    spawner->Hellicopter = heli->ref();
    Object& sub = app->createObject("SubPoint");
    sub.setPosition({0, 0, 99});
    spawner->SpawnPointForSumbrin = {sub.ref()};
    app->frame();  // set-up: the spawner finds the controller
  }

  TemplateRef makeTemplate(const std::string& name, const std::string& tag) {
    Object& t = app->createTemplate(name);
    t.setTag(tag);
    // The template's place matches none of the points, so a copy that was never moved can be told
    // from a placed one.
    t.setPosition({1, 2, 3});
    t.setEulerAngles({0, 90, 0});
    return t.ref();
  }
  SpawnGroup& group(int i) { return spawner->spawnGroups[static_cast<std::size_t>(i)]; }
  // Names of the live copies in the order in which the app lists its objects; the tests of the
  // cyclic order rely on that being the order of creation. Objects already marked for removal are
  // left out.
  std::vector<std::string> clones() const {
    std::vector<std::string> out;
    for (auto& o : app->objects())
      if (!o->dying() && o->name().ends_with("(Clone)")) out.push_back(o->name());
    return out;
  }
  // Unlike clones(), this does not leave out dying objects, so a copy destroyed in the same frame
  // can still be counted.
  std::size_t clonesTagged(const std::string& tag) const {
    std::size_t n = 0;
    for (auto& o : app->objects())
      if (o->name().ends_with("(Clone)") && o->compareTag(tag)) ++n;
    return n;
  }
  // These objects are named without the (Clone) ending, so they act on the gates but do not count
  // as copies in the checks.
  void spawnLive(const std::string& tag, int n) {
    for (int i = 0; i < n; ++i) app->createObject("Alive").setTag(tag);
  }

  run::RuvoGameController* gc = nullptr;
  RuvoSpawnOnPoints* spawner = nullptr;
  Object* pointA = nullptr;
  Object* pointB = nullptr;
  Object* heli = nullptr;
};

// --- group 0: the "Enemy" bands --------------------------------------------------------------------

struct BandCase {
  int score;
  // Live objects tagged Enemy before the spawner's frame; compared with the cap of the score band.
  int alive;
  bool creates;
};

class SpawnerBands : public Spawner, public ::testing::WithParamInterface<BandCase> {};

// The group's timer starts at zero, so a single frame is enough to tell whether the gate is open.
TEST_P(SpawnerBands, GroupZeroCreatesBelowTheCapOfTheScoreBand) {
  const BandCase& c = GetParam();
  group(0).spawnObjects = {makeTemplate("Cop", "Enemy")};
  spawnLive("Enemy", c.alive);
  gc->score = c.score;
  spawner->isSpawning = true;
  app->frame();
  EXPECT_EQ(clonesTagged("Enemy"), c.creates ? 1u : 0u) << "score " << c.score << ", alive " << c.alive;
}

// The rows pin the edges of the bands: a cap of 1 up to score 5, of 2 from 6 to 8, of 3 from 9 to
// 11 and of 4 from 15 on. At 12, 13 and 14 nothing is created even with none alive.
INSTANTIATE_TEST_SUITE_P(Table, SpawnerBands,
                         ::testing::Values(BandCase{-4, 0, true}, BandCase{0, 0, true}, BandCase{0, 1, false},
                                           BandCase{5, 0, true}, BandCase{5, 1, false}, BandCase{6, 1, true},
                                           BandCase{8, 2, false}, BandCase{9, 2, true},
                                           BandCase{11, 3, false}, BandCase{12, 0, false},
                                           BandCase{13, 0, false}, BandCase{14, 0, false},
                                           BandCase{15, 3, true}, BandCase{15, 4, false},
                                           BandCase{5000, 3, true}),
                         [](const auto& info) {
                           const auto& c = info.param;
                           // Test names may hold no minus sign, so the score, which can be
                           // negative, goes through numberName.
                           return "Score" + numberName(c.score) + "Alive" + std::to_string(c.alive);
                         });

TEST_F(Spawner, TheNextEnemyFollowsOnlyAfterTheFirstIsGoneAndTheTimerRanOut) {
  group(0).spawnObjects = {makeTemplate("Cop", "Enemy")};
  group(0).spawnRate = 2;
  spawner->isSpawning = true;
  app->frame();
  ASSERT_EQ(clones().size(), 1u);
  EXPECT_FLOAT_EQ(group(0).spawnRateCount, 2);
  // Ninety frames are 3 s, longer than the interval of 2 s, so a timer that ran behind the closed
  // gate would show here.
  app->runFrames(90);  // cap reached: the timer stands
  EXPECT_FLOAT_EQ(group(0).spawnRateCount, 2);
  EXPECT_EQ(clones().size(), 1u);

  app->findWithTag("Enemy")->destroy();
  app->frame();  // removed at the end of this frame, still counted in it
  int frames = 0;
  // The frame limit ends the loop if no copy ever comes, so a failure is reported instead of
  // hanging.
  while (clones().empty() && frames < 200) {
    app->frame();
    ++frames;
  }
  // 2 s of open gate at 1/30 s, and the creating frame itself.
  EXPECT_NEAR(frames, 61, 1);
}

TEST_F(Spawner, AStoppedTimerResumesWhereItStood) {
  group(0).spawnObjects = {makeTemplate("Cop", "Enemy")};
  // The timer starts partly run down, with one Enemy already alive to close the gate, so no
  // creation resets the value before it is compared.
  group(0).spawnRateCount = 2.5f;
  spawnLive("Enemy", 1);
  spawner->isSpawning = true;
  app->runFrames(30);
  EXPECT_FLOAT_EQ(group(0).spawnRateCount, 2.5f);
  app->findWithTag("Enemy")->destroy();
  app->runFrames(2);  // the first frame still sees the removed object
  // Two frames ran, but just the second had an open gate, so a single frame time is taken off.
  EXPECT_NEAR(group(0).spawnRateCount, 2.5f - kDt, 1e-5);
}

TEST_F(Spawner, ACopyIsCountedFromTheNextFrameOn) {
  group(0).spawnObjects = {makeTemplate("Cop", "Enemy")};
  spawner->isSpawning = true;
  app->frame();
  EXPECT_EQ(clones().size(), 1u);
  // The list is filled before the copy is made within a frame, so the new copy is missing from it
  // until the next frame. The gates therefore see a copy one frame late.
  EXPECT_TRUE(spawner->En.empty());
  app->frame();
  EXPECT_EQ(spawner->En.size(), 1u);
}

// --- timers and cyclic order -----------------------------------------------------------------------

TEST_F(Spawner, GroupsOneAndTwoRunOnTheirTimersInCyclicOrderWhateverTheScore) {
  group(1).spawnObjects = {makeTemplate("A", "Enemy1"), makeTemplate("B", "Enemy1"),
                           makeTemplate("C", "Enemy1")};
  group(1).spawnRate = 1;
  group(2).spawnObjects = {makeTemplate("D", "Enemy7")};
  group(2).spawnRate = 2;
  gc->score = 0;
  spawner->isSpawning = true;
  std::vector<std::string> fromOne, fromTwo;
  int frames = 0;
  while (fromOne.size() < 5 && frames < 1000) {
    app->frame();
    ++frames;
    // Both lists are rebuilt from the live copies after each frame, so they hold the full sequence
    // so far and not just the newest copy.
    fromOne.clear();
    fromTwo.clear();
    for (const std::string& n : clones()) (n == "D(Clone)" ? fromTwo : fromOne).push_back(n);
  }
  EXPECT_EQ(fromOne, (std::vector<std::string>{"A(Clone)", "B(Clone)", "C(Clone)", "A(Clone)", "B(Clone)"}));
  // Five steps through a list of three leave the index at 5 mod 3, which is 2.
  EXPECT_EQ(group(1).spawnIndex, 2);
  // Four intervals of 1 s for group 1 (the creating frame does not count down); group 2 half as often.
  EXPECT_NEAR(frames, 1 + 4 * 31, 4);
  // Group 2 needs 61 frames per copy and creates in about frames 1, 62 and 123, while the fifth
  // copy of group 1 comes in about frame 125.
  EXPECT_EQ(fromTwo.size(), 3u);
}

TEST_F(Spawner, AMissingTemplateCreatesNothingButTheGroupMovesOn) {
  group(1).spawnObjects = {TemplateRef(), makeTemplate("B", "Enemy1")};
  group(1).spawnRate = 1;
  spawner->isSpawning = true;
  app->frame();
  EXPECT_TRUE(clones().empty());
  EXPECT_EQ(group(1).spawnIndex, 1);
  // The timer restarts as if a copy had been made, so a missing template costs its group one whole
  // interval.
  EXPECT_FLOAT_EQ(group(1).spawnRateCount, 1);
  // Thirty frames run the second down and the next one creates.
  app->runFrames(31);
  EXPECT_EQ(clones(), (std::vector<std::string>{"B(Clone)"}));
}

TEST_F(Spawner, NothingHappensWhileSwitchedOffButTheCountsAreKept) {
  group(0).spawnObjects = {makeTemplate("Cop", "Enemy")};
  group(1).spawnObjects = {makeTemplate("A", "Enemy1")};
  group(1).spawnRateCount = 1;
  spawnLive("Enemy5", 2);
  // The request is taken up while spawning is off too: it is cleared and schedules again, which is
  // still pending after the 2 s of this test.
  spawner->checkdestroy1 = true;
  app->runFrames(60);
  EXPECT_TRUE(clones().empty());
  EXPECT_FLOAT_EQ(group(1).spawnRateCount, 1);
  EXPECT_EQ(spawner->En3.size(), 2u);
  EXPECT_FALSE(spawner->checkdestroy1);  // consumed even while switched off
  EXPECT_TRUE(spawner->isInvoking("again"));
}

// --- the groups gated by one tag -------------------------------------------------------------------

struct TagGateCase {
  int group;
  const char* tag;
  int threshold;
  // True for the groups that place their copy at the Hellicopter object instead of at a random
  // spawn point.
  bool atAnchor;
};

class SpawnerTagGates : public Spawner, public ::testing::WithParamInterface<TagGateCase> {};

// Goes through the gate in order: score one too low, score reached with one of the tag alive, then
// none alive. The two closed frames must not use up the group's turn, since the copy is expected
// right after the gate opens.
TEST_P(SpawnerTagGates, OpensAtItsScoreWithNoneOfItsTagAlive) {
  const TagGateCase& c = GetParam();
  group(c.group).spawnObjects = {makeTemplate("P", c.tag)};
  spawner->isSpawning = true;
  gc->score = c.threshold - 1;
  app->frame();
  EXPECT_EQ(clonesTagged(c.tag), 0u) << "below the threshold";

  gc->score = c.threshold;
  spawnLive(c.tag, 1);
  app->frame();
  EXPECT_EQ(clonesTagged(c.tag), 0u) << "one of the tag alive";

  app->findWithTag(c.tag)->destroy();
  // The destroyed object is still found in the first frame, so the copy comes in the second.
  app->runFrames(2);
  ASSERT_EQ(clonesTagged(c.tag), 1u);
  const Object* copy = nullptr;
  for (auto& o : app->objects())
    if (o->name() == "P(Clone)") copy = o.get();
  const Vec3 p = copy->position();
  // The height is 0 in both kinds of placement, although the anchor is at 7 and the points are at
  // 3.
  EXPECT_EQ(p.y, 0);
  if (c.atAnchor) {
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.z, -5);
  }
}

// Group 7 is tested on its own because it uses separate points, and groups 0 to 2 follow other
// rules.
INSTANTIATE_TEST_SUITE_P(Table, SpawnerTagGates,
                         ::testing::Values(TagGateCase{3, "Enemy2", 100, true},
                                           TagGateCase{4, "Enemy4", 300, false},
                                           TagGateCase{5, "Enemy5", 450, false},
                                           TagGateCase{6, "Enemy6", 600, false},
                                           TagGateCase{8, "Enemy3", 1000, true}),
                         [](const auto& info) { return "Group" + std::to_string(info.param.group); });

// Group 3 has a latch besides its score, tag and timer. A step sets checkdestroy and blocks
// further steps until a request through checkdestroy1 makes again run 25 s later. A step that
// merely counts down closes the latch as well, so one release moves the timer by a single frame.
TEST_F(Spawner, GroupThreeStepsOnceUntilAMissileIsDestroyedAndAgainRuns) {
  group(3).spawnObjects = {makeTemplate("Heli", "Enemy2")};
  group(3).spawnRate = 5;
  gc->score = 100;
  spawner->isSpawning = true;
  app->frame();
  EXPECT_EQ(clonesTagged("Enemy2"), 1u);
  EXPECT_TRUE(spawner->checkdestroy);
  // With the copy gone the tag gate is open again, so from here on the latch is what holds the
  // group back.
  for (auto& o : app->objects())
    if (o->name() == "Heli(Clone)") o->destroy();
  // These 30 s are longer than both the group's interval of 5 s and the 25 s delay, so neither of
  // them can release the latch without a request.
  app->runFrames(30 * 30);  // without a destroyed missile the latch holds
  EXPECT_EQ(clonesTagged("Enemy2"), 0u);
  EXPECT_FLOAT_EQ(group(3).spawnRateCount, 5);

  spawner->checkdestroy1 = true;
  // One frame short of 25 s, so the delayed call must not have run yet.
  app->runFrames(25 * 30 - 1);
  EXPECT_FALSE(app->log().contains("again"));
  app->runFrames(2);  // 25 s after the frame that saw the request
  EXPECT_TRUE(app->log().contains("again"));
  EXPECT_FALSE(spawner->checkdestroy);
  app->frame();  // the next open step only counts down, and closes the latch again
  EXPECT_TRUE(spawner->checkdestroy);
  EXPECT_EQ(clonesTagged("Enemy2"), 0u);
  EXPECT_NEAR(group(3).spawnRateCount, 5 - kDt, 1e-5);
}

TEST_F(Spawner, GroupSevenPlacesOnItsOwnPointsFromEightHundred) {
  group(7).spawnObjects = {makeTemplate("Sub", "Enemy6")};
  spawner->isSpawning = true;
  gc->score = 799;
  app->frame();
  EXPECT_TRUE(clones().empty());
  gc->score = 800;
  app->frame();
  ASSERT_EQ(clones().size(), 1u);
  // The copy stands on SubPoint, not on PointA, PointB or the anchor.
  EXPECT_EQ(app->findWithTag("Enemy6")->position(), Vec3(0, 0, 99));
}

// --- placement -------------------------------------------------------------------------------------

TEST_F(Spawner, CopiesGoToRandomPointsAtHeightZeroWithTheTemplatesRotation) {
  group(1).spawnObjects = {makeTemplate("A", "Enemy1")};
  // An interval of zero gives one copy in each frame, so forty frames make the forty copies
  // counted below.
  group(1).spawnRate = 0;
  spawner->isSpawning = true;
  app->runFrames(40);
  int atA = 0, atB = 0;
  for (Object* o : app->findAllWithTag("Enemy1")) {
    const Vec3 p = o->position();
    EXPECT_EQ(p.y, 0);
    EXPECT_NEAR(o->eulerAngles().y, 90, 1e-3);
    if (p.x == 10 && p.z == 20) ++atA;
    if (p.x == -10 && p.z == 40) ++atB;
  }
  EXPECT_EQ(atA + atB, 40);
  // With two points about twenty copies each are expected; the low bound shows that both are used
  // and still leaves wide room for chance.
  EXPECT_GT(atA, 5);
  EXPECT_GT(atB, 5);
}

// A list that holds an unset point differs from an empty list: the copy is still created and keeps
// the template's place, even its height of 2, whereas an empty list makes the group skip its turn.
TEST_F(Spawner, AnUnsetPointLeavesTheCopyAtItsTemplatesPlace) {
  spawner->spawnPoints = {ObjectRef()};
  group(1).spawnObjects = {makeTemplate("A", "Enemy1")};
  spawner->isSpawning = true;
  app->frame();
  ASSERT_EQ(clones().size(), 1u);
  EXPECT_EQ(app->findWithTag("Enemy1")->position(), Vec3(1, 2, 3));
}

TEST_F(Spawner, TooFewGroupsAreLoggedOnceAndNothingIsMade) {
  spawner->spawnGroups.resize(3);
  // Group 1 exists and could create at once, so the empty result shows that the whole spawner
  // stops when records are missing, not just the missing groups.
  spawner->spawnGroups[1].spawnObjects = {makeTemplate("A", "Enemy1")};
  spawner->isSpawning = true;
  app->runFrames(5);
  EXPECT_TRUE(clones().empty());
  std::size_t lines = 0;
  for (auto& l : app->log().lines())
    if (l.find("needs 9 spawnGroups") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1u);
}

// --- scenes that break the limits ------------------------------------------------------------------

// A group whose placement has nowhere to go, or that has no templates, is skipped for the frame (its
// timer stands still) with one line for the group; the other groups go on.
struct LimitCase {
  const char* name;
  int faultyGroup;
  int goodGroup;  // placed another way, so it still creates
  int score;
  // Breaks the scene after both groups are set up; the lambdas in the table capture nothing, so
  // they convert to this plain function pointer.
  void (*breakScene)(RuvoSpawnOnPoints& s);
};
class SceneLimits : public Spawner, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SceneLimits, TheGroupIsSkippedWithOneLineAndTheOthersGoOn) {
  const LimitCase& c = GetParam();
  group(c.faultyGroup).spawnObjects = {makeTemplate("Bad", "Enemy1")};
  // Half a second is left, which sixty frames would use up four times over, so an unchanged value
  // proves that the group was skipped and not merely waiting.
  group(c.faultyGroup).spawnRateCount = 0.5f;
  group(c.faultyGroup).spawnRate = 0.5f;
  group(c.goodGroup).spawnObjects = {makeTemplate("Good", "Enemy1")};
  group(c.goodGroup).spawnRate = 0.2f;
  // Must come after the templates are assigned, because one case clears the list of the faulty
  // group again.
  c.breakScene(*spawner);
  gc->score = c.score;
  spawner->isSpawning = true;
  app->runFrames(60);
  std::size_t bad = 0, good = 0;
  for (const std::string& n : clones()) (n == "Bad(Clone)" ? bad : good) += 1;
  EXPECT_EQ(bad, 0u) << "no copy at the origin or the template's place";
  // One copy is enough here, since group 3 serves as the good group in two cases and its latch
  // stops it after the first step.
  EXPECT_GE(good, 1u);
  EXPECT_FLOAT_EQ(group(c.faultyGroup).spawnRateCount, 0.5f) << "the skipped group's timer stands still";
  // Other groups left empty in this fixture may log their own line; the faulty group logs one.
  const std::string mark = "spawnGroups[" + std::to_string(c.faultyGroup) + "]";
  std::size_t lines = 0;
  for (const std::string& l : app->log().lines())
    lines += l.rfind("RuvoSpawnOnPoints", 0) == 0 && l.find(mark) != std::string::npos;
  EXPECT_EQ(lines, 1u);
  if (c.faultyGroup == 3) {
    EXPECT_FALSE(spawner->checkdestroy) << "a skipped group 3 takes no step, so its latch stays open";
  }
}

// Each fault takes away what one kind of placement needs, and the good group uses another kind.
// Without spawnPoints group 3 still has its anchor, and without the anchor group 1 still has its
// points.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneLimits,
    ::testing::Values(
        LimitCase{"EmptySpawnPoints", 1, 3, 100, [](RuvoSpawnOnPoints& s) { s.spawnPoints.clear(); }},
        LimitCase{"EmptySpawnPointsGroupZero", 0, 3, 100, [](RuvoSpawnOnPoints& s) { s.spawnPoints.clear(); }},
        LimitCase{"NoHellicopter", 3, 1, 100, [](RuvoSpawnOnPoints& s) { s.Hellicopter.reset(); }},
        LimitCase{"NoHellicopterGroupEight", 8, 1, 1000, [](RuvoSpawnOnPoints& s) { s.Hellicopter.reset(); }},
        LimitCase{"EmptySumbrinPoints", 7, 1, 800, [](RuvoSpawnOnPoints& s) { s.SpawnPointForSumbrin.clear(); }},
        LimitCase{"GroupFourWithoutTemplates", 4, 1, 300,
                  [](RuvoSpawnOnPoints& s) { s.spawnGroups[4].spawnObjects.clear(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sk::test
