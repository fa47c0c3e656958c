/*
 * Looks the tagged object up anew each frame, so a replaced player is followed.
 */
#include "world/speeddown.h"

#include "platform/core/app.h"

namespace sk::world {

void speeddown::onUpdate() {
  platform::Object* p = app().findWithTag("Player");
  Player = p ? p->ref() : platform::ObjectRef();
  if (p) object().setPosition(p->position());
}

}  // namespace sk::world
