// RuvoCarEnemy: the police car that chases the player vehicle by the shared motion model, rams it and
// other pursuers, and explodes when its health is gone.
//
// A kill while the player vehicle lives feeds the ladder's destroy counters and, during a combo, the
// multiplier and the controller's kill bonus: the score clock stops while the bonus plays and starts
// again when the car's object is removed. A car dies once: contacts and damage after its death started
// change nothing, so one kill pays one bonus and counts once.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"
#include "vehicles/motion.h"

namespace sk::run {
class RuvoGameController;
}
namespace sk::challenges {
class PowerUp;
}

namespace sk::vehicles {

// Class-wide values of RuvoCarEnemy (one per app run).
struct RuvoCarEnemyShared {
  platform::Ref<run::RuvoGameController> gameController;
  platform::ObjectRef targetPlayer;  // the chase target: the player vehicle's object
  // Cars killed during a combo whose objects are not removed yet; the last one removed starts the
  // score clock again, so kills in one frame restart it once.
  int clockHolds = 0;
};

class RuvoCarEnemy : public platform::Component, public Motion {
 public:
  static constexpr float kZoneSpeed = 16.5f;       // at once on entering a "123" zone
  static constexpr float kZoneSpeedLater = 17.0f;  // 3 s later (speed1)
  static constexpr float kZoneDelay = 3.0f;
  static constexpr float kNoSteerDistance = 2.0f;  // no chase steering this close to the player

  platform::ObjectRef thisTransform;
  platform::Ref<challenges::PowerUp> power;
  float health = 10;
  float healthMax = 0;
  platform::ObjectRef healthBar;                 // child "HealthBar", if any
  platform::Ref<platform::Image> healthBarFill;  // image at "HealthBar/Empty/Full"
  float hurtDelay = 2;
  platform::Color hurtFlashColor{0.5f, 0.5f, 0.5f, 127.5f};
  int damage = 1;
  platform::TemplateRef hitEffect;
  platform::TemplateRef deathEffect;
  bool checkdestroy = false;                  // inside a volume tagged "testing"
  std::vector<platform::ObjectRef> Particle;  // damage stages: entry 1 after the first hit, 2 later
  int count = 0;

  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;
  void onTriggerEnter(platform::Collider& other) override;
  void onTriggerStay(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;

  void Rotate(float rotateDirection);
  void DetectGround();
  void ChangeHealth(float changeValue);
  void speed1();
  void DelayedDie();
  void Die();

  // The turn input of this frame: feelers first, then the chase (0 within 2 units of the player
  // vehicle, and while there is none).
  float steering();
  bool dead() const { return dead_; }

  static void reflect(platform::Reflect<RuvoCarEnemy>& r);

 private:
  run::RuvoGameController* controller() const;
  // The controller's live player vehicle, or nullptr.
  platform::Object* playerVehicle() const;
  void hit();
  void blink();
  void countKill();
  void explode();
  void warnOnce(const char* what);

  bool dead_ = false;
  bool holdsClock_ = false;  // this car's kill stopped the score clock
  bool warned_ = false;
};

}  // namespace sk::vehicles
