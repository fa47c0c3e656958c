/*
 * Runs an item from its first frame to its pickup. Each frame renews the link to the tagged coin
 * object and applies the distance rule. A trigger entry by the player vehicle runs reward, sound,
 * coin animation and effect in one call, then asks for removal. The controller reference and the
 * list of logged faults are shared by the items of an app, so one item's lookup or log line serves
 * the others.
 */
#include "world/ruvo_item.h"

#include <algorithm>

#include "platform/core/app.h"
#include "platform/physics/physics.h"
#include "platform/presentation/presentation.h"
#include "run/ruvo_game_controller.h"
#include "world/internal/player_distance.h"

namespace sk::world {

using namespace sk::platform;

run::RuvoGameController* RuvoItem::controller() const {
  return app().shared<RuvoItemShared>().gameController.get();
}

void RuvoItem::onStart() {
  internal::turnRandomly(app(), object(), randomRotation);
  auto& shared = app().shared<RuvoItemShared>();
  // An item searches only while the shared reference is empty; once one has found the controller,
  // later items reuse it.
  if (!shared.gameController)
    shared.gameController = Ref<run::RuvoGameController>(app().findComponent<run::RuvoGameController>());
}

void RuvoItem::onUpdate() {
  Object* coin = app().findWithTag("CollectCoin");
  // With no tagged object the reference is cleared, so a value set in the scene is not kept.
  Coin = coin ? coin->ref() : ObjectRef();
  internal::removeWhenFar(controller(), object(), dist);
}

void RuvoItem::onTriggerEnter(Collider& other) {
  run::RuvoGameController* gc = controller();
  const Object* player = internal::playerVehicle(gc);
  if (!player || &other.object() != player || collected_) return;
  // Set before any effect: the object stays for another 0.2 s, and a second entry in that time
  // must not pay again.
  collected_ = true;
  if (!touchFunction.empty()) {
    // Raised even when no target is found below; an item with an empty touchFunction leaves it
    // alone.
    gc->moneyactive = true;
    if (Object* target = app().findWithTag(functionTarget))
      target->sendMessage(touchFunction, Value(functionParameter));
    else
      warnOnce("no object tagged \"" + functionTarget + "\" receives " + touchFunction);
  }
  if (AudioSource* sound = object().getComponent<AudioSource>())
    sound->play();
  else
    warnOnce("no AudioSource; the pickup is silent");
  playCoinAnimation();
  if (const Object* effect = pickupEffect.get()) {
    // Just above the ground plane (height 0; the ground object's own centre lies below it), whatever
    // the item's own height.
    const Vec3 p = object().position();
    app().instantiate(*effect, {.position = Vec3(p.x, kEffectHeight, p.z), .rotation = object().rotation()});
  }
  object().destroy(kRemoveDelay);
}

// The default animation: the Animation's clip, else the Animator's default state. A pickup can come
// before the item's first frame has looked the object up; it is looked up then.
void RuvoItem::playCoinAnimation() {
  if (!Coin)
    if (Object* found = app().findWithTag("CollectCoin")) Coin = found->ref();
  Object* coin = Coin.get();
  if (!coin) {
    warnOnce("no object tagged \"CollectCoin\"; no coin animation");
    return;
  }
  if (Animation* anim = coin->getComponent<Animation>())
    anim->play();
  else if (Animator* animator = coin->getComponent<Animator>())
    animator->play(animator->defaultState);
  else
    warnOnce("the object tagged \"CollectCoin\" has no animation");
}

void RuvoItem::CoinDestroy() { object().destroy(); }

void RuvoItem::warnOnce(const std::string& what) {
  auto& warned = app().shared<RuvoItemShared>().warned;
  // The text is compared without the object's path, so twenty coins lacking an AudioSource log one
  // line, naming the first one picked up.
  if (std::find(warned.begin(), warned.end(), what) != warned.end()) return;
  warned.push_back(what);
  app().log().write("RuvoItem on \"" + object().path() + "\": " + what);
}

void RuvoItem::reflect(Reflect<RuvoItem>& r) {
  r.field("Coin", &RuvoItem::Coin)
      .field("touchFunction", &RuvoItem::touchFunction)
      .field("functionParameter", &RuvoItem::functionParameter)
      .field("functionTarget", &RuvoItem::functionTarget)
      .field("pickupEffect", &RuvoItem::pickupEffect)
      .field("randomRotation", &RuvoItem::randomRotation)
      .field("dist", &RuvoItem::dist);
  r.action("CoinDestroy", &RuvoItem::CoinDestroy);
}

}  // namespace sk::world
