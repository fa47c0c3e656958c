/*
 * Steers a missile at its target, turns contacts into hits and gives it two ways out: a kill,
 * followed by a delayed Die, and the timed destroy. The two concrete classes answer three
 * yes-or-no questions that switch the lifetime, the contact latch and the spawner call. Whichever
 * way the object goes, onDestroy settles the score clock.
 */
#include "vehicles/ruvo_carmissile.h"

#include "challenges/power_up.h"
#include "platform/core/app.h"
#include "platform/physics/physics.h"
#include "run/ruvo_game_controller.h"
#include "world/ruvo_spawn_on_points.h"

namespace sk::vehicles {

using namespace sk::platform;

namespace {

// One set of class-wide values per missile class.
struct RuvoCarmissileShared : PursuerShared {};
struct RuvoCarmissile1Shared : PursuerShared {};

}  // namespace

PursuerShared& RuvoCarmissile::shared() const { return app().shared<RuvoCarmissileShared>(); }
PursuerShared& RuvoCarmissile1::shared() const { return app().shared<RuvoCarmissile1Shared>(); }

bool RuvoCarmissile::timeLimited() const { return object().name() == kTimedName; }

void HomingMissile::onStart() {
  spwam = Ref<world::RuvoSpawnOnPoints>(app().findComponent<world::RuvoSpawnOnPoints>());
  findPartners();
  // The string names an action registered in reflectMissile; change the two together.
  if (timeLimited()) invoke("destroy", kLifetime);
  prepareBody(true);
}

// The plain chase of the motion model: toward the target from any distance.
float HomingMissile::steering() {
  // A feeler reading wins even when it is 0, because the test is for presence, not value.
  if (std::optional<float> feel = feelerInput(app(), object(), *this)) return *feel;
  return chaseInput(object(), *this);
}

void HomingMissile::Rotate(float r) {
  const bool animated = !object().compareTag("Enemy2");
  if (r == 0) {
    relaxBody();
    if (animated) playState(object(), *this, "Move");
    return;
  }
  turnBody(r);
  if (animated) playState(object(), *this, "Skid");
}

void HomingMissile::onTriggerEnter(Collider& other) {
  if (dying_) return;
  const Object& o = other.object();
  const bool strong = o.compareTag("Enemy") || o.compareTag("Player");
  const bool weak = o.compareTag("Enemy1");
  if (!strong && !weak) return;
  if (latches()) {
    if (!strong && misile) return;
    misile = true;
    invoke("CallAgain", kLatchTime);
    app().log().write("Call Invoke");
  }
  // The latch is already set here, so a contact inside the hurt window still starts it though it
  // does no damage.
  if (hurtDelayCount <= 0) hit();
}

void HomingMissile::CallAgain() {
  app().log().write("Invoke Called");
  // Drops calls queued by later contacts: after contacts at 0 s and 4 s the latch opens at 10 s,
  // and the call due at 14 s must not cut short a latch begun in between.
  cancelInvoke("CallAgain");
  misile = false;
}

void HomingMissile::comboKill(run::RuvoGameController& gc, challenges::PowerUp& /*meter*/) {
  gc.call();
  gc.cancelinvoke();
}

void HomingMissile::afterKill() { invoke("Die", app().random().range(0.0f, kMaxDieDelay)); }

void HomingMissile::destroy() {
  if (removed_) return;
  removed_ = true;
  // From here on onTriggerEnter ignores further contacts.
  dying_ = true;
  if (!deathEffect) warnOnce("deathEffect is not set; the missile vanishes without an effect");
  spawnHere(deathEffect);
  object().destroy();
}

// Every removed missile adds one repetition of the score clock, combo or not.
void HomingMissile::onDestroy() {
  if (run::RuvoGameController* gc = controller()) gc->callinvoke();
  if (!releasesSpawner()) return;
  if (world::RuvoSpawnOnPoints* spawner = spwam.get())
    spawner->checkdestroy1 = true;
  else
    warnOnce("no RuvoSpawnOnPoints in the scene; its helicopter group is not reopened");
}

void RuvoCarmissile::reflect(Reflect<RuvoCarmissile>& r) { reflectMissile(r); }
void RuvoCarmissile1::reflect(Reflect<RuvoCarmissile1>& r) { reflectMissile(r); }

}  // namespace sk::vehicles
