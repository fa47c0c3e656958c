/*
 * Commits the store before the app quits, and fills the version label when its object is created.
 */
#include "presentation/menu.h"

#include "platform/core/app.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"

namespace sk::presentation {

void QuitGame::Quit() {
  app().log().write("Quit");
  // Nothing of this session's progress is left unsaved.
  app().store().commit();
  app().quit();
}

void QuitGame::reflect(platform::Reflect<QuitGame>& r) { r.action("Quit", &QuitGame::Quit); }

void VersionLabel::onCreate() {
  // An object without a Text component is left as it is.
  if (auto* t = object().getComponent<platform::Text>()) t->text = std::string("Skerryrun ") + SK_VERSION;
}

}  // namespace sk::presentation
