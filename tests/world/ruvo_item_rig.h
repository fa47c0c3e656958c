// A small world for the items, obstacles and small behaviours: a controller whose run is on (its own
// update switched off) tagged "GameController", a ground plane at height 0, a still player vehicle
// tagged "Player" with a trigger box, the "CollectCoin" object with its animation. Fixed frame 1/30 s.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/app_test.h"
#include "common/game_rig.h"
#include "platform/physics/physics.h"
#include "platform/presentation/presentation.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"

namespace sk::test {

class WorldRig : public AppTest {
 protected:
  void SetUp() override {
    gc = &addController(*app, {.runOn = true});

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
    gc->playerObject = Ref<vehicles::RuvoCar>(car);
    app->frame();
  }

  Object* firstCopyOf(const std::string& templateName) const {
    const std::vector<Object*> copies = findCopies(*app, templateName);
    return copies.empty() ? nullptr : copies.front();
  }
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

  run::RuvoGameController* gc = nullptr;
  Animation* coinAnimation = nullptr;
  Object* player = nullptr;
  vehicles::RuvoCar* car = nullptr;
};

}  // namespace sk::test
