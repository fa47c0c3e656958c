// RuvoShop: the in-game shop panel. (Minimal for now: the game controller only tests whether the
// shop's object is shown and hides it at set-up; the shop grows it.)
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace sk::garage {

class RuvoShop : public platform::Component {
 public:
  static void reflect(platform::Reflect<RuvoShop>&) {}
};

}  // namespace sk::garage
