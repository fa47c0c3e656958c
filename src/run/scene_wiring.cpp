/*
 * Button actions that show or hide a list of scene objects or load a scene by name; empty object
 * references are skipped.
 */
#include "run/scene_wiring.h"

#include "platform/core/app.h"

namespace sk::run {

void PanelSwitch::Show() {
  for (const platform::ObjectRef& t : targets)
    if (platform::Object* o = t.get()) o->setActive(true);
}

void PanelSwitch::Hide() {
  for (const platform::ObjectRef& t : targets)
    if (platform::Object* o = t.get()) o->setActive(false);
}

void PanelSwitch::reflect(platform::Reflect<PanelSwitch>& r) {
  r.field("targets", &PanelSwitch::targets);
  r.action("Show", &PanelSwitch::Show).action("Hide", &PanelSwitch::Hide);
}

void SceneLink::Load() {
  // Time scale is set on the app, so it goes back to 1 in case the button was pressed while time
  // stood still.
  app().setTimeScale(1);
  static_cast<void>(app().loadScene(levelName));  // an unknown name is logged by the app
}

void SceneLink::reflect(platform::Reflect<SceneLink>& r) {
  r.field("levelName", &SceneLink::levelName);
  r.action("Load", &SceneLink::Load);
}

}  // namespace sk::run
