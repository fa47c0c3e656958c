// RuvoObstacle: a static obstacle on the ground. A player vehicle or pursuit car staying in its trigger
// volume loses `damage` health at every physics step of the contact (and shows its hit effect while
// it has health to spare); the obstacle shows its own hit effect at each step and, with
// `removeOnHit`, goes after its first. Obstacles 100 units or more from the player vehicle remove
// themselves. Helicopters, missiles and items are not affected. The motion model's feelers know
// obstacles by this class.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::run {
class RuvoGameController;
}

namespace sk::world {

class RuvoObstacle : public platform::Component {
 public:
  float damage = 1;
  platform::TemplateRef hitEffect;
  bool removeOnHit = false;
  float randomRotation = 360;
  platform::Ref<run::RuvoGameController> gameController;
  float dist = 0;

  void onStart() override;
  void onUpdate() override;
  void onTriggerStay(platform::Collider& other) override;

  void ResetColor();

  static void reflect(platform::Reflect<RuvoObstacle>& r);

 private:
  // One contact step on a vehicle of class V (RuvoCar or RuvoCarEnemy).
  template <class V>
  void strike(V& vehicle);

  bool spent_ = false;  // removeOnHit has taken its one step
};

}  // namespace sk::world
