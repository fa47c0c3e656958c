// Contacts do not depend on how the colliders were moved nor on the order the objects were made in: a
// trigger carried across a still solid (or a solid carried across a still trigger) meets it once and
// leaves it once, whether a body, a behaviour setting the transform or a moved parent carries it, and
// whether a vehicle's ground probe (a ray cast every frame) runs before or after the move.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "common/fixtures.h"
#include "platform/physics/physics.h"

namespace sk::test {
namespace {

constexpr float kSpeed = 3;  // units per second along +x

// Moves its object along +x in every update: a transform set by a behaviour.
class Carrier : public Component {
 public:
  void onUpdate() override { object().setPosition(object().position() + Vec3(kSpeed * app().deltaTime(), 0, 0)); }
  static void reflect(Reflect<Carrier>&) {}
};

// Casts a ray straight down in every update, as a vehicle following the ground does.
class Prober : public Component {
 public:
  void onUpdate() override { (void)raycast(app(), {.origin = object().position() + Vec3(0, 10, 0)}); }
  static void reflect(Reflect<Prober>&) {}
};

enum class Move { Body, Transform, Parent };
enum class Part { Mover, Still, Probe };

struct OrderCase {
  Move move;
  bool moverIsTrigger;
  std::array<Part, 3> order;  // creation order
};

std::string caseName(const OrderCase& c) {
  std::string n = c.move == Move::Body ? "Body" : c.move == Move::Transform ? "Transform" : "Parent";
  n += c.moverIsTrigger ? "TriggerMoves" : "SolidMoves";
  for (Part p : c.order) n += p == Part::Mover ? "M" : p == Part::Still ? "S" : "P";
  return n;
}

class ContactOrder : public ::testing::TestWithParam<OrderCase> {
 protected:
  std::unique_ptr<App> app = std::make_unique<App>(AppConfig{.loadTemplates = false}, [](ClassRegistry& r) {
    registerTestClasses(r);
    r.add<Carrier>("Carrier");
    r.add<Prober>("Prober");
  });

  static void collide(Object& o, bool trigger, const char* label) {
    auto& box = o.addComponent<BoxCollider>();
    box.isTrigger = trigger;
    o.addComponent<Recorder>().label = label;
  }
  void makeMover(const OrderCase& c) {
    const Vec3 start{-4.5f, 0, 0};
    if (c.move == Move::Parent) {
      Object& holder = app->createObject("Holder");
      holder.setPosition(start);
      holder.addComponent<Carrier>();
      Object& carried = app->createObject("Carried", &holder);
      collide(carried, c.moverIsTrigger, "m");
      return;
    }
    Object& mover = app->createObject("Mover");
    mover.setPosition(start);
    collide(mover, c.moverIsTrigger, "m");
    if (c.move == Move::Body) {
      auto& body = mover.addComponent<Rigidbody>();
      body.useGravity = false;
      body.velocity = {kSpeed, 0, 0};
    } else {
      mover.addComponent<Carrier>();
    }
  }
};

TEST_P(ContactOrder, OneEnterAndOneLeaveOnBothSides) {
  const OrderCase& c = GetParam();
  for (Part p : c.order) {
    if (p == Part::Mover) makeMover(c);
    if (p == Part::Still) collide(app->createObject("Still"), !c.moverIsTrigger, "s");
    if (p == Part::Probe) app->createObject("Probe").addComponent<Prober>();
  }
  CallLog& log = app->shared<CallLog>();
  // Both boxes are 1 unit wide: the mover overlaps the still one from 1.17 s to 1.83 s.
  app->runFrames(30);
  EXPECT_EQ(log.count("m:enter"), 0u);
  app->runFrames(15);  // 1.5 s: it sits on the still box
  EXPECT_EQ(log.count("m:enter"), 1u);
  EXPECT_EQ(log.count("s:enter"), 1u);
  EXPECT_GE(log.count("s:stay"), 1u);
  app->runFrames(75);  // 4 s: it has crossed and left
  EXPECT_EQ(log.count("m:enter"), 1u);
  EXPECT_EQ(log.count("s:enter"), 1u);
  EXPECT_EQ(log.count("m:exit"), 1u);
  EXPECT_EQ(log.count("s:exit"), 1u);
}

std::vector<OrderCase> orderCases() {
  std::vector<OrderCase> out;
  for (Move m : {Move::Body, Move::Transform, Move::Parent})
    for (bool trigger : {true, false}) {
      std::array<Part, 3> order{Part::Mover, Part::Still, Part::Probe};
      std::sort(order.begin(), order.end());
      do out.push_back({m, trigger, order});
      while (std::next_permutation(order.begin(), order.end()));
    }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Table, ContactOrder, ::testing::ValuesIn(orderCases()),
                         [](const auto& info) { return caseName(info.param); });

}  // namespace
}  // namespace sk::test
