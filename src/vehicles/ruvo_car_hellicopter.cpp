#include "vehicles/ruvo_car_hellicopter.h"

#include "challenges/power_up.h"
#include "platform/core/app.h"
#include "platform/physics/physics.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "run/keys.h"
#include "run/ruvo_game_controller.h"

namespace sk::vehicles {

using namespace sk::platform;
namespace keys = sk::run::keys;

namespace {

struct HellicopterShared : PursuerShared {};

bool damagingTag(const Object& o) {
  return o.compareTag("Enemy") || o.compareTag("Player") || o.compareTag("Enemy1");
}

// Unlike the pursuit car, the ladder's "ChallengeComplete" is not consulted.
bool countsTotalKill(int c) {
  return c == 10 || c == 12 || c == 14 || c == 16 || c == 18 || c == 19 || c == 20;
}
bool countsRunKill(int c) { return c == 11 || c == 13 || c == 15 || c == 17; }

}  // namespace

PursuerShared& RuvoCarHellicopter::shared() const { return app().shared<HellicopterShared>(); }

void RuvoCarHellicopter::onStart() {
  findPartners();
  invoke("Spawm", kLaunchDelay);
  invoke("Rigi", kFallDelay);
  prepareBody(false);
}

float RuvoCarHellicopter::steering() {
  if (std::optional<float> feel = feelerInput(app(), object(), *this)) return *feel;
  // Without a player vehicle the distance cannot be measured: fly on straight.
  const Object* player = playerVehicle();
  if (!player) return 0;
  if (glm::distance(object().position(), player->position()) <= kNoSteerDistance) return 0;
  return chaseInput(object(), *this);
}

void RuvoCarHellicopter::Rotate(float r) {
  if (r == 0) {
    relaxBody();
    if (!object().compareTag("Enemy2")) playState(object(), "Move");
    return;
  }
  turnBody(r);
}

void RuvoCarHellicopter::Spawm() {
  if (!deathEffect) warnOnce("deathEffect is not set; the launch shows no flash");
  spawnHere(deathEffect);
  if (!Missile) {
    warnOnce("Missile is not set; nothing is launched");
    return;
  }
  // Straight below, on the ground plane: at its height when the scene has one, else at height 0.
  const run::RuvoGameController* gc = controller();
  const Object* ground = gc ? gc->groundObject.get() : nullptr;
  const Vec3 p = object().position();
  app().instantiate(*Missile, {.position = Vec3(p.x, ground ? ground->position().y : 0.0f, p.z),
                               .rotation = object().rotation()});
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

void RuvoCarHellicopter::onTriggerEnter(Collider& other) {
  Object& o = other.object();
  if (o.compareTag("123")) {
    speed = kZoneSpeed;
    invoke("speed1", kZoneDelay);
  }
  if (damagingTag(o) && hurtDelayCount <= 0 && !dying_) hit();
}

void RuvoCarHellicopter::onTriggerStay(Collider& other) {
  if (other.object().compareTag("testing")) checkdestroy = true;
}

void RuvoCarHellicopter::onTriggerExit(Collider& other) {
  if (other.object().compareTag("testing")) checkdestroy = false;
}

void RuvoCarHellicopter::speed1() { speed = kZoneSpeedLater; }

void RuvoCarHellicopter::DelayedDie() {
  if (dying_) return;
  dying_ = true;
  run::RuvoGameController* gc = controller();
  challenges::PowerUp* pu = power.get();
  if (pu && pu->PowerActive && gc) {
    gc->EnemyCount += 1;
    gc->score = wrapAdd(gc->score, kKillBonus);
    if (pu->combocount)
      if (Animation* anim = pu->combocount->getComponent<Animation>(); anim && !anim->isPlaying())
        anim->play();
  }
  countKill();
  if (gc) gc->Wrecked();
  wheelsToChassis();
  explode();
}

void RuvoCarHellicopter::countKill() {
  Store& store = app().store();
  const int c = keys::get(store, keys::Challenge);
  if (countsTotalKill(c))
    keys::add(store, keys::DestroyTotalCops, 1);
  if (countsRunKill(c) && keys::get(store, keys::Singlerun) == 0)
    keys::add(store, keys::DestroyCops, 1);
}

// A destroyed object sends no leave event: a helicopter removed inside the "testing" volume would
// otherwise leave the combo meter's proximity state set.
void RuvoCarHellicopter::onDestroy() {
  if (!checkdestroy) return;
  if (challenges::PowerUp* pu = power.get()) {
    pu->ok = false;
    pu->setGroundImage(false);
  }
  keys::set(app().store(), keys::Dest, 0);
}

void RuvoCarHellicopter::reflect(Reflect<RuvoCarHellicopter>& r) {
  reflectHead(r);
  r.field("checkdestroy", &RuvoCarHellicopter::checkdestroy);
  reflectTail(r);
  r.field("Missile", &RuvoCarHellicopter::Missile);
  r.action("Rotate", &RuvoCarHellicopter::Rotate)
      .action("DelayedDie", &RuvoCarHellicopter::DelayedDie)
      .action("speed1", &RuvoCarHellicopter::speed1)
      .action("Spawm", &RuvoCarHellicopter::Spawm)
      .action("Rigi", &RuvoCarHellicopter::Rigi);
}

}  // namespace sk::vehicles
