/*
 * Runs a car that is either the player's or computer-driven, told apart by whether the
 * controller's playerObject is this very car. onStart finds the controller and chase target and
 * readies the body; onUpdate then drives, steers the car if it is not the player's, follows the
 * ground and blinks. Pursuer contacts go through hit() to ChangeHealth, which updates the bar, the
 * player's icons and canvas, and picks the way of dying. The controller and chase target are
 * shared by the cars of one app, while dead_ makes each car die once.
 */
#include "vehicles/ruvo_car.h"

#include <array>
#include <cmath>
#include <string_view>

#include "garage/ruvo_shop.h"
#include "platform/automation/run_ledger.h"
#include "platform/core/app.h"
#include "platform/physics/physics.h"
#include "platform/presentation/presentation.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "presentation/accessibility.h"
#include "run/keys.h"
#include "run/ruvo_game_controller.h"
namespace sk::vehicles {

using namespace platform;

namespace {

// A contact with one of these tags hurts the car and, for the player's car, is noted in the run
// ledger.
constexpr std::array<std::string_view, 8> kPursuerTags = {"Enemy",  "Enemy1", "Enemy2", "Enemy3",
                                                          "Enemy4", "Enemy5", "Enemy6", "Enemy7"};
constexpr float kGameOverDelay = 1.2f;
constexpr float kDeathTimeScale = 0.5f;

bool isPursuerTag(std::string_view tag) {
  for (std::string_view t : kPursuerTags)
    if (t == tag) return true;
  return false;
}

// The main camera, kept per app so that many cars do not search the scene every frame.
void setFill(Object* o, float v) {
  if (!o) return;
  if (Image* img = o->getComponent<Image>()) img->setFillAmount(v);
}

void show(const ObjectRef& r, bool on) {
  if (Object* o = r.get()) o->setActive(on);
}

}  // namespace

run::RuvoGameController* RuvoCar::controller() const {
  return app().shared<RuvoCarShared>().gameController.get();
}

// True only with a controller present, so code that has found isPlayer() true may use gc without a
// null test.
bool RuvoCar::isPlayer() const {
  const run::RuvoGameController* gc = controller();
  return gc && gc->playerObject.get() == this;
}

bool RuvoCar::shopShown() const {
  const run::RuvoGameController* gc = controller();
  const garage::RuvoShop* shop = gc ? gc->shopMenu.get() : nullptr;
  return shop && shop->object().shown();
}

void RuvoCar::onStart() {
  thisTransform = object().ref();
  invoke("ColliderActive", 3);
  // Child positions matter here: the fifth child is the indicator, its first child the fill
  // emptied now and its second the mark that onUpdate shows.
  if (Object* indicator = object().child(4)) setFill(indicator->child(0), 0);
  RuvoCarShared& shared = app().shared<RuvoCarShared>();
  if (!shared.gameController)
    shared.gameController = Ref<run::RuvoGameController>(app().findComponent<run::RuvoGameController>());
  run::RuvoGameController* gc = controller();
  const bool shop = shopShown();
  if (!shop)
    for (const ObjectRef& e : Effect) show(e, true);
  // Left empty when the game has not started; onUpdate reads this target but does not search for
  // it.
  if (!shared.targetPlayer && gc && gc->gameStarted && gc->playerObject)
    shared.targetPlayer = gc->playerObject->object().ref();
  // While the shop is shown, onUpdate destroys the object found by the "Player" tag. Dropping the
  // tag keeps this car out of that search.
  if (shop) object().setTag("Untagged");
  probeForwardPoint(app(), object(), *this, gc ? gc->groundLayer : 0);
  // The player's car keeps its set speed; the others get a random extra and a random chase dead
  // zone.
  if (!isPlayer()) randomiseChase(app(), *this, true);
  clampFrontWheels(*this);
  if (Object* bar = object().findChild("HealthBar")) {
    healthBar = bar->ref();
    Object* fill = object().find("HealthBar/Empty/Full");
    healthBarFill = fill ? fill->ref() : ObjectRef();
  }
  // Must come before ChangeHealth, which caps health at healthMax. The change of 0 fills the bar
  // and, for the player, the canvas, without costing an icon.
  healthMax = health;
  ChangeHealth(0);
}

void RuvoCar::onUpdate() {
  run::RuvoGameController* gc = controller();
  // A car with no controller at all passes this test and keeps moving.
  if (gc && !gc->gameStarted) return;
  const float dt = app().deltaTime();
  if (shopShown()) {
    // The live player vehicle gives way to the shop's display copy.
    if (Object* player = app().findWithTag("Player")) player->destroy();
  } else {
    if (Object* indicator = object().child(4))
      if (Object* mark = indicator->child(1)) mark->setActive(true);
    drive(object(), speed, dt);
  }
  RuvoCarShared& shared = app().shared<RuvoCarShared>();
  if (health <= 0) {
    if (Object* bar = healthBar.get(); bar && bar->shown()) bar->setActive(false);
  } else {
    if (Object* bar = healthBar.get())
      if (Object* cam = mainCameraObject(app())) bar->lookAt(cam->position());
    // Refreshed only while health is above zero, so the target that DelayedDie sets is not
    // overwritten.
    if (Object* target = shared.targetPlayer.get()) targetPosition = target->position();
  }
  // The player's car gets no turn input here; its turns come through Rotate from elsewhere.
  if (!isPlayer()) {
    const std::optional<float> avoid = feelerInput(app(), object(), *this);
    Rotate(avoid ? *avoid : chaseInput(object(), *this));
  }
  const Object* ground = gc ? gc->groundObject.get() : nullptr;
  // The ray cast is needed only when the ground object is missing or hidden.
  if (!ground || !ground->shown()) DetectGround();
  blink();
}

void RuvoCar::blink() {
  if (!(hurtDelayCount > 0 && health > 0)) return;
  // Counted down before the mesh test, so the car becomes open to hits again even without a mesh.
  hurtDelayCount -= app().deltaTime();
  MeshRenderer* mesh = object().getComponentInChildren<MeshRenderer>();
  if (!mesh) return;
  // Ties go to the even step, so the car alternates every 0.1 s and normally ends white; with reduced
  // motion it does not flash at all.
  const long n = std::lrint(hurtDelayCount * 10);
  const bool steady = presentation::accessibility(app()).reducedMotion;
  const Colour c = (steady || n % 2 == 0) ? Colour(1, 1, 1, 1) : hurtFlashColor;
  for (Material& m : mesh->materials) m.colour = c;
}

void RuvoCar::Rotate(float r) {
  const int mode = run::keys::get(app().store(), run::keys::Joystick);
  // The mode decides what r means. In mode 1 it is a turn input for Steer; in mode 0 a non-zero r
  // is a heading in degrees and zero means no input, so the body relaxes. Other modes do nothing.
  if (mode == 1 || (mode == 0 && r == 0)) {
    Steer(r);
  } else if (mode == 0) {
    // Sets the yaw at once: r = 90 makes the car face world yaw 90, with no turn rate, drift or
    // lean.
    faceHeading(object(), r);
  }
}

void RuvoCar::Steer(float r) {
  const float dt = app().deltaTime();
  if (r == 0) {
    relax(object(), *this, dt);
    playState(object(), *this, "Move");
  } else {
    // Must be set before turn(), which applies the hurt shake.
    steadyWhenHurt = presentation::accessibility(app()).reducedMotion;
    turn(object(), *this, r, dt, app().time());
  }
}

void RuvoCar::DetectGround() {
  const run::RuvoGameController* gc = controller();
  vehicles::detectGround(app(), object(), *this, gc ? gc->groundLayer : 0);
}

void RuvoCar::onTriggerEnter(Collider& other) {
  const Object& o = other.object();
  // What ended a run, for the balancing figures: the template of the pursuer that hit last.
  if (isPlayer() && isPursuerTag(o.tag()) && hurtDelayCount <= 0 && !dead_) {
    const std::string& name = o.name();
    // Cuts the copy suffix, so "missile(Clone)" is recorded as "missile". This block has to run
    // before hit(), which opens the hurt window that its own test checks.
    const std::size_t clone = name.rfind("(Clone)");
    app().shared<platform::RunLedger>().hitBy(clone == std::string::npos ? name : name.substr(0, clone));
  }
  // Such a missile also matches the next test. With hurtDelay above zero this hit opens the hurt
  // window, so the same contact does not count twice.
  if (o.tag() == "Enemy3" && o.name() == "missile(Clone)" && hurtDelayCount <= 0) hit();
  if (isPursuerTag(o.tag()) && hurtDelayCount <= 0) hit();
}

void RuvoCar::hit() {
  // A car already dying takes no further hits, so its death (and the game-over message) comes once.
  if (dead_ || health <= 0) return;
  hurtDelayCount = hurtDelay;
  ChangeHealth(static_cast<float>(-damage));
  if (health - static_cast<float>(damage) > 0 && hitEffect)
    app().instantiate(*hitEffect, {.position = object().position(), .rotation = object().rotation()});
  // Gives null for an index past the end, so a car with fewer than three entries just shows fewer
  // damage stages.
  auto particle = [this](std::size_t i) { return i < Particle.size() ? Particle[i].get() : nullptr; };
  if (count == 1) {
    if (Object* p = particle(1)) p->setActive(false);
    if (Object* p = particle(2)) p->setActive(true);
  } else if (count == 0) {
    // count stays at 1 from here on, so later hits take the other branch and leave entry 2
    // showing.
    count = 1;
    if (Object* p = particle(1)) p->setActive(true);
  }
}

void RuvoCar::ChangeHealth(float changeValue) {
  if (dead_) return;
  run::RuvoGameController* gc = controller();
  const bool player = isPlayer();
  health = std::fmin(health + changeValue, healthMax);
  if (healthBar) setFill(healthBarFill.get(), health / healthMax);
  // Only a loss by the player's car shakes the camera, hides an icon and plays the heart; healing
  // and the set-up call skip this.
  if (changeValue < 0 && player) {
    // No camera shake for a player who asked for reduced motion.
    if (Camera* cam = presentation::accessibility(app()).reducedMotion ? nullptr : mainCamera(app()))
      if (Object* holder = cam->object().parent())
        if (Animation* shake = holder->getComponent<Animation>()) shake->play();
    // More hits than icons: the missing icon is skipped.
    if (gc->healthcount >= 0 && static_cast<std::size_t>(gc->healthcount) < gc->Health.size())
      show(gc->Health[static_cast<std::size_t>(gc->healthcount)], false);
    // The icon at the old index is hidden first: with healthcount 2, Health[2] goes and the count
    // becomes 1. It drops even when no icon matched.
    --gc->healthcount;
    if (Object* h = heart.get())
      if (ParticleEffect* fx = h->getComponent<ParticleEffect>()) fx->play();
  }
  if (health <= 0) {
    // Set before either way of dying, so further ChangeHealth calls return at the top.
    dead_ = true;
    // A computer-driven car dies late while a player car exists; the player's own car goes at
    // once. The lines below still use this car's members, so they rely on destroy() not freeing it
    // on the spot.
    if (gc && gc->playerObject && !player)
      DelayedDie();
    else
      Die();
    if (player) {
      // Sent to the controller's object, since this car has just been destroyed and could not
      // deliver it later.
      gc->object().sendMessage("GameOver", kGameOverDelay);
      app().setTimeScale(kDeathTimeScale);
    }
  }
  // Runs after the death branch as well, so the canvas shows the final health.
  if (player && gc->healthCanvas) {
    Object& canvas = *gc->healthCanvas;
    setFill(canvas.findChild("Full"), health / healthMax);
    if (Object* label = canvas.findChild("Text"))
      if (Text* t = label->getComponent<Text>()) t->text = formatFloat(health);
    if (Animation* a = canvas.getComponent<Animation>()) a->play();
  }
}

void RuvoCar::Die() {
  if (deathEffect)
    app().instantiate(*deathEffect, {.position = object().position(), .rotation = object().rotation()});
  object().destroy();
}

// Lets a beaten car swerve for a moment before it goes. onUpdate keeps driving and steering it
// until the delayed Die.
void RuvoCar::DelayedDie() {
  if (Object* c = chassis.get())
    for (const ObjectRef& w : wheels)
      if (Object* wheel = w.get()) wheel->setParent(c);
  targetPosition = object().forward() * -10.0f;
  // Far above the usual lean and drift, so each later turn throws the body about.
  leanAngle = static_cast<float>(app().random().range(100, 300));
  driftAngle = static_cast<float>(app().random().range(100, 150));
  rotateSpeed *= 2;
  // A random wait of up to 0.8 s, so cars beaten together do not all vanish in the same frame.
  invoke("Die", app().random().range(0.0f, 0.8f));
}

// Called through invoke three seconds after onStart.
void RuvoCar::ColliderActive() {
  if (BoxCollider* box = object().getComponent<BoxCollider>()) box->setEnabled(true);
}

void RuvoCar::reflect(Reflect<RuvoCar>& r) {
  r.field("thisTransform", &RuvoCar::thisTransform)
      .field("health", &RuvoCar::health)
      .field("healthMax", &RuvoCar::healthMax)
      .field("healthBar", &RuvoCar::healthBar)
      .field("healthBarFill", &RuvoCar::healthBarFill)
      .field("hurtDelay", &RuvoCar::hurtDelay)
      .field("hurtFlashColor", &RuvoCar::hurtFlashColor)
      .field("damage", &RuvoCar::damage)
      .field("hitEffect", &RuvoCar::hitEffect)
      .field("deathEffect", &RuvoCar::deathEffect)
      .field("heart", &RuvoCar::heart)
      .field("Particle", &RuvoCar::Particle)
      .field("count", &RuvoCar::count)
      .field("Effect", &RuvoCar::Effect);
  reflectMotion(r);
  // "Die" and "ColliderActive" are also the names passed to invoke(), so keep the strings in step
  // when renaming.
  r.action("Rotate", &RuvoCar::Rotate)
      .action("Steer", &RuvoCar::Steer)
      .action("DetectGround", &RuvoCar::DetectGround)
      .action("ChangeHealth", &RuvoCar::ChangeHealth)
      .action("Die", &RuvoCar::Die)
      .action("DelayedDie", &RuvoCar::DelayedDie)
      .action("ColliderActive", &RuvoCar::ColliderActive);
}

}  // namespace sk::vehicles
