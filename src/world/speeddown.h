// speeddown: keeps its object on the position of the object tagged "Player" (rotation untouched); it
// stays where it is while there is none.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::world {

class speeddown : public platform::Component {
 public:
  platform::ObjectRef Player;  // overwritten every frame

  void onUpdate() override;

  static void reflect(platform::Reflect<speeddown>& r) { r.field("Player", &speeddown::Player); }
};

}  // namespace sk::world
