// A small fixture for the pursuers (the pursuit car, the helicopter and the missiles): a controller
// whose run is on (its own update switched off), a shown ground plane at height 0, a combo meter whose
// state the tests set, a still player vehicle, the spawn-point spawner (switched off) and effect
// templates. Fixed frame time 1/30 s.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "challenges/power_up.h"
#include "common/app_test.h"
#include "common/game_rig.h"
#include "platform/physics/physics.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"
#include "world/ruvo_spawn_on_points.h"

namespace sk::test {

class PursuerRig : public AppTest {
 protected:
  void SetUp() override {
    gc = &addController(*app, {.runOn = true});
    gc->startDelay = 0;
    spawner = &gc->object().addComponent<world::RuvoSpawnOnPoints>();
    spawner->setEnabled(false);

    Object& meterObj = app->createObject("PowerUp");
    meter = &meterObj.addComponent<challenges::PowerUp>();
    meter->setEnabled(false);  // the tests set PowerActive
    Object& count = app->createObject("combocount");
    count.addComponent<Text>();
    comboAnimation = &count.addComponent<Animation>();
    meter->combocount = count.ref();
    Object& near = app->createObject("Near");
    nearImage = &near.addComponent<Image>();
    meter->ground = near.ref();

    player = &app->createObject("Player");
    player->setTag("Player");
    player->setPosition({0, 0, 50});
    auto& car = player->addComponent<vehicles::RuvoCar>();
    car.setEnabled(false);  // stands still: only the chase target and a contact
    player->addComponent<BoxCollider>().size = {1, 1, 1};
    gc->playerObject = Ref<vehicles::RuvoCar>(&car);

    spark = &app->createTemplate("Spark");
    boom = &app->createTemplate("Boom");
    app->frame();
  }

  // A pursuer of class P at `at`, facing +z, with three damage stages and the two effects.
  template <class P>
  P& make(const std::string& name, Vec3 at = {0, 0, 0}, const std::string& tag = "Enemy2") {
    Object& o = app->createObject(name);
    o.setTag(tag);
    o.setPosition(at);
    app->createObject("Base", &o);
    auto& box = o.addComponent<BoxCollider>();
    box.isTrigger = true;
    auto& p = o.addComponent<P>();
    for (int i = 0; i < 3; ++i) {
      Object& stage = app->createObject("Particle" + std::to_string(i), &o);
      stage.setActive(false);
      p.Particle.push_back(stage.ref());
    }
    p.hitEffect = spark->ref();
    p.deathEffect = boom->ref();
    p.chaseAngleRange = {0, 0};
    return p;
  }

  // A contact as the physics delivers it, from a far object with this tag.
  void touch(Component& p, const std::string& tag) {
    Object& o = app->createObject("Toucher");
    o.setTag(tag);
    o.setPosition({1000, 0, 1000});
    p.onTriggerEnter(o.addComponent<SphereCollider>());
    o.destroy();
  }

  // Lines the kill bonus writes: the score alone, one per step.
  std::size_t bonusSteps() const {
    std::size_t n = 0;
    for (const std::string& l : app->log().lines())
      n += !l.empty() && l.find_first_not_of("-0123456789") == std::string::npos;
    return n;
  }
  // Runs frames until `s` seconds of game time have passed since `since`.
  void until(float since, float s) {
    while (app->time() < since + s - 1e-4f) app->frame();
  }

  run::RuvoGameController* gc = nullptr;
  world::RuvoSpawnOnPoints* spawner = nullptr;
  challenges::PowerUp* meter = nullptr;
  Animation* comboAnimation = nullptr;
  Image* nearImage = nullptr;
  Object* player = nullptr;
  Object* spark = nullptr;
  Object* boom = nullptr;
};

}  // namespace sk::test
