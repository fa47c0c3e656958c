// CharacterManager: the list of selectable vehicle templates and the selected index, which lives in
// the settings store. (Minimal for now: the list and the index; the carousel grows it.)
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::garage {

class CharacterManager : public platform::Component {
 public:
  std::vector<platform::ObjectRef> characters;  // vehicle templates, each carrying a RuvoCar

  // The stored selected index ("MOLTA_CURRENT_CHARACTER"); writing commits the store at once.
  int CurrentCharacterIndex() const;
  void setCurrentCharacterIndex(int index);

  static void reflect(platform::Reflect<CharacterManager>& r) {
    r.field("characters", &CharacterManager::characters);
  }
};

}  // namespace sk::garage
