// RuvoItem: a collectible, typically a coin on the ground. When the player vehicle drives through it,
// it sends `touchFunction` with `functionParameter` to the first object tagged `functionTarget` (by
// default one point of score to the game controller), flags one collected coin for the controller,
// plays its sound and the animation of the object tagged "CollectCoin", leaves a pickup effect and is
// removed 0.2 s later. Items 100 units or more from the player vehicle remove themselves.
//
// Pursuers and missiles passing through are ignored; an item is collected once.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::run {
class RuvoGameController;
}

namespace sk::world {

// Class-wide values of RuvoItem (one per app run).
struct RuvoItemShared {
  platform::Ref<run::RuvoGameController> gameController;
  std::vector<std::string> warned;  // scene faults already logged, once for all items
};

class RuvoItem : public platform::Component {
 public:
  static constexpr float kRemoveDelay = 0.2f;
  static constexpr float kEffectHeight = 1;  // above the ground plane

  platform::ObjectRef Coin;  // overwritten every frame with the object tagged "CollectCoin"
  std::string touchFunction = "ChangeScore";
  float functionParameter = 1;
  std::string functionTarget = "GameController";
  platform::TemplateRef pickupEffect;
  float randomRotation = 360;
  float dist = 0;

  void onStart() override;
  void onUpdate() override;
  void onTriggerEnter(platform::Collider& other) override;

  void CoinDestroy();
  bool collected() const { return collected_; }

  static void reflect(platform::Reflect<RuvoItem>& r);

 private:
  run::RuvoGameController* controller() const;
  void playCoinAnimation();
  void warnOnce(const std::string& what);

  bool collected_ = false;
};

}  // namespace sk::world
