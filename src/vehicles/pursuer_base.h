// PursuerBase: what the flying pursuers (the helicopter and the two homing missiles) share with the
// pursuit car without being one: the motion model driven by the computer, health with a world-space
// bar, hits with damage stages and a hurt window, the hurt blink, and death.
//
// It is not RuvoCarEnemy on purpose: obstacles hurt only objects carrying RuvoCarEnemy or RuvoCar,
// and searches for one class must not find the other. Each subclass keeps its own class-wide
// controller and chase target (PursuerShared, one per class and app run).
//
// A pursuer dies once: after its death has started, contacts and damage change nothing, so one kill
// pays one bonus and counts once.
#pragma once

#include <string>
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

// Class-wide values of one pursuer class.
struct PursuerShared {
  platform::Ref<run::RuvoGameController> gameController;
  platform::ObjectRef targetPlayer;  // the chase target: the player vehicle's object
  std::vector<std::string> warned;   // template faults already logged, once for the class
};

class PursuerBase : public platform::Component, public Motion {
 public:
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
  std::vector<platform::ObjectRef> Particle;  // damage stages: entry 1 after the first hit, 2 later
  int count = 0;

  void onUpdate() override;

  virtual void Rotate(float rotateDirection) = 0;
  virtual void DelayedDie() = 0;
  void DetectGround();
  void ChangeHealth(float changeValue);
  // Death effect and removal at the end of the frame; runs once.
  void Die();

  // The turn input of this frame: feelers first, then the class's chase rule.
  virtual float steering() = 0;
  // Death has started (DelayedDie or Die): later hits do nothing.
  bool dead() const { return dying_; }

 protected:
  virtual PursuerShared& shared() const = 0;
  run::RuvoGameController* controller() const;
  // The controller's live player vehicle, or nullptr.
  platform::Object* playerVehicle() const;
  // Set-up shared by all: power, thisTransform, the class-wide controller and chase target.
  void findPartners();
  // Set-up of the body: forward probe, chase dead zone (and extra speed), health bar, healthMax.
  void prepareBody(bool addSpeed);
  // A damaging contact: damage stage, hurt window, own damage, hit effect.
  void hit();
  // Relaxing or turning as the pursuit car does; the animation rules belong to the subclasses.
  void relaxBody();
  void turnBody(float r);
  void wheelsToChassis();
  void explode();
  // A copy of a template at this object's place; nothing for an empty reference.
  void spawnHere(const platform::TemplateRef& effect);
  void warnOnce(const char* what);

  bool dying_ = false;
  bool removed_ = false;

  // Declares the fields shared with the pursuit car, thisTransform … detectDistance, in its order.
  template <class T>
  static void reflectHead(platform::Reflect<T>& r);
  template <class T>
  static void reflectTail(platform::Reflect<T>& r);

 private:
  void blink();
};

template <class T>
void PursuerBase::reflectHead(platform::Reflect<T>& r) {
  r.field("thisTransform", &PursuerBase::thisTransform)
      .field("targetPosition", &Motion::targetPosition)
      .field("power", &PursuerBase::power)
      .field("forwardPoint", &Motion::forwardPoint)
      .field("health", &PursuerBase::health)
      .field("healthMax", &PursuerBase::healthMax)
      .field("healthBar", &PursuerBase::healthBar)
      .field("healthBarFill", &PursuerBase::healthBarFill)
      .field("hurtDelay", &PursuerBase::hurtDelay)
      .field("hurtDelayCount", &Motion::hurtDelayCount)
      .field("hurtFlashColor", &PursuerBase::hurtFlashColor)
      .field("speed", &Motion::speed)
      .field("rotateSpeed", &Motion::rotateSpeed)
      .field("damage", &PursuerBase::damage)
      .field("hitEffect", &PursuerBase::hitEffect)
      .field("deathEffect", &PursuerBase::deathEffect)
      .field("driftAngle", &Motion::driftAngle)
      .field("leanAngle", &Motion::leanAngle)
      .field("chassis", &Motion::chassis)
      .field("wheels", &Motion::wheels)
      .field("frontWheels", &Motion::frontWheels)
      .field("speedVariation", &Motion::speedVariation)
      .field("chaseAngle", &Motion::chaseAngle)
      .field("chaseAngleRange", &Motion::chaseAngleRange)
      .field("avoidObstacles", &Motion::avoidObstacles)
      .field("detectAngle", &Motion::detectAngle)
      .field("detectDistance", &Motion::detectDistance);
  r.action("ChangeHealth", &PursuerBase::ChangeHealth)
      .action("DetectGround", &PursuerBase::DetectGround)
      .action("Die", &PursuerBase::Die);
}

template <class T>
void PursuerBase::reflectTail(platform::Reflect<T>& r) {
  r.field("Particle", &PursuerBase::Particle).field("count", &PursuerBase::count);
}

}  // namespace sk::vehicles
