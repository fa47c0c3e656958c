// The component classes of this room, registered with an app.
#include "garage/character.h"
#include "garage/character_manager.h"
#include "garage/character_scroller.h"
#include "garage/ruvo_shop.h"
#include "garage/screen_fit.h"
#include "platform/core/reflect.h"

namespace sk::garage {

// Each string is the name its class is registered under, and here it matches the class name
// exactly. CheckMoney and Checkshop are companions of RuvoShop, so both come from ruvo_shop.h.
void registerClasses(platform::ClassRegistry& registry) {
  registry.add<CharacterManager>("CharacterManager");
  registry.add<Character>("Character");
  registry.add<CharacterScroller>("CharacterScroller");
  registry.add<RuvoShop>("RuvoShop");
  registry.add<CheckMoney>("CheckMoney");
  registry.add<Checkshop>("Checkshop");
  registry.add<ScreenFit>("ScreenFit");
}

}  // namespace sk::garage
