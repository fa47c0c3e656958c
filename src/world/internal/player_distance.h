// The 100-unit rule that items, obstacles and DestroyWithPlayerDistone apply: measured from the game
// controller's live player vehicle; without one the last distance stands. Also the random turn that
// items and obstacles take before their first frame.
#pragma once

#include "platform/core/app.h"
#include "platform/core/object.h"
#include "run/ruvo_game_controller.h"
#include "vehicles/ruvo_car.h"

namespace sk::world::internal {

inline constexpr float kRemoveDistance = 100;

// The controller's live player vehicle (not the template it holds before the vehicle is placed).
inline platform::Object* playerVehicle(const run::RuvoGameController* gc) {
  if (!gc) return nullptr;
  vehicles::RuvoCar* car = gc->playerObject.get();
  if (!car || car->object().isTemplate()) return nullptr;
  return &car->object();
}

// Updates `dist` from the player vehicle and removes `self` once it is kRemoveDistance or more away.
inline void removeWhenFar(const run::RuvoGameController* gc, platform::Object& self, float& dist) {
  if (const platform::Object* player = playerVehicle(gc))
    dist = glm::distance(player->position(), self.position());
  if (dist >= kRemoveDistance) self.destroy();
}

// Adds a uniform turn of −range … +range degrees to the object's heading.
inline void turnRandomly(platform::App& app, platform::Object& self, float range) {
  self.rotate({0, app.random().range(-range, range), 0}, platform::Space::World);
}

}  // namespace sk::world::internal
