/*
 * Hands shares and links to the browser: each method passes C strings to a small JavaScript
 * function, which starts the browser's work and returns without its outcome. Addresses are checked
 * in C++ before JavaScript sees them.
 */
#include "web/frontend/web_share.h"

#include <emscripten/emscripten.h>

namespace sk::web {

namespace {

EM_JS(void, sk_share_text, (const char* text, const char* title), {
  var t = UTF8ToString(text), n = UTF8ToString(title);
  if (navigator.share) {
    // Closing the share sheet rejects the promise; without the catch that would surface as an
    // unhandled rejection.
    navigator.share({text : t, title : n}).catch(function() {});
  } else if (navigator.clipboard) {
    navigator.clipboard.writeText(t).catch(function() {});
  }
});

EM_JS(void, sk_open_url, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });

}  // namespace

void WebShare::shareText(const platform::ShareDef& share) {
  sk_share_text(share.text.c_str(), share.title.c_str());
}

bool WebShare::openUrl(const std::string& url) {
  if (!platform::isOpenableUrl(url)) {
    log_.write("open url: refused (only http and https addresses): " + url);
    return false;
  }
  // Handed on: with "noopener" the browser does not say whether the tab opened.
  sk_open_url(url.c_str());
  return true;
}

}  // namespace sk::web
