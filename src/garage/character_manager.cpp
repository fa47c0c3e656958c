#include "garage/character_manager.h"

#include "platform/core/app.h"
#include "platform/store/store.h"
#include "run/keys.h"

namespace sk::garage {

int CharacterManager::CurrentCharacterIndex() const {
  return run::keys::get(app().store(), run::keys::MOLTA_CURRENT_CHARACTER);
}

void CharacterManager::setCurrentCharacterIndex(int index) {
  run::keys::set(app().store(), run::keys::MOLTA_CURRENT_CHARACTER, index);
  app().store().commit();
}

}  // namespace sk::garage
