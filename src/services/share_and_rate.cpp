#include "services/share_and_rate.h"

#include "platform/core/app.h"
#include "platform/sdk/sdk.h"

namespace sk::services {

namespace p = sk::platform;

StoreLinks::StoreLinks() : storeHost(SK_STORE_HOST), packageName(SK_APP_PACKAGE) {}

StoreLinks& storeLinks(p::App& app) { return app.shared<StoreLinks>(); }

void ShareAndRate::onCreate() { Applink_ = storeLinks(app()).appLink(); }

void ShareAndRate::Share() {
  app().share().shareText({.text = Applink_, .subject = subject_, .title = kShareTitle});
  // Our share bridges put the text on the clipboard, so the player is told it is there.
  app().toast().show(kLinkCopied);
}

// The bridge refuses anything but http and https and starts the opener without a shell or a wait.
void ShareAndRate::Rate() { app().share().openUrl(Applink_); }

void ShareAndRate::reflect(p::Reflect<ShareAndRate>& r) {
  r.action("Share", &ShareAndRate::Share).action("Rate", &ShareAndRate::Rate);
}

}  // namespace sk::services
