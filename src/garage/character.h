// Character: on every selectable vehicle template, switched off there. The carousel switches it on in
// its copies: it carries the vehicle's price and kind, turns the copy on the spot and unlocks it.
//
// Kinds: prime (unlocked by rewarded advertisements, counted down per vehicle) wins over free; a
// vehicle that is neither is coin-priced. Unlocks live in the store under the copy's name in upper
// case ("COUPE(CLONE)"), the advertisement counter under the name in its own case plus "Video".
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::services {
class AdsDirector;
}

namespace sk::garage {

class CharacterScroller;

class Character : public platform::Component {
 public:
  int characterSequenceNumber = 0;  // index in CharacterManager.characters; the carousel sets it
  std::string characterName;        // the object's name in upper case: the unlock key
  std::string displayName;          // what the carousel's name label shows
  int price = 0;
  bool isFree = false;
  bool isPrime = false;
  float smooth = 1;  // spin rate factor: 1 turns 120 degrees per second
  platform::Vec3 targetAngles{0, 0, 0};
  platform::Ref<services::AdsDirector> adsDirector;
  platform::Ref<CharacterScroller> scroll;

  // True for a free, non-prime vehicle; otherwise whether the stored unlock key holds 1.
  bool IsUnlocked() const;
  // Unlocks when it can: a free vehicle is; a stored unlock is; a prime vehicle whose counter is 0
  // unlocks (otherwise a "Prime" advertisement is asked for and false returned); a coin-priced one
  // is bought when the coins suffice. True when the vehicle is (now) unlocked.
  bool Unlock();
  bool coinPriced() const { return !isPrime && !isFree; }
  // Advertisements still needed (prime vehicles), never below 0.
  int adsNeeded() const;

  void onCreate() override;
  void onEnable() override;
  void onStart() override;
  void onUpdate() override;

  static void reflect(platform::Reflect<Character>& r);
};

// Hides what only a vehicle in a run shows (the ground indicator's glow, the world-space health
// bar), for the copies the garage displays.
void hideRunOnlyParts(platform::Object& copy);

// Stored-key helpers shared by the carousel and its tests.
std::string unlockKeyOf(const platform::Object& copy);
std::string videoKeyOf(const platform::Object& copy);

}  // namespace sk::garage
