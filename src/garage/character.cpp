#include "garage/character.h"

#include <algorithm>

#include "garage/character_scroller.h"
#include "platform/core/app.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "run/keys.h"
#include "services/ads_director.h"

namespace sk::garage {

using namespace platform;

std::string unlockKeyOf(const Object& copy) { return run::keys::carouselUnlocked(copy.name()); }
std::string videoKeyOf(const Object& copy) { return run::keys::carouselVideo(copy.name()); }

void Character::onCreate() { characterName = upperAscii(object().name()); }

void hideRunOnlyParts(Object& copy) {
  if (Object* fifth = copy.child(4))
    if (Object* part = fifth->child(1)) part->setActive(false);
  if (Object* bar = copy.findChild("HealthBar")) bar->setActive(false);
}

// The carousel's copies are pictures: no ground indicator glow, no health bar over the car.
void Character::onEnable() { hideRunOnlyParts(object()); }

void Character::onStart() {
  scroll = Ref<CharacterScroller>(app().findComponent<CharacterScroller>());
  adsDirector = Ref<services::AdsDirector>(services::AdsDirector::find(app()));
  // The carousel's trigger at the centre sees the copy by this volume.
  if (BoxCollider* box = object().getComponent<BoxCollider>()) box->setEnabled(true);
}

void Character::onUpdate() {
  const float dt = app().unscaledDeltaTime();
  targetAngles = object().eulerAngles() + Vec3(0, 60, 0);
  // Turning toward a target 60 degrees ahead by a fraction of the way is turning by that fraction.
  const float t = std::min(2 * smooth * dt, 1.0f);
  object().rotate({0, 60 * t, 0}, Space::World);
}

bool Character::IsUnlocked() const {
  if (isFree && !isPrime) return true;
  return app().store().getInt(characterName, 0) == 1;
}

int Character::adsNeeded() const { return std::max(0, app().store().getInt(videoKeyOf(object()), 0)); }

bool Character::Unlock() {
  Store& store = app().store();
  if (IsUnlocked()) return true;
  if (isPrime) {
    if (adsNeeded() == 0) {
      app().log().write("Boat Unlock");
      store.setInt(characterName, 1);
      store.commit();
      return true;
    }
    if (services::AdsDirector* ads = adsDirector.get()) ads->ShowRewardedAd("Prime");
    app().log().write("Car Name " + characterName);
    app().log().write("Show Ads");
    return false;
  }
  // Coins are read now, so coins earned while the screen is open count; a negative price is free.
  const int cost = std::max(price, 0);
  const int money = run::keys::get(store, run::keys::Money);
  if (money < cost) return false;
  // Deduction first, then the unlock, in one commit: the purchase is stored whole or not at all.
  run::keys::set(store, run::keys::Money, money - cost);
  store.setInt(characterName, 1);
  store.commit();
  return true;
}

void Character::reflect(Reflect<Character>& r) {
  r.field("characterSequenceNumber", &Character::characterSequenceNumber)
      .field("characterName", &Character::characterName)
      .field("displayName", &Character::displayName)
      .field("price", &Character::price)
      .field("isFree", &Character::isFree)
      .field("isPrime", &Character::isPrime)
      .field("smooth", &Character::smooth)
      .field("targetAngles", &Character::targetAngles)
      .field("adsDirector", &Character::adsDirector)
      .field("scroll", &Character::scroll);
  r.action("Unlock", &Character::Unlock);
}

}  // namespace sk::garage
