/*
 * Supplies what sets this car apart from the shared ramming step: a combo kill takes a hold on the
 * score clock, counted class-wide, and the car's removal gives it back.
 */
#include "vehicles/ruvo_car_enemy.h"

#include "challenges/power_up.h"
#include "platform/core/app.h"
#include "run/ruvo_game_controller.h"

namespace sk::vehicles {

using namespace sk::platform;

PursuerShared& RuvoCarEnemy::shared() const { return app().shared<RuvoCarEnemyShared>(); }

void RuvoCarEnemy::onStart() {
  findPartners();
  prepareBody(false);
}

void RuvoCarEnemy::comboKill(run::RuvoGameController& gc, challenges::PowerUp& meter) {
  gc.call();
  gc.cancelinvoke();
  holdsClock_ = true;
  ++app().shared<RuvoCarEnemyShared>().clockHolds;
  playComboCount(meter);
}

void RuvoCarEnemy::countKill(run::RuvoGameController* gc) {
  countLadderKill(true);
  if (gc) gc->Wrecked();
}

void RuvoCarEnemy::onDestroy() {
  if (holdsClock_) {
    holdsClock_ = false;
    auto& s = app().shared<RuvoCarEnemyShared>();
    // After two held kills the first removal takes the count from 2 to 1 and the clock stays
    // stopped; the second reaches 0 and may restart it.
    if (--s.clockHolds <= 0) {
      s.clockHolds = 0;
      if (run::RuvoGameController* gc = controller(); gc && playerVehicle()) gc->callinvoke();
    }
  }
  RammingPursuer::onDestroy();
}

void RuvoCarEnemy::reflect(Reflect<RuvoCarEnemy>& r) { reflectRamming(r); }

}  // namespace sk::vehicles
