/*
 * Creates the tagged controller and disables it before a frame can run, adding the ground object
 * only when the run is to be on.
 */
#include "common/game_rig.h"

#include "run/ruvo_game_controller.h"

namespace sk::test {

run::RuvoGameController& addController(App& app, const ControllerDef& def) {
  Object& holder = app.createObject("GameController");
  holder.setTag("GameController");
  auto& gc = holder.addComponent<run::RuvoGameController>();
  gc.setEnabled(false);
  if (def.runOn) {
    gc.gameStarted = true;
    gc.groundObject = app.createObject("Ground").ref();
  }
  return gc;
}

}  // namespace sk::test
