// Destroy: a border. Whatever leaves this object's trigger volume is removed, the player vehicle
// included; no tag or component is tested. (A removed object never leaves, so it is not removed twice.)
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace sk::world {

class Destroy : public platform::Component {
 public:
  void onTriggerExit(platform::Collider& other) override { other.object().destroy(); }
};

}  // namespace sk::world
