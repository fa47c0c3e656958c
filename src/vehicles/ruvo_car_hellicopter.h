// RuvoCarHellicopter: the police helicopter. It chases the player vehicle as a pursuit car does,
// launches one missile 5 s after its set-up, and 13 s after it drops out of the sky under gravity and
// is gone a second later. Falling is not a kill.
//
// A kill while the player vehicle lives counts for the ladder on the destroy rungs and, during a combo,
// raises the multiplier and adds 5 points at once; the score clock is not stopped.
//
// Scene data: the flying height (the "Base" child sits high above the root, which stays on the ground
// level), a Rigidbody that starts kinematic and without gravity, the tags of the templates.
#pragma once

#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "vehicles/pursuer_base.h"

namespace sk::vehicles {

class RuvoCarHellicopter : public PursuerBase {
 public:
  static constexpr float kLaunchDelay = 5;
  static constexpr float kFallDelay = 13;
  static constexpr float kFallTime = 1;  // from the start of the fall to the removal
  static constexpr int kKillBonus = 5;
  static constexpr float kZoneSpeed = 16.5f;  // at once on entering a "123" zone
  static constexpr float kZoneSpeedLater = 17.0f;
  static constexpr float kZoneDelay = 3.0f;
  static constexpr float kNoSteerDistance = 2.0f;

  bool checkdestroy = false;  // inside a volume tagged "testing"
  platform::TemplateRef Missile;

  void onStart() override;
  void onDestroy() override;
  void onTriggerEnter(platform::Collider& other) override;
  void onTriggerStay(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;

  void Rotate(float rotateDirection) override;
  void DelayedDie() override;
  void speed1();
  void Spawm();
  void Rigi();

  float steering() override;
  // Rigi has run: the helicopter is falling.
  bool falling() const { return falling_; }

  static void reflect(platform::Reflect<RuvoCarHellicopter>& r);

 protected:
  PursuerShared& shared() const override;

 private:
  platform::Routine removeAfterFall();
  void countKill();
  bool falling_ = false;
};

}  // namespace sk::vehicles
