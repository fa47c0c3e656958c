// PursuerBase: the one chase and health step of every pursuer (the pursuit car, the helicopter and the
// two homing missiles): the motion model driven by the computer, health with a world-space bar, hits
// with damage stages and a hurt window, the hurt blink, and a death that runs once. RammingPursuer adds
// what the car and the helicopter share: the speed zone, rams, the "testing" volume and a chase that
// rests within two units of the player vehicle.
//
// What a kill pays stays each class's own: the combo bonus and the score clock, the ladder counting.
// Each class keeps its own class-wide controller and chase target (PursuerShared, one per class and
// app run). Obstacles hurt only RuvoCarEnemy and RuvoCar: a search for RuvoCarEnemy finds no flying
// pursuer.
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
  platform::Colour hurtFlashColor{0.5f, 0.5f, 0.5f, 127.5f};
  int damage = 1;
  platform::TemplateRef hitEffect;
  platform::TemplateRef deathEffect;
  std::vector<platform::ObjectRef> Particle;  // damage stages: entry 1 after the first hit, 2 later
  int count = 0;

  void onUpdate() override;

  virtual void Rotate(float rotateDirection) = 0;
  // A kill: the combo's share (during a combo, while the controller is there), the class's counting,
  // the wheels to the chassis, then the class's way of going. Runs once.
  void DelayedDie();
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
  // Steps of DelayedDie that differ by class.
  virtual void comboKill(run::RuvoGameController& gc, challenges::PowerUp& meter) = 0;
  virtual void countKill(run::RuvoGameController* /*gc*/) {}
  virtual void afterKill() { explode(); }
  // The ladder's destroy counters; `byCompletion`: rungs 17 and 20 count only while not completed.
  void countLadderKill(bool byCompletion);
  // Plays the meter's multiplier label unless it already plays.
  static void playComboCount(challenges::PowerUp& meter);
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

// The pursuit car and the helicopter: a "123" zone sets their speed, rams by "Enemy", "Player" and
// "Enemy1" hurt them, they know whether they are inside a volume tagged "testing" (and clear the
// meter's proximity when removed there: a removed object sends no leave), and their chase rests within
// two units of the player vehicle.
class RammingPursuer : public PursuerBase {
 public:
  static constexpr float kZoneSpeed = 16.5f;       // at once on entering a "123" zone
  static constexpr float kZoneSpeedLater = 17.0f;  // 3 s later (speed1)
  static constexpr float kZoneDelay = 3.0f;
  static constexpr float kNoSteerDistance = 2.0f;  // no chase steering this close to the player

  bool checkdestroy = false;  // inside a volume tagged "testing"

  void onDestroy() override;
  void onTriggerEnter(platform::Collider& other) override;
  void onTriggerStay(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;

  void Rotate(float rotateDirection) override;
  void speed1();
  // Feelers first, then the chase (0 within 2 units of the player vehicle, and while there is none).
  float steering() override;

 protected:
  // Declares thisTransform … detectDistance, checkdestroy, Particle, count and the shared actions.
  template <class T>
  static void reflectRamming(platform::Reflect<T>& r);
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

template <class T>
void RammingPursuer::reflectRamming(platform::Reflect<T>& r) {
  reflectHead(r);
  r.field("checkdestroy", &RammingPursuer::checkdestroy);
  reflectTail(r);
  r.action("Rotate", &RammingPursuer::Rotate)
      .action("DelayedDie", &PursuerBase::DelayedDie)
      .action("speed1", &RammingPursuer::speed1);
}

}  // namespace sk::vehicles
