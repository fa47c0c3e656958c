// movo: a straight flyer. It flies along its own forward at 30 units per second and is removed 5 s
// after its first frame. Each time the object tagged "Player" enters its trigger volume, it takes the
// tag "Untagged" and drops a copy of `Misill` at its own place.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

namespace sk::world {

class movo : public platform::Component {
 public:
  static constexpr float kSpeed = 30;
  static constexpr float kLifetime = 5;

  platform::TemplateRef Misill;

  void onStart() override;
  void onUpdate() override;
  void onTriggerEnter(platform::Collider& other) override;

  static void reflect(platform::Reflect<movo>& r) { r.field("Misill", &movo::Misill); }

 private:
  platform::Routine removeLater();
};

}  // namespace sk::world
