// RuvoCar: the vehicle the player drives (and the selectable vehicle templates, and the shop's display
// copies). It moves by the shared motion model; this class adds health, hits, the hurt window and its
// blink, the health icons and world-space health bar, and death.
//
// A RuvoCar is the player vehicle while it is the game controller's `playerObject`. Other live
// RuvoCars are computer-driven: they chase `targetPlayer` and avoid what their feelers see.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "vehicles/motion.h"

namespace sk::run {
class RuvoGameController;
}

namespace sk::vehicles {

// Class-wide values of RuvoCar (one per app run).
struct RuvoCarShared {
  platform::Ref<run::RuvoGameController> gameController;
  platform::ObjectRef targetPlayer;  // the chase target: the player vehicle's object
};

class RuvoCar : public platform::Component, public Motion {
 public:
  platform::ObjectRef thisTransform;  // own root, cached at set-up
  float health = 10;
  float healthMax = 0;                // health at set-up
  platform::ObjectRef healthBar;      // child "HealthBar", if any
  platform::ObjectRef healthBarFill;  // the image at "HealthBar/Empty/Full"
  float hurtDelay = 2;
  platform::Colour hurtFlashColor{0.5f, 0.5f, 0.5f, 127.5f};
  int damage = 1;
  platform::TemplateRef hitEffect;
  platform::TemplateRef deathEffect;
  platform::ObjectRef heart;  // particle effect played on every damaging hit of the player vehicle
  std::vector<platform::ObjectRef> Particle;  // damage stages: entries 1 and 2
  int count = 0;
  std::vector<platform::ObjectRef> Effect;  // shown at set-up when the shop is not shown

  void onStart() override;
  void onUpdate() override;
  void onTriggerEnter(platform::Collider& other) override;

  void Rotate(float rotateDirection);
  // Turns by a rate input (−1 … 1) whatever the stored input mode: keyboards and gamepads steer so.
  void Steer(float r);
  void DetectGround();
  void ChangeHealth(float changeValue);
  void Die();
  void DelayedDie();
  void ColliderActive();

  // This car is the controller's live player vehicle.
  bool isPlayer() const;
  // Death is under way: later hits do nothing.
  bool dead() const { return dead_; }

  static void reflect(platform::Reflect<RuvoCar>& r);

 private:
  run::RuvoGameController* controller() const;
  bool shopShown() const;
  void hit();
  void blink();

  bool dead_ = false;
};

}  // namespace sk::vehicles
