// Small scene-wiring helpers for buttons: show or hide a set of objects, load a scene by name.
// The game leaves such wiring to the scenes (the start control, the pause screen's resume control
// that shows the HUD again, the menu's play control).
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sk::run {

class PanelSwitch : public platform::Component {
 public:
  std::vector<platform::ObjectRef> targets;
  void Show();
  void Hide();
  static void reflect(platform::Reflect<PanelSwitch>& r);
};

class SceneLink : public platform::Component {
 public:
  std::string levelName = "RuvoGame";
  void Load();
  static void reflect(platform::Reflect<SceneLink>& r);
};

}  // namespace sk::run
