/*
 * Turns each physics step of contact into damage for a player car or a pursuit car. onTriggerStay
 * looks for either vehicle class on the touching object and hands it to strike, which changes
 * health, shows effects and may remove the obstacle. Once strike has set spent_, further contacts
 * do nothing.
 */
#include "world/ruvo_obstacle.h"

#include "platform/core/app.h"
#include "platform/physics/physics.h"
#include "platform/presentation/presentation.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"
#include "vehicles/ruvo_car_enemy.h"
#include "world/internal/player_distance.h"

namespace sk::world {

using namespace sk::platform;

void RuvoObstacle::onStart() {
  // Each obstacle looks the controller up for itself, replacing a value set in the scene.
  gameController = Ref<run::RuvoGameController>(app().findComponent<run::RuvoGameController>());
  internal::turnRandomly(app(), object(), randomRotation);
}

void RuvoObstacle::onUpdate() { internal::removeWhenFar(gameController.get(), object(), dist); }

void RuvoObstacle::onTriggerStay(Collider& other) {
  if (spent_) return;
  Object& o = other.object();
  if (auto* car = o.getComponent<vehicles::RuvoCar>()) strike(*car);
  // The strike above may have used the obstacle up; an object carrying both classes must not be
  // hit again then.
  if (spent_) return;
  if (auto* cop = o.getComponent<vehicles::RuvoCarEnemy>()) strike(*cop);
}

template <class V>
void RuvoObstacle::strike(V& vehicle) {
  // The vehicle decides what a health change means; a dead one still gets the call.
  vehicle.ChangeHealth(-damage);
  const CopyDef here{.position = object().position(), .rotation = object().rotation()};
  // Health is read after the call above and must exceed damage: with damage 1, a reading of 2
  // shows the vehicle's effect and 1 does not.
  if (vehicle.health - damage > 0)
    if (const Object* effect = vehicle.hitEffect.get()) app().instantiate(*effect, here);
  if (const Object* effect = hitEffect.get()) app().instantiate(*effect, here);
  if (removeOnHit) {
    spent_ = true;
    object().destroy();
  }
}

void RuvoObstacle::ResetColor() {
  // Only the first renderer found is reset; without one nothing happens.
  if (MeshRenderer* mesh = object().getComponentInChildren<MeshRenderer>(true))
    for (Material& m : mesh->materials) m.emission = Colour(0, 0, 0, 1);
}

void RuvoObstacle::reflect(Reflect<RuvoObstacle>& r) {
  r.field("damage", &RuvoObstacle::damage)
      .field("hitEffect", &RuvoObstacle::hitEffect)
      .field("removeOnHit", &RuvoObstacle::removeOnHit)
      .field("randomRotation", &RuvoObstacle::randomRotation)
      .field("gameController", &RuvoObstacle::gameController)
      .field("dist", &RuvoObstacle::dist);
  r.action("ResetColor", &RuvoObstacle::ResetColor);
}

}  // namespace sk::world
