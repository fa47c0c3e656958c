// The real game scene on a fresh app, and small helpers to drive it frame by frame at 30 fps.
#pragma once

#include <cmath>
#include <functional>
#include <string>

#include "common/fixtures.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"

namespace sk::test {

inline constexpr float kFrame = 1.0f / 30;

inline int framesFor(float seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

// An app with the game's classes and the asset templates (files of other rooms that are refused do
// not matter here).
inline std::unique_ptr<App> makeGameApp(AppConfig config = {}) {
  auto app = makeApp(std::move(config));
  app->loadTemplateFolder(std::string(SK_ASSET_DIR) + "/templates");
  return app;
}

// A box collider whose size the physics sees: the collider is switched off and on after the fields
// are set, since a collider's shape is taken when it enters the world (and when its object moves).
inline BoxCollider& addBox(Object& o, Vec3 size, Vec3 center = {0, 0, 0}, bool trigger = false) {
  auto& box = o.addComponent<BoxCollider>();
  box.size = size;
  box.center = center;
  box.isTrigger = trigger;
  box.setEnabled(false);
  box.setEnabled(true);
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
    app->loadScene("RuvoGame");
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
  void seconds(float s) const { app->runFrames(framesFor(s)); }
  // Starts the run as the pre-run panel's Start control does, and lets the start delay run out.
  void startAndSettle() const {
    ASSERT_TRUE(clickButton(*app, "Canvasmenu/StartPanel/Start"));
    seconds(1.1f);
  }
  int storedInt(std::string_view key, int def = 0) const { return app->store().getInt(key, def); }
};

}  // namespace sk::test
