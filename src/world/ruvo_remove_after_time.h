// RuvoRemoveAfterTime: ends its object's life `removeAfterTime` seconds of game time after its first
// frame (0: at the end of that frame). Meant for effects: a removal asked with a delay ends the
// object's contacts at once.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::world {

class RuvoRemoveAfterTime : public platform::Component {
 public:
  float removeAfterTime = 1;

  void onStart() override { object().destroy(removeAfterTime); }

  static void reflect(platform::Reflect<RuvoRemoveAfterTime>& r) {
    r.field("removeAfterTime", &RuvoRemoveAfterTime::removeAfterTime);
  }
};

}  // namespace sk::world
