// RuvoCarEnemy: the police car that chases the player vehicle by the shared motion model, rams it and
// other pursuers, and explodes when its health is gone (the pursuers' shared step, RammingPursuer).
//
// A kill while the player vehicle lives feeds the ladder's destroy counters and, during a combo, the
// multiplier and the controller's kill bonus: the score clock stops while the bonus plays and starts
// again when the car's object is removed.
#pragma once

#include "platform/core/reflect.h"
#include "vehicles/pursuer_base.h"

namespace sk::vehicles {

// Class-wide values of RuvoCarEnemy (one per app run).
struct RuvoCarEnemyShared : PursuerShared {
  // Cars killed during a combo whose objects are not removed yet; the last one removed starts the
  // score clock again, so kills in one frame restart it once.
  int clockHolds = 0;
};

class RuvoCarEnemy : public RammingPursuer {
 public:
  void onStart() override;
  void onDestroy() override;

  static void reflect(platform::Reflect<RuvoCarEnemy>& r);

 protected:
  PursuerShared& shared() const override;
  void comboKill(run::RuvoGameController& gc, challenges::PowerUp& meter) override;
  void countKill(run::RuvoGameController* gc) override;

 private:
  bool holdsClock_ = false;  // this car's kill stopped the score clock
};

}  // namespace sk::vehicles
