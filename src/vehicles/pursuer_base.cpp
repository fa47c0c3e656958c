/*
 * Drives a computer-steered vehicle frame by frame and takes it from its first hit to its removal.
 * onUpdate moves it, refreshes the chase target, passes the input from steering() to Rotate, then
 * sees to the ground and the hurt tint. Contacts reach hit(), which opens the hurt window and
 * lowers health through ChangeHealth; at zero that starts DelayedDie or Die, and dying_ and
 * removed_ keep the ending single. findPartners belongs before prepareBody, which reads the ground
 * layer from the controller found there.
 */
#include "vehicles/pursuer_base.h"

#include <algorithm>
#include <cmath>

#include "challenges/power_up.h"
#include "platform/core/app.h"
#include "platform/physics/physics.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "presentation/accessibility.h"
#include "run/keys.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"
namespace sk::vehicles {

using namespace sk::platform;
namespace keys = sk::run::keys;

namespace {

bool ramTag(const Object& o) { return o.compareTag("Enemy") || o.compareTag("Player") || o.compareTag("Enemy1"); }

// Rungs on which a kill counts toward "DestroyTotalCops" and toward the run's "DestroyCops".
bool countsTotalKill(int c, bool completed) {
  // This list and the one in countsRunKill share no rung, so one kill raises at most one of the
  // two counters.
  switch (c) {
    case 10:
    case 12:
    case 14:
    case 16:
    case 18:
    case 19:
      return true;
    case 20:
      return !completed;
    default:
      return false;
  }
}
bool countsRunKill(int c, bool completed) {
  switch (c) {
    case 11:
    case 13:
    case 15:
      return true;
    case 17:
      return !completed;
    default:
      return false;
  }
}

}  // namespace

run::RuvoGameController* PursuerBase::controller() const { return shared().gameController.get(); }

Object* PursuerBase::playerVehicle() const {
  const run::RuvoGameController* gc = controller();
  if (!gc) return nullptr;
  RuvoCar* car = gc->playerObject.get();
  // Before the vehicle is placed the controller holds the selected template, which is no vehicle yet.
  if (!car || car->object().isTemplate()) return nullptr;
  return &car->object();
}

void PursuerBase::findPartners() {
  power = Ref<challenges::PowerUp>(app().findComponent<challenges::PowerUp>());
  thisTransform = object().ref();
  PursuerShared& s = shared();
  // The controller reference is shared by the class, so the scene search is skipped once one
  // pursuer has filled it.
  if (!s.gameController)
    s.gameController = Ref<run::RuvoGameController>(app().findComponent<run::RuvoGameController>());
  const run::RuvoGameController* gc = controller();
  // Later frames only read this target; it is filled here, at set-up, and only once the game has
  // started.
  if (!s.targetPlayer && gc && gc->gameStarted)
    if (Object* player = playerVehicle()) s.targetPlayer = player->ref();
}

void PursuerBase::prepareBody(bool addSpeed) {
  const run::RuvoGameController* gc = controller();
  prepareComputerDriven(app(), object(), *this, gc ? gc->groundLayer : 0, addSpeed);
  if (const HealthBarParts parts = findHealthBar(object()); parts.bar) {
    healthBar = parts.bar;
    healthBarFill = parts.fill;
  }
  // healthMax must be set before ChangeHealth, which caps health at it. With the defaults, health
  // 10 and healthMax 0, the other order would give min(10, 0) = 0 and kill the pursuer at set-up.
  // The change of 0 just draws the bar.
  healthMax = health;
  ChangeHealth(0);
}

void PursuerBase::onUpdate() {
  run::RuvoGameController* gc = controller();
  if (gc && !gc->gameStarted) return;
  drive(object(), speed, app().deltaTime());

  // A pursuer at zero health keeps its last targetPosition and goes on driving and steering until
  // it is removed.
  if (health > 0) {
    if (Object* target = shared().targetPlayer.get()) targetPosition = target->position();
    if (healthBar)
      if (Object* cam = mainCameraObject(app())) healthBar->lookAt(cam->position());
  } else if (healthBar && healthBar->shown()) {
    healthBar->setActive(false);
  }

  // Runs after the target refresh, so the chase aims at this frame's player position.
  Rotate(steering());

  if (!gc || !gc->groundObject || !gc->groundObject->shown()) DetectGround();
  blink();
}

void PursuerBase::DetectGround() {
  const run::RuvoGameController* gc = controller();
  vehicles::detectGround(app(), object(), *this, gc ? gc->groundLayer : 0);
}

void PursuerBase::relaxBody() { relax(object(), *this, app().deltaTime()); }

void PursuerBase::turnBody(float r) {
  const float dt = app().deltaTime();
  // Set before turn(), which takes the hurt shake setting from the motion fields.
  steadyWhenHurt = presentation::accessibility(app()).reducedMotion;
  turn(object(), *this, r, dt, app().time());
  // At 60 frames a second the fraction is about 1/6, so the wheels close a sixth of the remaining
  // angle each frame.
  steerFrontWheels(*this, driftAngle * r, 10 * dt);
  spinWheels(*this, speed * 20 * dt);
}

// Tinted while hurt, white on every fifth tenth of a second; the colour of the last frame stays.
void PursuerBase::blink() {
  if (hurtDelayCount <= 0 || health <= 0) return;
  // The countdown comes before the mesh test, so the hurt window also runs out on an object
  // without a mesh.
  hurtDelayCount -= app().deltaTime();
  MeshRenderer* mesh = object().getComponentInChildren<MeshRenderer>();
  if (!mesh) return;
  // With 1.5 s left n is 15 and the body is white; with 1.4 s left n is 14 and it shows
  // hurtFlashColor.
  const long n = std::lrint(hurtDelayCount * 10);  // the default rounding mode sends halves to even
  // Reduced motion: no flashing.
  const bool steady = presentation::accessibility(app()).reducedMotion;
  const Colour c = steady || n % 5 == 0 ? Colour(1, 1, 1, 1) : hurtFlashColor;
  for (Material& m : mesh->materials) m.colour = c;
}

void PursuerBase::hit() {
  if (Particle.size() < 3) {
    warnOnce("Particle needs three entries; damage stages are not shown");
  } else if (count == 0) {
    count = 1;
    if (Particle[1]) Particle[1]->setActive(true);
  } else if (count == 1) {
    if (Particle[1]) Particle[1]->setActive(false);
    if (Particle[2]) Particle[2]->setActive(true);
  }
  // Opens the window in which RammingPursuer::onTriggerEnter ignores further rams; blink() counts
  // it down.
  hurtDelayCount = hurtDelay;
  ChangeHealth(static_cast<float>(-damage));
  if (health - static_cast<float>(damage) > 0) spawnHere(hitEffect);
}

void PursuerBase::ChangeHealth(float changeValue) {
  if (dying_) return;
  // Caps healing but not damage: at 8 of 10, a change of +5 gives 10 and a change of -1 gives 7.
  health = std::min(health + changeValue, healthMax);
  if (healthBar && healthBarFill) healthBarFill->setFillAmount(health / healthMax);
  if (health > 0) return;
  if (playerVehicle())
    DelayedDie();
  else
    Die();
}

void PursuerBase::DelayedDie() {
  if (dying_) return;
  // Set before the class hooks run, so a ChangeHealth or DelayedDie call made from them returns at
  // once.
  dying_ = true;
  run::RuvoGameController* gc = controller();
  if (challenges::PowerUp* meter = power.get(); meter && meter->PowerActive && gc) {
    gc->EnemyCount += 1;
    comboKill(*gc, *meter);
  }
  // Counting does not depend on a combo, and gc may be null here.
  countKill(gc);
  wheelsToChassis();
  afterKill();
}

void PursuerBase::countLadderKill(bool byCompletion) {
  Store& store = app().store();
  const int c = keys::get(store, keys::Challenge);
  // With byCompletion false, completed stays false and rungs 17 and 20 count whatever the store
  // holds.
  const bool completed = byCompletion && keys::get(store, keys::ChallengeComplete) != 0;
  if (countsTotalKill(c, completed))
    keys::add(store, keys::DestroyTotalCops, 1);
  if (countsRunKill(c, completed) && keys::get(store, keys::Singlerun) == 0)
    keys::add(store, keys::DestroyCops, 1);
}

void PursuerBase::playComboCount(challenges::PowerUp& meter) {
  if (meter.combocount)
    if (Animation* anim = meter.combocount->getComponent<Animation>(); anim && !anim->isPlaying()) anim->play();
}

void PursuerBase::wheelsToChassis() {
  if (Object* ch = chassis.get())
    for (ObjectRef& w : wheels)
      if (w) w->setParent(ch, true);
}

// Does not test dying_, so it can still finish a death that DelayedDie began; removed_ in
// explode() stops a second effect.
void PursuerBase::Die() {
  dying_ = true;
  explode();
}

void PursuerBase::explode() {
  if (removed_) return;
  removed_ = true;
  spawnHere(deathEffect);
  object().destroy();
}

void PursuerBase::spawnHere(const TemplateRef& effect) {
  if (const Object* e = effect.get())
    app().instantiate(*e, {.position = object().position(), .rotation = object().rotation()});
}

void PursuerBase::warnOnce(const char* what) {
  auto& warned = shared().warned;
  // Compares the text, so each message is logged once per class, with the path of the first object
  // that met it.
  if (std::find(warned.begin(), warned.end(), what) != warned.end()) return;
  warned.emplace_back(what);
  app().log().write(classInfo().name + " on \"" + object().path() + "\": " + what);
}

// --- RammingPursuer ---------------------------------------------------------------------------------

float RammingPursuer::steering() {
  // A feeler answer wins at any distance, even inside the no-steer radius below.
  if (std::optional<float> feel = feelerInput(app(), object(), *this)) return *feel;
  // Without a player vehicle the distance cannot be measured: drive on straight.
  const Object* player = playerVehicle();
  if (!player) return 0;
  if (glm::distance(object().position(), player->position()) <= kNoSteerDistance) return 0;
  return chaseInput(object(), *this);
}

void RammingPursuer::Rotate(float r) {
  // Zero means no turn input: the body eases back instead of turning.
  if (r == 0) {
    relaxBody();
    if (!object().compareTag("Enemy2")) playState(object(), *this, "Move");
    return;
  }
  turnBody(r);
}

void RammingPursuer::onTriggerEnter(Collider& other) {
  Object& o = other.object();
  if (o.compareTag("123")) {
    speed = kZoneSpeed;
    invoke("speed1", kZoneDelay);
  }
  // Tested apart from the zone above; a ram during the hurt window or after death has started is
  // ignored.
  if (ramTag(o) && hurtDelayCount <= 0 && !dying_) hit();
}

// Setting the flag on stay lets it recover when one of two overlapping "testing" volumes is left:
// the exit clears it and the next stay sets it again.
void RammingPursuer::onTriggerStay(Collider& other) {
  if (other.object().compareTag("testing")) checkdestroy = true;
}

void RammingPursuer::onTriggerExit(Collider& other) {
  if (other.object().compareTag("testing")) checkdestroy = false;
}

void RammingPursuer::speed1() { speed = kZoneSpeedLater; }

void RammingPursuer::onDestroy() {
  if (!checkdestroy) return;
  if (challenges::PowerUp* meter = power.get()) {
    meter->ok = false;
    meter->setGroundImage(false);
  }
  // Reset even when the meter is already gone.
  keys::set(app().store(), keys::Dest, 0);
}

}  // namespace sk::vehicles
