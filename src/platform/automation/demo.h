// A tiny demo that exercises the engine headless: an emitter that makes copies of a template at
// random places, and movers that drive forward and remove themselves after a while.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::platform {

class DemoMover : public Component {
 public:
  float speed = 1;
  float lifetime = 0;  // 0: forever
  float travelled = 0;
  void onStart() override;
  void onUpdate() override;
  static void reflect(Reflect<DemoMover>& r);
};

class DemoEmitter : public Component {
 public:
  TemplateRef spark;
  float interval = 1;
  float spread = 1;
  int emitted = 0;
  void onStart() override;
  void Emit();
  void Burst(int n);
  static void reflect(Reflect<DemoEmitter>& r);
};

void registerDemoClasses(ClassRegistry& registry);

}  // namespace sk::platform
