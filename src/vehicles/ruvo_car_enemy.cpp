#include "vehicles/ruvo_car_enemy.h"

#include <cmath>

#include "challenges/power_up.h"
#include "platform/core/app.h"
#include "platform/physics/physics.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "run/keys.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"

namespace sk::vehicles {

using namespace sk::platform;
namespace keys = sk::run::keys;

namespace {

bool damagingTag(const Object& o) {
  return o.compareTag("Enemy") || o.compareTag("Player") || o.compareTag("Enemy1");
}

// Rungs on which a kill counts, with "ChallengeComplete" = `complete`.
bool countsTotalKill(int c, int complete) {
  switch (c) {
    case 10:
    case 12:
    case 14:
    case 16:
    case 18:
    case 19:
      return true;
    case 20:
      return complete == 0;
    default:
      return false;
  }
}
bool countsRunKill(int c, int complete) {
  switch (c) {
    case 11:
    case 13:
    case 15:
      return true;
    case 17:
      return complete == 0;
    default:
      return false;
  }
}

}  // namespace

run::RuvoGameController* RuvoCarEnemy::controller() const {
  return app().shared<RuvoCarEnemyShared>().gameController.get();
}

Object* RuvoCarEnemy::playerVehicle() const {
  const run::RuvoGameController* gc = controller();
  if (!gc) return nullptr;
  RuvoCar* car = gc->playerObject.get();
  // Before the vehicle is placed the controller holds the selected template, which is no vehicle yet.
  if (!car || car->object().isTemplate()) return nullptr;
  return &car->object();
}

void RuvoCarEnemy::onStart() {
  power = Ref<challenges::PowerUp>(app().findComponent<challenges::PowerUp>());
  thisTransform = object().ref();
  auto& shared = app().shared<RuvoCarEnemyShared>();
  if (!shared.gameController)
    shared.gameController = Ref<run::RuvoGameController>(app().findComponent<run::RuvoGameController>());
  run::RuvoGameController* gc = controller();
  if (!shared.targetPlayer && gc && gc->gameStarted)
    if (Object* player = playerVehicle()) shared.targetPlayer = player->ref();
  prepareComputerDriven(app(), object(), *this, gc ? gc->groundLayer : 0, false);
  if (const HealthBarParts parts = findHealthBar(object()); parts.bar) {
    healthBar = parts.bar;
    healthBarFill = parts.fill;
  }
  healthMax = health;
  ChangeHealth(0);
}

void RuvoCarEnemy::onUpdate() {
  run::RuvoGameController* gc = controller();
  if (gc && !gc->gameStarted) return;
  const float dt = app().deltaTime();
  drive(object(), speed, dt);

  if (health > 0) {
    if (Object* target = app().shared<RuvoCarEnemyShared>().targetPlayer.get())
      targetPosition = target->position();
    if (healthBar)
      if (Object* cam = mainCameraObject(app())) healthBar->lookAt(cam->position());
  } else if (healthBar && healthBar->shown()) {
    healthBar->setActive(false);
  }

  Rotate(steering());

  if (!gc || !gc->groundObject || !gc->groundObject->shown()) DetectGround();
  blink();
}

float RuvoCarEnemy::steering() {
  if (std::optional<float> feel = feelerInput(app(), object(), *this)) return *feel;
  // Without a player vehicle the distance cannot be measured: drive on straight.
  const Object* player = playerVehicle();
  if (!player) return 0;
  if (glm::distance(object().position(), player->position()) <= kNoSteerDistance) return 0;
  return chaseInput(object(), *this);
}

void RuvoCarEnemy::Rotate(float r) {
  const float dt = app().deltaTime();
  if (r == 0) {
    relax(object(), *this, dt);
    if (!object().compareTag("Enemy2")) playState(object(), "Move");
    return;
  }
  turn(object(), *this, r, dt, app().time());
  steerFrontWheels(*this, driftAngle * r, 10 * dt);
  spinWheels(*this, speed * 20 * dt);
}

void RuvoCarEnemy::DetectGround() {
  const run::RuvoGameController* gc = controller();
  vehicles::detectGround(app(), object(), *this, gc ? gc->groundLayer : 0);
}

// Blinks white every half second while hurt; the colour of the last blinking frame stays.
void RuvoCarEnemy::blink() {
  if (hurtDelayCount <= 0 || health <= 0) return;
  hurtDelayCount -= app().deltaTime();
  MeshRenderer* mesh = object().getComponentInChildren<MeshRenderer>();
  if (!mesh) return;
  const long n = std::lrint(hurtDelayCount * 10);  // the default rounding mode sends halves to even
  const Color c = n % 5 == 0 ? Color(1, 1, 1, 1) : hurtFlashColor;
  for (Material& m : mesh->materials) m.colour = c;
}

void RuvoCarEnemy::onTriggerEnter(Collider& other) {
  Object& o = other.object();
  if (o.compareTag("123")) {
    speed = kZoneSpeed;
    invoke("speed1", kZoneDelay);
  }
  if (damagingTag(o) && hurtDelayCount <= 0 && !dead_) hit();
}

void RuvoCarEnemy::hit() {
  if (Particle.size() < 3) {
    warnOnce("Particle needs three entries; damage stages are not shown");
  } else if (count == 0) {
    count = 1;
    if (Particle[1]) Particle[1]->setActive(true);
  } else if (count == 1) {
    if (Particle[1]) Particle[1]->setActive(false);
    if (Particle[2]) Particle[2]->setActive(true);
  }
  hurtDelayCount = hurtDelay;
  ChangeHealth(static_cast<float>(-damage));
  if (health - static_cast<float>(damage) > 0 && hitEffect)
    app().instantiate(*hitEffect, {.position = object().position(), .rotation = object().rotation()});
}

void RuvoCarEnemy::onTriggerStay(Collider& other) {
  if (other.object().compareTag("testing")) checkdestroy = true;
}

void RuvoCarEnemy::onTriggerExit(Collider& other) {
  if (other.object().compareTag("testing")) checkdestroy = false;
}

void RuvoCarEnemy::speed1() { speed = kZoneSpeedLater; }

void RuvoCarEnemy::ChangeHealth(float changeValue) {
  if (dead_) return;
  health = std::min(health + changeValue, healthMax);
  if (healthBar && healthBarFill) healthBarFill->setFillAmount(health / healthMax);
  if (health > 0) return;
  if (playerVehicle())
    DelayedDie();
  else
    Die();
}

void RuvoCarEnemy::DelayedDie() {
  if (dead_) return;
  dead_ = true;
  run::RuvoGameController* gc = controller();
  challenges::PowerUp* pu = power.get();
  if (pu && pu->PowerActive && gc) {
    gc->EnemyCount += 1;
    gc->call();
    gc->cancelinvoke();
    holdsClock_ = true;
    ++app().shared<RuvoCarEnemyShared>().clockHolds;
    if (pu->combocount)
      if (Animation* anim = pu->combocount->getComponent<Animation>(); anim && !anim->isPlaying())
        anim->play();
  }
  countKill();
  if (gc) gc->Wrecked();
  if (Object* ch = chassis.get())
    for (ObjectRef& w : wheels)
      if (w) w->setParent(ch, true);
  explode();
}

void RuvoCarEnemy::countKill() {
  Store& store = app().store();
  const int c = keys::get(store, keys::Challenge);
  const int complete = keys::get(store, keys::ChallengeComplete);
  if (countsTotalKill(c, complete))
    keys::add(store, keys::DestroyTotalCops, 1);
  if (countsRunKill(c, complete) && keys::get(store, keys::Singlerun) == 0)
    keys::add(store, keys::DestroyCops, 1);
}

void RuvoCarEnemy::Die() {
  if (dead_) return;
  dead_ = true;
  explode();
}

void RuvoCarEnemy::explode() {
  if (deathEffect)
    app().instantiate(*deathEffect, {.position = object().position(), .rotation = object().rotation()});
  object().destroy();
}

void RuvoCarEnemy::onDestroy() {
  if (holdsClock_) {
    holdsClock_ = false;
    auto& shared = app().shared<RuvoCarEnemyShared>();
    if (--shared.clockHolds <= 0) {
      shared.clockHolds = 0;
      if (run::RuvoGameController* gc = controller(); gc && playerVehicle()) gc->callinvoke();
    }
  }
  if (checkdestroy) {
    if (challenges::PowerUp* pu = power.get()) {
      pu->ok = false;
      pu->setGroundImage(false);
    }
    keys::set(app().store(), keys::Dest, 0);
  }
}

void RuvoCarEnemy::warnOnce(const char* what) {
  if (warned_) return;
  warned_ = true;
  app().log().write("RuvoCarEnemy on \"" + object().path() + "\": " + what);
}

void RuvoCarEnemy::reflect(Reflect<RuvoCarEnemy>& r) {
  r.field("thisTransform", &RuvoCarEnemy::thisTransform).field("power", &RuvoCarEnemy::power);
  reflectMotion(r);
  r.field("health", &RuvoCarEnemy::health)
      .field("healthMax", &RuvoCarEnemy::healthMax)
      .field("healthBar", &RuvoCarEnemy::healthBar)
      .field("healthBarFill", &RuvoCarEnemy::healthBarFill)
      .field("hurtDelay", &RuvoCarEnemy::hurtDelay)
      .field("hurtFlashColor", &RuvoCarEnemy::hurtFlashColor)
      .field("damage", &RuvoCarEnemy::damage)
      .field("hitEffect", &RuvoCarEnemy::hitEffect)
      .field("deathEffect", &RuvoCarEnemy::deathEffect)
      .field("checkdestroy", &RuvoCarEnemy::checkdestroy)
      .field("Particle", &RuvoCarEnemy::Particle)
      .field("count", &RuvoCarEnemy::count);
  r.action("ChangeHealth", &RuvoCarEnemy::ChangeHealth)
      .action("Rotate", &RuvoCarEnemy::Rotate)
      .action("DetectGround", &RuvoCarEnemy::DetectGround)
      .action("speed1", &RuvoCarEnemy::speed1)
      .action("DelayedDie", &RuvoCarEnemy::DelayedDie)
      .action("Die", &RuvoCarEnemy::Die);
}

}  // namespace sk::vehicles
