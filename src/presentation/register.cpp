// The component classes of this room, registered with an app.
#include "platform/core/reflect.h"
#include "presentation/accessibility.h"
#include "presentation/audio_control.h"
#include "presentation/menu.h"
#include "presentation/scene_flow.h"
#include "presentation/settings.h"

namespace sk::presentation {

// Ties each component class to a name in the registry it is given, spelling the name exactly like
// the class. A new component of this room needs its own line here as well as the include of its
// header. The function keeps no state, so it can fill the registry of any app passed to it.
void registerClasses(platform::ClassRegistry& registry) {
  registry.add<RuvoAudioControl>("RuvoAudioControl");
  registry.add<RuvoGlobalMusic>("RuvoGlobalMusic");
  registry.add<RuvoPlaySound>("RuvoPlaySound");
  registry.add<Splash>("Splash");
  registry.add<RuvoLoadLevel>("RuvoLoadLevel");
  registry.add<RuvoAnimateColors>("RuvoAnimateColors");
  registry.add<RuvoSelectButton>("RuvoSelectButton");
  registry.add<All_Button_Click>("All_Button_Click");
  registry.add<RuvoSettings>("RuvoSettings");
  registry.add<SettingsOpener>("SettingsOpener");
  registry.add<QuitGame>("QuitGame");
  registry.add<VersionLabel>("VersionLabel");
  registry.add<PaletteColour>("PaletteColour");
  registry.add<RuvoAccessibility>("RuvoAccessibility");
}

}  // namespace sk::presentation
