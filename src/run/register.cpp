// The component classes of this room, registered with an app.
#include "platform/core/reflect.h"
#include "run/fill_out.h"
#include "run/highestscore.h"
#include "run/ruvo_game_controller.h"
#include "run/scene_wiring.h"
#include "run/screens.h"
#include "run/sounds.h"

namespace sk::run {

// Pairs each component type with a text equal to its class name. The two are independent: renaming
// a class leaves its registered name as it was until the text is changed too. The function keeps
// nothing itself and only adds to the registry passed in.
void registerClasses(platform::ClassRegistry& registry) {
  registry.add<RuvoGameController>("RuvoGameController");
  registry.add<FillOut>("FillOut");
  registry.add<Highestscore>("Highestscore");
  registry.add<PanelSwitch>("PanelSwitch");
  registry.add<SceneLink>("SceneLink");
  registry.add<PauseMenu>("PauseMenu");
  registry.add<RunHud>("RunHud");
  registry.add<ControlsHint>("ControlsHint");
  registry.add<BestScore>("BestScore");
  registry.add<MiniMapView>("MiniMapView");
  registry.add<EngineNote>("EngineNote");
  registry.add<SirenVoices>("SirenVoices");
  registry.add<GameSounds>("GameSounds");
}

}  // namespace sk::run
