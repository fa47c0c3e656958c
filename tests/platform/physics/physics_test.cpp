// Trigger contacts and ray casts through the engine: shapes on scene objects, fixed steps.
#include <gtest/gtest.h>

#include "common/fixtures.h"
#include "platform/physics/physics.h"

namespace sk::test {
namespace {

// gtest builds a new fixture for each test, so every test has its own app and starts with an empty
// scene of its own making.
struct PhysicsFixture : ::testing::Test {
  std::unique_ptr<App> app = makeApp();
  // The collider keeps its default size, a cube of side 1, so boxes placed 0.5 apart overlap. The
  // Recorder writes calls under `label`, which the tests match as "a:enter" and the like.
  Object& box(const char* name, Vec3 at, bool trigger, const char* label) {
    Object& o = app->createObject(name);
    o.setPosition(at);
    auto& c = o.addComponent<BoxCollider>();
    c.isTrigger = trigger;
    o.addComponent<Recorder>().label = label;
    return o;
  }
  CallLog& log() { return app->shared<CallLog>(); }
  // Keeps only enter, stay and exit calls, in the order they were logged, so other recorded calls
  // do not disturb the comparisons.
  std::vector<std::string> contactCalls() {
    std::vector<std::string> out;
    for (auto& c : log().calls)
      if (c.find(":enter") != std::string::npos || c.find(":stay") != std::string::npos ||
          c.find(":exit") != std::string::npos)
        out.push_back(c);
    return out;
  }
};

TEST_F(PhysicsFixture, EnterStayLeaveOverSteps) {
  Object& a = box("A", {0, 0, 0}, true, "a");
  box("B", {0.5f, 0, 0}, false, "b");
  app->frame();  // 1/30 s: one step
  EXPECT_EQ(contactCalls(), (std::vector<std::string>{"a:enter", "b:enter", "a:stay", "b:stay"}));
  log().clear();
  app->frame();  // 1/30 s more makes 0.0667 s: two more steps
  EXPECT_EQ(contactCalls(), (std::vector<std::string>{"a:stay", "b:stay", "a:stay", "b:stay"}));
  log().clear();
  a.setPosition({10, 0, 0});
  // Several steps run here, yet the exit is reported once and no stay follows it.
  app->runFrames(2);
  EXPECT_EQ(contactCalls(), (std::vector<std::string>{"a:exit", "b:exit"}));
}

TEST_F(PhysicsFixture, NoContactBetweenTwoSolidsNorWithinOneObject) {
  box("A", {0, 0, 0}, false, "a");
  Object& b = box("B", {0.5f, 0, 0}, false, "b");
  b.addComponent<SphereCollider>().isTrigger = true;  // touches A, not B's own box
  app->runFrames(3);
  auto calls = contactCalls();
  // Exactly one enter each: a solid pair counted as contact would give A a second one, and B's
  // sphere against B's own box would give B more.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "a:enter"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "b:enter"), 1);
}

struct SilentEnd {
  const char* name;
  // A plain function pointer, which the captureless lambdas in the table convert to.
  void (*end)(Object& a);
};
class ContactsEndSilently : public PhysicsFixture, public ::testing::WithParamInterface<SilentEnd> {};

TEST_P(ContactsEndSilently, WithoutALeave) {
  Object& a = box("A", {0, 0, 0}, true, "a");
  box("B", {0.5f, 0, 0}, false, "b");
  app->frame();
  log().clear();
  // The contact already exists and the log is empty, so whatever is found afterwards comes from
  // ending it this way.
  GetParam().end(a);
  app->runFrames(3);
  auto calls = contactCalls();
  // Checked on B, the object that remains untouched in all three cases.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "b:exit"), 0) << GetParam().name;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "b:stay"), 0) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Table, ContactsEndSilently,
                         ::testing::Values(SilentEnd{"switched off", [](Object& a) { a.getComponent<BoxCollider>()->setEnabled(false); }},
                                           SilentEnd{"hidden", [](Object& a) { a.setActive(false); }},
                                           SilentEnd{"removed", [](Object& a) { a.destroy(); }}),
                         [](const auto& info) {
                           // gtest allows no spaces in test names, so "switched off" becomes
                           // "switchedoff".
                           std::string n = info.param.name;
                           n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
                           return n;
                         });

TEST_F(PhysicsFixture, GravityMovesBodiesAndKinematicOnesStay) {
  Object& fall = app->createObject("Fall");
  fall.addComponent<Rigidbody>();
  Object& still = app->createObject("Still");
  still.addComponent<Rigidbody>().isKinematic = true;
  app->runFrames(30);  // 1 s: 50 steps of 0.02 s
  // Stepping does not match the exact fall of 4.905. Updating velocity before position, for
  // example, gives 9.81 · 0.0004 · 1275 ≈ 5.00, hence the wide tolerance.
  EXPECT_NEAR(fall.position().y, -0.5f * 9.81f, 0.15f);
  EXPECT_EQ(still.position(), Vec3(0));
}

TEST_F(PhysicsFixture, AtMostATenthOfASecondOfStepsPerFrame) {
  Object& fall = app->createObject("Fall");
  auto& body = fall.addComponent<Rigidbody>();
  app->frame();
  // Taken after a normal frame, so only the long frame's steps are measured. Five steps of 0.02 s
  // change the speed by 0.981, where the whole third of a second would give over 3.
  const float v0 = body.velocity.y;
  app->frame(1.0 / 3);  // a long frame: only 0.1 s of steps
  EXPECT_NEAR(body.velocity.y - v0, -9.81f * 0.1f, 1e-3);
}

TEST_F(PhysicsFixture, RayCastsFindTheNearestAndObeyTheRules) {
  Object& near = box("Near", {0, 0, 5}, false, "n");
  box("Far", {0, 0, 10}, true, "f");  // triggers are hit too
  Object& ignored = box("Ignored", {0, 0, 3}, false, "i");
  // This box is the nearest, with its front at z = 2.5, so the cast below would return it if the
  // default mask included its layer.
  ignored.setLayer(kIgnoreRaycastLayer);
  RaycastHit hit = raycast(*app, {.origin = {0, 0, 0}, .direction = {0, 0, 1}});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.object.get(), &near);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-4);
  // Takes effect on the next cast without a frame in between.
  near.setActive(false);
  hit = raycast(*app, {.origin = {0, 0, 0}, .direction = {0, 0, 1}});
  EXPECT_EQ(hit.object->name(), "Far");
  // The length limit, the mask and a collider that contains the origin.
  EXPECT_FALSE(raycast(*app, {.origin = {0, 0, 0}, .direction = {0, 0, 1}, .maxDistance = 9}));
  // An explicit mask replaces the default one and brings the ignored layer back.
  EXPECT_EQ(raycast(*app, {.origin = {0, 0, 0}, .direction = {0, 0, 1}, .layerMask = kAllLayers}).object.get(), &ignored);
  // The origin is the center of "Far", and a collider around the origin is not hit.
  EXPECT_EQ(raycast(*app, {.origin = {0, 0, 10}, .direction = {0, 0, 1}}).hit, false);
  const RaycastHit miss = raycast(*app, {.origin = {0, 0, 0}, .direction = {1, 0, 0}});
  EXPECT_FALSE(miss);
  EXPECT_EQ(miss.point, Vec3(0));
}

}  // namespace
}  // namespace sk::test

namespace sk::test {
namespace {

TEST_F(PhysicsFixture, ACollidersNewSizeIsSeenWithoutMovingIt) {
  Object& wall = box("Wall", {0, 0, 10}, false, "w");
  // The wall first covers x from −0.5 to 0.5, so a ray at x = 3 passes it. With size 10 it covers
  // −5 to 5.
  EXPECT_FALSE(raycast(*app, {.origin = {3, 0, 0}, .direction = {0, 0, 1}}));
  wall.getComponent<BoxCollider>()->size = {10, 1, 1};
  // The new size is only required to show after a frame has run.
  app->frame();
  EXPECT_TRUE(raycast(*app, {.origin = {3, 0, 0}, .direction = {0, 0, 1}}));
}

}  // namespace
}  // namespace sk::test
