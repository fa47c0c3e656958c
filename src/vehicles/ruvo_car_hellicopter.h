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

class RuvoCarHellicopter : public RammingPursuer {
 public:
  static constexpr float kLaunchDelay = 5;
  static constexpr float kFallDelay = 13;
  static constexpr float kFallTime = 1;  // from the start of the fall to the removal
  static constexpr int kKillBonus = 5;

  platform::TemplateRef Missile;

  void onStart() override;

  void Spawm();
  void Rigi();

  // Rigi has run: the helicopter is falling.
  bool falling() const { return falling_; }

  static void reflect(platform::Reflect<RuvoCarHellicopter>& r);

 protected:
  PursuerShared& shared() const override;
  void comboKill(run::RuvoGameController& gc, challenges::PowerUp& meter) override;
  void countKill(run::RuvoGameController* gc) override;

 private:
  platform::Routine removeAfterFall();
  bool falling_ = false;
};

}  // namespace sk::vehicles
