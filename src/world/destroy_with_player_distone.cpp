/*
 * Removes its object by distance from the player: the controller is looked up once at start, and
 * each update leaves measuring and removal to removeWhenFar().
 */
#include "world/destroy_with_player_distone.h"

#include "platform/core/app.h"
#include "run/ruvo_game_controller.h"
#include "world/internal/player_distance.h"

namespace sk::world {

void DestroyWithPlayerDistone::onStart() {
  gameController = platform::Ref<run::RuvoGameController>(app().findComponent<run::RuvoGameController>());
}

// The limit is kRemoveDistance; dist only holds the last measurement.
void DestroyWithPlayerDistone::onUpdate() { internal::removeWhenFar(gameController.get(), object(), dist); }

void DestroyWithPlayerDistone::reflect(platform::Reflect<DestroyWithPlayerDistone>& r) {
  r.field("gameController", &DestroyWithPlayerDistone::gameController)
      .field("dist", &DestroyWithPlayerDistone::dist);
}

}  // namespace sk::world
