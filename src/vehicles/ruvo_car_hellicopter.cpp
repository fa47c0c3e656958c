#include "vehicles/ruvo_car_hellicopter.h"

#include "challenges/power_up.h"
#include "platform/core/app.h"
#include "platform/physics/physics.h"
#include "run/ruvo_game_controller.h"

namespace sk::vehicles {

using namespace sk::platform;

namespace {

struct HellicopterShared : PursuerShared {};

}  // namespace

PursuerShared& RuvoCarHellicopter::shared() const { return app().shared<HellicopterShared>(); }

void RuvoCarHellicopter::onStart() {
  findPartners();
  invoke("Spawm", kLaunchDelay);
  invoke("Rigi", kFallDelay);
  prepareBody(false);
}

void RuvoCarHellicopter::Spawm() {
  if (!deathEffect) warnOnce("deathEffect is not set; the launch shows no flash");
  spawnHere(deathEffect);
  if (!Missile) {
    warnOnce("Missile is not set; nothing is launched");
    return;
  }
  // Straight below, on the ground plane at height 0, where the spawners set missiles down too (the
  // ground object's own centre lies below the plane).
  const Vec3 p = object().position();
  app().instantiate(*Missile, {.position = Vec3(p.x, 0, p.z), .rotation = object().rotation()});
}

void RuvoCarHellicopter::Rigi() {
  if (falling_ || removed_) return;
  falling_ = true;
  if (Rigidbody* body = object().getComponent<Rigidbody>()) {
    body->isKinematic = false;
    body->useGravity = true;
  } else {
    warnOnce("no Rigidbody; the helicopter is removed without falling");
  }
  // A removal asked with a delay ends the object's physics at once, so the fall waits in a routine.
  startRoutine(removeAfterFall());
}

Routine RuvoCarHellicopter::removeAfterFall() {
  co_await WaitSeconds{kFallTime};
  object().destroy();
}

// During a combo: five points at once; the score clock runs on.
void RuvoCarHellicopter::comboKill(run::RuvoGameController& gc, challenges::PowerUp& meter) {
  gc.score = wrapAdd(gc.score, kKillBonus);
  playComboCount(meter);
}

// Unlike the pursuit car, the ladder's "ChallengeComplete" is not consulted.
void RuvoCarHellicopter::countKill(run::RuvoGameController* gc) {
  countLadderKill(false);
  if (gc) gc->Wrecked();
}

void RuvoCarHellicopter::reflect(Reflect<RuvoCarHellicopter>& r) {
  reflectRamming(r);
  r.field("Missile", &RuvoCarHellicopter::Missile);
  r.action("Spawm", &RuvoCarHellicopter::Spawm).action("Rigi", &RuvoCarHellicopter::Rigi);
}

}  // namespace sk::vehicles
