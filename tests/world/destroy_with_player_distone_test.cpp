// The small world behaviours: removal by time and on leaving a Destroy volume; movo's flight and its
// drops; speeddown following the player; Default. Removal by distance: player_distance_test.cpp.
#include "world/destroy_with_player_distone.h"

#include <gtest/gtest.h>

#include "common/row_name.h"
#include "world/default.h"
#include "world/destroy.h"
#include "world/movo.h"
#include "world/ruvo_item_rig.h"
#include "world/ruvo_remove_after_time.h"
#include "world/speeddown.h"

namespace sk::test {
namespace {

using namespace sk::world;

// Puts the small components on objects in the rig's world, steps frames and checks what is left.
// Tests hold an ObjectRef across frames because it turns false once its object is removed, while a
// plain Object reference must not be used after that. Contacts come either from the physics, after
// an object is moved and frames run, or from the rig's enter and leave, which call the handler at
// once. The Default test does without the rig and loads scene files into an app of its own.
class SmallBehaviours : public WorldRig {};

struct TimeCase {
  float lifetime;
  int framesAlive;  // frames after the one that created it, at 1/30 s
};
class TimedRemoval : public SmallBehaviours, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimedRemoval, TheObjectGoesItsLifetimeAfterItsFirstFrame) {
  const TimeCase& c = GetParam();
  Object& o = app->createObject("Flash");
  o.addComponent<RuvoRemoveAfterTime>().removeAfterTime = c.lifetime;
  const ObjectRef ref = o.ref();
  // The count includes the first frame: a lifetime of 1 s gives 1 + 30 = 31 and 0.5 s gives 1 + 15
  // = 16. Zero and negative lifetimes have already run out in that first frame and give 1.
  int frames = 0;
  // The cap of 1000 turns an object that is not removed into a failed count instead of an endless
  // loop.
  while (ref && frames < 1000) {
    app->frame();
    ++frames;
  }
  EXPECT_EQ(frames, c.framesAlive) << c.lifetime;
}

// Its first frame starts the clock; the removal comes at the end of the frame by which it ran out.
INSTANTIATE_TEST_SUITE_P(Table, TimedRemoval,
                         ::testing::Values(TimeCase{0, 1}, TimeCase{1, 31}, TimeCase{0.5f, 16},
                                           TimeCase{-2, 1}),
                         [](const auto& info) { return "Row" + std::to_string(info.index) + "Frames" + std::to_string(info.param.framesAlive); });

TEST_F(SmallBehaviours, WhateverLeavesADestroyVolumeIsRemovedThePlayerVehicleToo) {
  Object& border = app->createObject("Border");
  auto& box = border.addComponent<BoxCollider>();
  box.isTrigger = true;
  box.size = {20, 20, 20};
  border.addComponent<Destroy>();
  Object& rock = thing("Rock", {5, 0, 0});
  Object& stays = thing("Stays", {-5, 0, 0});
  const ObjectRef rockRef = rock.ref(), playerRef = player->ref(), staysRef = stays.ref();
  // The contacts have to begin before they can end, so the world runs while all three stand inside
  // the volume. Moving the rock to 50 and the player to 30 then makes the physics report an exit
  // for each.
  app->runFrames(2);
  rock.setPosition({50, 0, 0});
  player->setPosition({0, 0, 30});
  app->runFrames(2);
  EXPECT_FALSE(rockRef);
  EXPECT_FALSE(playerRef);
  EXPECT_TRUE(staysRef);
}

TEST_F(SmallBehaviours, ARemovedObjectNeverLeavesSoItIsNotRemovedAgain) {
  Object& border = app->createObject("Border");
  auto& box = border.addComponent<BoxCollider>();
  box.isTrigger = true;
  box.size = {20, 20, 20};
  auto& d = border.addComponent<Destroy>();
  Object& rock = thing("Rock", {5, 0, 0});
  app->runFrames(2);
  // The handler is called directly and the rock stays where it is, so no exit comes from the
  // physics. Both calls come before the next frame, which is when the rock goes.
  leave(d, rock);
  leave(d, rock);  // asking twice is harmless
  app->frame();
  EXPECT_EQ(app->findObject("Rock"), nullptr);
}

TEST_F(SmallBehaviours, AMovoFliesThirtyUnitsASecondForFiveSeconds) {
  Object& jet = app->createObject("Jet");
  // A yaw of 90 degrees points the jet along +x, so the whole flight shows up in x: 30 units a
  // second for 5 s is 150 units, in 150 frames.
  jet.setEulerAngles({0, 90, 0});
  jet.addComponent<movo>();
  const ObjectRef ref = jet.ref();
  Vec3 last{0};
  int frames = 0;
  while (ref) {
    // Read before the frame, because the ref may be dead after it. The last reading can therefore
    // fall one frame's flight short, which is 30 / 30 = 1 unit.
    last = ref->position();
    app->frame();
    ++frames;
  }
  EXPECT_NEAR(last.x, 150, 1.0f + 1e-3f) << "within one frame's flight";
  EXPECT_NEAR(frames, 150, 1);
  EXPECT_NEAR(last.z, 0, 1e-3);
}

TEST_F(SmallBehaviours, EveryPlayerEntryIntoAMovoDropsAMissileAndUntagsIt) {
  Object& tpl = app->createTemplate("Misill");
  Object& jet = app->createObject("Jet");
  jet.setTag("Enemy1");
  // From z = 40 and facing -z, the jet covers one unit a frame. The 45 frames below carry it into
  // the player's box well before its five seconds are over.
  jet.setPosition({0, 0, 40});
  jet.setEulerAngles({0, 180, 0});
  jet.addComponent<SphereCollider>().isTrigger = true;
  auto& m = jet.addComponent<movo>();
  m.Misill = tpl.ref();
  app->frame();
  Object& notPlayer = thing("Cop", {0, 0, 0}, "Enemy");
  enter(m, notPlayer);
  EXPECT_EQ(copiesOf("Misill"), 0u);
  EXPECT_EQ(jet.tag(), "Enemy1");
  app->runFrames(45);  // flies into the player's box at the origin
  ASSERT_EQ(copiesOf("Misill"), 1u);
  EXPECT_EQ(jet.tag(), "Untagged");
  const Object& drop = *firstCopyOf("Misill");
  // A dot product of 1 means that the copy faces the way the jet flies, not the template's own
  // way.
  EXPECT_NEAR(glm::dot(drop.forward(), Vec3(0, 0, -1)), 1, 1e-3);
  enter(m, *player);
  EXPECT_EQ(copiesOf("Misill"), 2u) << "a second entry, a second copy";
  m.Misill = {};
  enter(m, *player);
  EXPECT_EQ(copiesOf("Misill"), 2u) << "without Misill nothing is dropped";
}

TEST_F(SmallBehaviours, SpeeddownKeepsItsObjectOnThePlayerPositionOnly) {
  Object& zone = app->createObject("Zone");
  zone.setEulerAngles({0, 45, 0});
  auto& s = zone.addComponent<speeddown>();
  player->setPosition({3, -5, 9});
  player->setEulerAngles({0, 120, 0});
  app->frame();
  // The test does not set Player; the component has found the vehicle by itself during the frame.
  EXPECT_EQ(s.Player.get(), player);
  EXPECT_NEAR(glm::distance(zone.position(), Vec3(3, -5, 9)), 0, 1e-4);
  // The zone keeps its own yaw of 45 although the player is turned to 120.
  EXPECT_NEAR(zone.eulerAngles().y, 45, 1e-3);
  player->destroy();
  // The first frame carries out the removal, the second runs with the player already gone.
  app->frame();
  app->frame();
  EXPECT_FALSE(s.Player);
  EXPECT_NEAR(glm::distance(zone.position(), Vec3(3, -5, 9)), 0, 1e-4) << "stays without a player";
}

// Default marks a place in a scene (a spawn point): scene files name it, it takes no fields and it
// leaves its object where the file put it.
TEST(Default, AMarkerThatScenesNameWithoutFields) {
  TempDir dir;
  dir.write("marker.json",
            R"({"objects": [{"name": "Marker", "position": [1, 2, 3], "components": [{"type": "Default"}]}]})");
  dir.write("bad.json",
            R"({"objects": [{"name": "Marker", "components": [{"type": "Default", "fields": {"speed": 1}}]}]})");
  auto app = makeApp();
  EXPECT_TRUE(app->classes().find("Default"));
  // An empty result means that the scene loaded; otherwise the text names the file, the object,
  // the field and the reason, as the last check shows.
  ASSERT_EQ(app->loadSceneFile(dir.file("marker.json")), "");
  Object* o = app->findObject("Marker");
  ASSERT_NE(o, nullptr);
  EXPECT_NE(o->getComponent<Default>(), nullptr);
  app->runFrames(5);
  EXPECT_EQ(o->position(), Vec3(1, 2, 3));
  EXPECT_EQ(app->loadSceneFile(dir.file("bad.json")), dir.file("bad.json") + ": Marker: Default.speed: unknown field");
}

}  // namespace
}  // namespace sk::test
