/*
 * Publishes one CharacterManager through state shared by the App, and keeps the selected index in
 * the store, not in a member.
 */
#include "garage/character_manager.h"

#include <algorithm>

#include "platform/core/app.h"
#include "platform/store/store.h"
#include "run/keys.h"

namespace sk::garage {

namespace {
struct ManagerShared {
  platform::Ref<CharacterManager> instance;
};
}  // namespace

CharacterManager* CharacterManager::Instance(platform::App& app) {
  return app.shared<ManagerShared>().instance.get();
}

void CharacterManager::onCreate() {
  ManagerShared& shared = app().shared<ManagerShared>();
  if (shared.instance && shared.instance.get() != this) {
    object().destroy();
    // Leaving here keeps a duplicate from replacing the shared instance or being marked to outlive
    // its scene.
    return;
  }
  shared.instance = platform::Ref<CharacterManager>(this);
  object().dontDestroyOnLoad();
}

int CharacterManager::CurrentCharacterIndex() const {
  return run::keys::get(app().store(), run::keys::MOLTA_CURRENT_CHARACTER);
}

void CharacterManager::setCurrentCharacterIndex(int index) {
  run::keys::set(app().store(), run::keys::MOLTA_CURRENT_CHARACTER, index);
  app().store().commit();
}

int CharacterManager::clampedIndex() const {
  const int last = static_cast<int>(characters.size()) - 1;
  // With 5 templates a stored 7 gives 4 and a stored -1 gives 0.
  return last < 0 ? 0 : std::clamp(CurrentCharacterIndex(), 0, last);
}

}  // namespace sk::garage
