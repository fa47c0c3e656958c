// A small world for the items, obstacles and small behaviours: a controller whose run is on (its own
// update switched off) tagged "GameController", a ground plane at height 0, a still player vehicle
// tagged "Player" with a trigger box, the "CollectCoin" object with its animation. Fixed frame 1/30 s.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/fixtures.h"
#include "platform/physics/physics.h"
#include "platform/presentation/presentation.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"

namespace sk::test {

class WorldRig : public ::testing::Test {
 protected:
  void SetUp() override {
    app = makeApp();
    Object& holder = app->createObject("GameController");
    holder.setTag("GameController");
    gc = &holder.addComponent<run::RuvoGameController>();
    gc->setEnabled(false);
    gc->gameStarted = true;
    Object& ground = app->createObject("Ground");
    gc->groundObject = ground.ref();

    Object& counter = app->createObject("CoinCounter");
    counter.setTag("CollectCoin");
    coinAnimation = &counter.addComponent<Animation>();

    player = &app->createObject("Player");
    player->setTag("Player");
    car = &player->addComponent<vehicles::RuvoCar>();
    car->setEnabled(false);  // stands still; only its health and contacts matter
    car->healthMax = car->health;
    auto& box = player->addComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {2, 2, 4};
    refresh(*player);
    gc->playerObject = Ref<vehicles::RuvoCar>(car);
    app->frame();
  }

  std::size_t copiesOf(const std::string& templateName) const {
    std::size_t n = 0;
    for (auto& o : app->objects())
      if (o->name() == templateName + "(Clone)") ++n;
    return n;
  }
  Object* firstCopyOf(const std::string& templateName) const {
    for (auto& o : app->objects())
      if (o->name() == templateName + "(Clone)") return o.get();
    return nullptr;
  }
  // The physics reads a collider's shape when it comes on (and when its object moves): fields set
  // after adding one in code take effect through this.
  static void refresh(Object& o) {
    o.setActive(false);
    o.setActive(true);
  }
  void seconds(float s) { app->runFrames(static_cast<int>(s * 30 + 0.5f)); }
  // A contact as the physics delivers it, from `other`'s first collider.
  static void enter(Component& c, Object& other) { c.onTriggerEnter(*other.getComponent<Collider>()); }
  static void leave(Component& c, Object& other) { c.onTriggerExit(*other.getComponent<Collider>()); }
  Object& thing(const std::string& name, Vec3 at, const std::string& tag = "Untagged") {
    Object& o = app->createObject(name);
    o.setTag(tag);
    o.setPosition(at);
    o.addComponent<SphereCollider>().radius = 0.5f;
    return o;
  }

  std::unique_ptr<App> app;
  run::RuvoGameController* gc = nullptr;
  Animation* coinAnimation = nullptr;
  Object* player = nullptr;
  vehicles::RuvoCar* car = nullptr;
};

}  // namespace sk::test
