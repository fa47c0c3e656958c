// The real game scene on a fresh app, and small helpers to drive it frame by frame at 30 fps.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/fixtures.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"

namespace sk::test {

// An app with the game's classes and the shipped templates, every one of which loads.
inline std::unique_ptr<App> makeGameApp(AppConfig config = {}) {
  auto app = makeApp(std::move(config));
  EXPECT_EQ(app->loadTemplateFolder(std::string(SK_ASSET_DIR) + "/templates"), std::vector<std::string>{});
  return app;
}

// A box collider with its size and center set.
inline BoxCollider& addBox(Object& o, Vec3 size, Vec3 center = {0, 0, 0}, bool trigger = false) {
  auto& box = o.addComponent<BoxCollider>();
  box.size = size;
  box.center = center;
  box.isTrigger = trigger;
  return box;
}

// Something that hurts the player vehicle: a box with a pursuer tag.
inline Object& makePursuer(App& app, Vec3 at, const std::string& tag = "Enemy",
                           const std::string& name = "Pursuer") {
  Object& o = app.createObject(name);
  o.setTag(tag);
  o.setPosition(at);
  addBox(o, {1, 1, 1}, {0, 0.8f, 0});
  return o;
}

struct GameScene {
  std::unique_ptr<App> app;

  // `before` may seed the store before the scene loads.
  explicit GameScene(const std::function<void(Store&)>& before = {}, AppConfig config = {})
      : app(makeGameApp(std::move(config))) {
    if (before) before(app->store());
    EXPECT_TRUE(app->loadScene("RuvoGame"));
    app->frame();
  }

  run::RuvoGameController& gc() const { return *app->findComponent<run::RuvoGameController>(); }
  vehicles::RuvoCar* player() const { return gc().playerObject.get(); }
  Object& obj(const std::string& path) const {
    Object* o = app->findObject(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  bool shown(const std::string& path) const { return obj(path).shown(); }
  void seconds(float s) const { runSeconds(*app, s); }
  // Starts the run as the pre-run panel's Start control does, and lets the start delay run out.
  void startAndSettle() const {
    ASSERT_TRUE(clickButton(*app, "Canvasmenu/StartPanel/Start"));
    seconds(1.1f);
  }
  int storedInt(std::string_view key, int def = 0) const { return app->store().getInt(key, def); }
};

// Kills the player vehicle with one pursuer hit.
inline void killPlayer(GameScene& g) {
  vehicles::RuvoCar* car = g.player();
  ASSERT_NE(car, nullptr);
  car->ColliderActive();
  car->health = 1;
  makePursuer(*g.app, car->object().position());
  g.app->frame();
}

}  // namespace sk::test
