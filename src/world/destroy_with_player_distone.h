// DestroyWithPlayerDistone: gives any object the 100-unit rule of items and obstacles. It removes its
// object once the player vehicle is 100 units or more away; without a player vehicle it waits.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace sk::run {
class RuvoGameController;
}

namespace sk::world {

class DestroyWithPlayerDistone : public platform::Component {
 public:
  platform::Ref<run::RuvoGameController> gameController;
  float dist = 0;

  void onStart() override;
  void onUpdate() override;

  static void reflect(platform::Reflect<DestroyWithPlayerDistone>& r);
};

}  // namespace sk::world
