#include "world/movo.h"

#include "platform/core/app.h"
#include "platform/physics/physics.h"

namespace sk::world {

using namespace sk::platform;

// A removal asked with a delay would end the flyer's contacts at once; it must still be touchable.
void movo::onStart() { startRoutine(removeLater()); }

Routine movo::removeLater() {
  co_await WaitSeconds{kLifetime};
  object().destroy();
}

void movo::onUpdate() {
  // Frozen (time scale 0): no step at all, since even a zero step moves a child by rounding through
  // its parent's transform, and that adds up over a long pause.
  if (app().deltaTime() <= 0) return;
  object().translate({0, 0, kSpeed * app().deltaTime()}, Space::Self);
}

void movo::onTriggerEnter(Collider& other) {
  if (!other.object().compareTag("Player")) return;
  object().setTag("Untagged");
  if (const Object* m = Misill.get())
    app().instantiate(*m, {.position = object().position(), .rotation = object().rotation()});
}

}  // namespace sk::world
