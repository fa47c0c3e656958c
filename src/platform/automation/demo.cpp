/*
 * Two components with their own per-object settings: one moves its object along z by speed times
 * frame time and, when given a lifetime, destroys it after that long; the other places copies of a
 * template at random offsets and turns. Both start from onStart.
 */
#include "platform/automation/demo.h"

#include "platform/core/app.h"

namespace sk::platform {

void DemoMover::onStart() {
  if (lifetime > 0) object().destroy(lifetime);
}

void DemoMover::onUpdate() {
  const float step = speed * app().deltaTime();
  object().translate({0, 0, step});
  travelled += step;
}

void DemoMover::reflect(Reflect<DemoMover>& r) {
  r.field("speed", &DemoMover::speed).field("lifetime", &DemoMover::lifetime).field("travelled", &DemoMover::travelled);
}

// The first copy comes after one full interval, not at start.
void DemoEmitter::onStart() { invokeRepeating("Emit", interval, interval); }

void DemoEmitter::Emit() {
  // With no template set, nothing is drawn from the app's random source and emitted stays as it
  // is.
  if (!spark) return;
  Random& rnd = app().random();
  const Vec3 at = object().position() + Vec3(rnd.range(-spread, spread), 0, rnd.range(-spread, spread));
  app().instantiate(*spark, {.position = at, .rotation = quatFromEuler({0, rnd.range(0.0f, 360.0f), 0})});
  ++emitted;
}

void DemoEmitter::Burst(int n) {
  for (int i = 0; i < n; ++i) Emit();
}

void DemoEmitter::reflect(Reflect<DemoEmitter>& r) {
  r.field("spark", &DemoEmitter::spark)
      .field("interval", &DemoEmitter::interval)
      .field("spread", &DemoEmitter::spread)
      .field("emitted", &DemoEmitter::emitted);
  r.action("Emit", &DemoEmitter::Emit).action("Burst", &DemoEmitter::Burst);
}

void registerDemoClasses(ClassRegistry& registry) {
  registry.add<DemoMover>("DemoMover");
  registry.add<DemoEmitter>("DemoEmitter");
}

}  // namespace sk::platform
