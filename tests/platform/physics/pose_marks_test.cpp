// Physics reads a collider's pose only when a transform on its chain was set, and its numbers only
// when code set them: whatever moves is seen by the next step, and a still collider is left alone.
#include <gtest/gtest.h>

#include <functional>

#include "common/fixtures.h"
#include "common/row_name.h"
#include "platform/physics/physics.h"

namespace sk::test {
namespace {

// Jumps its object out of every contact as soon as it starts, as game code might between two steps.
class JumpAway final : public Component {
 public:
  void onTriggerEnter(Collider&) override { object().setPosition(object().position() + Vec3(100, 0, 0)); }
};

struct PoseMarks : ::testing::Test {
  std::unique_ptr<App> app = std::make_unique<App>(AppConfig{.loadTemplates = false}, [](ClassRegistry& r) {
    registerTestClasses(r);
    r.add<JumpAway>("JumpAway");
  });
  Object& box(const char* name, Vec3 at, const char* label, Object* parent = nullptr) {
    Object& o = app->createObject(name, parent);
    o.setLocalPosition(at);
    o.addComponent<BoxCollider>().isTrigger = true;
    o.addComponent<Recorder>().label = label;
    return o;
  }
  CallLog& log() { return app->shared<CallLog>(); }
  std::size_t count(const std::string& call) { return log().count(call); }
  void step() { app->frame(0.02); }  // exactly one fixed step
};

// A collider two levels below a root, at (0, 0, 2) in the world, and a wall at (2, 0, 0).
struct Chain {
  Object *root, *middle, *body, *wall, *other;
};
struct ChainChange {
  const char* name;
  std::function<void(Chain&)> change;  // brings the body onto the wall
};
class ParentChanges : public PoseMarks, public ::testing::WithParamInterface<ChainChange> {};

TEST_P(ParentChanges, MoveTheCollidersBelow) {
  Chain c{};
  c.root = &app->createObject("Root");
  c.middle = &app->createObject("Middle", c.root);
  c.body = &box("Body", {0, 0, 2}, "body", c.middle);
  c.wall = &box("Wall", {2, 0, 0}, "wall");
  c.other = &app->createObject("Other");
  c.other->setPosition({2, 0, -2});
  step();
  ASSERT_EQ(count("body:enter"), 0u);
  GetParam().change(c);
  step();
  EXPECT_EQ(count("body:enter"), 1u);
  EXPECT_EQ(count("wall:enter"), 1u);
  EXPECT_NEAR(glm::distance(c.body->position(), Vec3(2, 0, 0)), 0.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParentChanges,
    ::testing::Values(ChainChange{"root moved", [](Chain& c) { c.root->setPosition({2, 0, -2}); }},
                      ChainChange{"root turned", [](Chain& c) { c.root->setEulerAngles({0, 90, 0}); }},
                      ChainChange{"middle moved locally", [](Chain& c) { c.middle->setLocalPosition({2, 0, -2}); }},
                      ChainChange{"middle given a new parent",
                                  [](Chain& c) { c.middle->setParent(c.other, false); }}),
    RowName{});

TEST_F(PoseMarks, AChildTakesItsCollidersToItsNewParent) {
  Object& from = app->createObject("From");
  Object& to = app->createObject("To");
  to.setPosition({0, 0, 20});
  Object& middle = app->createObject("Middle", &from);
  box("Body", {0, 0, 2}, "body", &middle);
  box("Wall", {2, 0, 20}, "wall");
  step();
  middle.setParent(&to, false);  // the body now at (0, 0, 22)
  step();
  ASSERT_EQ(count("body:enter"), 0u);
  to.setPosition({2, 0, 18});  // the new parent alone moves, and the body with it
  step();
  EXPECT_EQ(count("body:enter"), 1u);
  from.setPosition({2, 0, 18});  // the old parent carries nothing any more
  step();
  EXPECT_EQ(count("body:exit"), 0u);
}

TEST_F(PoseMarks, AColliderMovedBetweenTwoStepsOfOneFrameIsSeenByTheSecond) {
  step();  // the first frame runs at the nominal frame time
  Object& jumper = box("Jumper", {0, 0, 0}, "jumper");
  jumper.addComponent<JumpAway>();
  box("Post", {0.5f, 0, 0}, "post");
  app->frame(0.04);  // two steps: the contact starts in the first, the jump ends it in the second
  EXPECT_EQ(count("post:enter"), 1u);
  EXPECT_EQ(count("post:exit"), 1u);
  EXPECT_EQ(count("post:stay"), 1u);
}

TEST_F(PoseMarks, AColliderMovedByCodeBetweenFramesIsSeenByTheNextStep) {
  Object& a = box("A", {0, 0, 0}, "a");
  box("B", {5, 0, 0}, "b");
  step();
  a.translate({3.6f, 0, 0});  // 3.1 … 4.1 on x: short of B's 4.5
  step();
  EXPECT_EQ(count("a:enter"), 0u);
  a.setLocalScale({2, 1, 1});  // 2.6 … 4.6
  step();
  EXPECT_EQ(count("a:enter"), 1u);
  a.setLocalRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));  // its long side now along z
  step();
  EXPECT_EQ(count("a:exit"), 1u);
}

TEST_F(PoseMarks, StillCollidersAreNeitherReadNorReinserted) {
  // A row of 1 m boxes 0.8 m apart: 19 touching pairs, whose stays go on without a look at a pose.
  for (int i = 0; i < 20; ++i) box("Still", {0.8f * static_cast<float>(i), 0, 0}, "s");
  Object& mover = box("Mover", {0, 0, 5}, "m");
  step();
  step();
  log().clear();
  const PhysicsStats before = physicsStats(*app);
  for (int i = 0; i < 10; ++i) step();
  PhysicsStats after = physicsStats(*app);
  EXPECT_EQ(after.steps, before.steps + 10);
  EXPECT_EQ(after.posesRead, before.posesRead);
  EXPECT_EQ(after.reinserted, before.reinserted);
  EXPECT_EQ(count("s:stay"), 10u * 19u * 2u);
  // One mover: one pose read a step, and a re-insertion only once it leaves its fat box.
  for (int i = 0; i < 10; ++i) {
    mover.translate({0.01f, 0, 0});
    step();
  }
  const PhysicsStats moved = physicsStats(*app);
  EXPECT_EQ(moved.posesRead, after.posesRead + 10);
  EXPECT_LE(moved.reinserted, after.reinserted + 1);
}

TEST_F(PoseMarks, ARayCastSeesACollidersChangesSinceTheFramesFirstRay) {
  Object& wall = box("Wall", {0, 0, 5}, "w");
  step();
  const RayDef ray{.origin = {0, 0, 0}, .direction = {0, 0, 1}};
  EXPECT_NEAR(raycast(*app, ray).distance, 4.5f, 1e-4f);
  wall.setPosition({0, 0, 5.1f});  // within its fat box: the tree still holds it
  EXPECT_NEAR(raycast(*app, ray).distance, 4.6f, 1e-4f);
  wall.getComponent<BoxCollider>()->size = {1, 1, 1.3f};
  EXPECT_NEAR(raycast(*app, ray).distance, 4.45f, 1e-4f);
  step();
  EXPECT_NEAR(raycast(*app, ray).distance, 4.45f, 1e-4f);
}

// Each of a collider's own numbers, set in code, changes its shape in the next step.
struct ShapeChange {
  const char* name;
  std::function<void(Object&)> add;   // a collider at the origin that stops short of x = 2
  std::function<void(Object&)> grow;  // makes it reach past x = 2
};
class ShapeChanges : public PoseMarks, public ::testing::WithParamInterface<ShapeChange> {};

TEST_P(ShapeChanges, AreSeenWithoutAMove) {
  Object& o = app->createObject("Shape");
  GetParam().add(o);
  o.getComponent<Collider>()->isTrigger = true;
  o.addComponent<Recorder>().label = "shape";
  box("Probe", {2.4f, 0, 0}, "probe");
  step();
  ASSERT_EQ(count("shape:enter"), 0u);
  GetParam().grow(o);
  step();
  EXPECT_EQ(count("shape:enter"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShapeChanges,
    ::testing::Values(
        ShapeChange{"box size", [](Object& o) { o.addComponent<BoxCollider>(); },
                    [](Object& o) { o.getComponent<BoxCollider>()->size = {4, 1, 1}; }},
        ShapeChange{"box center", [](Object& o) { o.addComponent<BoxCollider>(); },
                    [](Object& o) { o.getComponent<BoxCollider>()->center = {1.5f, 0, 0}; }},
        ShapeChange{"sphere radius", [](Object& o) { o.addComponent<SphereCollider>(); },
                    [](Object& o) { o.getComponent<SphereCollider>()->radius = 2.0f; }},
        ShapeChange{"sphere center", [](Object& o) { o.addComponent<SphereCollider>(); },
                    [](Object& o) { o.getComponent<SphereCollider>()->center = {1.5f, 0, 0}; }},
        ShapeChange{"capsule height", [](Object& o) { o.addComponent<CapsuleCollider>().direction = 0; },
                    [](Object& o) { o.getComponent<CapsuleCollider>()->height = 4.0f; }},
        ShapeChange{"capsule radius", [](Object& o) { o.addComponent<CapsuleCollider>(); },
                    [](Object& o) { o.getComponent<CapsuleCollider>()->radius = 2.0f; }},
        ShapeChange{"capsule direction", [](Object& o) { o.addComponent<CapsuleCollider>().height = 4.0f; },
                    [](Object& o) { o.getComponent<CapsuleCollider>()->direction = 0; }}),
    RowName{});

TEST_F(PoseMarks, ACopysNumbersAreItsOwn) {
  Object& source = app->createObject("Source");
  source.setPosition({0, 0, 10});
  source.addComponent<BoxCollider>().isTrigger = true;
  Object& copy = app->instantiate(source, {.position = Vec3(0)});
  copy.addComponent<Recorder>().label = "copy";
  box("Probe", {2.4f, 0, 0}, "probe");
  step();
  ASSERT_EQ(count("copy:enter"), 0u);
  copy.getComponent<BoxCollider>()->size = {4, 1, 1};
  step();
  EXPECT_EQ(count("copy:enter"), 1u);
  EXPECT_EQ(static_cast<Vec3>(source.getComponent<BoxCollider>()->size), Vec3(1));
}

}  // namespace
}  // namespace sk::test
