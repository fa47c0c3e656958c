// CharacterManager: the list of selectable vehicle templates and the selected index, which lives in
// the settings store. The first manager of an app run survives scene loads; a later one (every menu
// and game scene carries one, so that each also runs on its own) removes itself at once.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::garage {

class CharacterManager : public platform::Component {
 public:
  std::vector<platform::ObjectRef> characters;  // vehicle templates in carousel order, each with a RuvoCar

  // The live manager of this app run; nullptr before the first one is created.
  static CharacterManager* Instance(platform::App& app);

  // The stored selected index ("MOLTA_CURRENT_CHARACTER"); writing commits the store at once.
  int CurrentCharacterIndex() const;
  void setCurrentCharacterIndex(int index);
  // The stored index clamped into the list (0 for an empty list).
  int clampedIndex() const;

  void onCreate() override;

  static void reflect(platform::Reflect<CharacterManager>& r) {
    r.field("characters", &CharacterManager::characters);
  }
};

}  // namespace sk::garage
