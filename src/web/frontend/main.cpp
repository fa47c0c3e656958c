// skerryrun.js: the game in a web page. The page (shell.html) loads this module; main() brings the
// settings store's folder back from the browser's storage, then the page offers its Play button,
// whose click starts the game: sound may only start with a gesture. From then on the browser calls
// one frame per screen refresh. The engine, the game and the drawing are the desktop's; only the
// page, the store's file, web requests and sharing are the browser's own.
#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "desktop/audio/audio_out.h"
#include "desktop/frontend/audio_sync.h"
#include "desktop/frontend/bridge.h"
#include "desktop/frontend/feed.h"
#include "desktop/frontend/prompts.h"
#include "desktop/render/renderer.h"
#include "game.h"
#include "platform/automation/dump.h"
#include "platform/core/app.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "platform/web/web.h"
#include "web/frontend/web_share.h"
#include "web/page/page.h"

using namespace sk;
using namespace sk::desktop;

namespace {

// The store's folder in the page's file system, kept in IndexedDB between visits.
constexpr const char* kStoreFolder = "/store";

// Mounts the store's folder and copies it in from IndexedDB, then tells the page it may start
// (Module.skReady). Without the browser's storage (a private window may refuse it) the game still
// runs; its progress then lasts for this visit.
EM_JS(void, sk_web_mount, (const char* folder), {
  var dir = UTF8ToString(folder);
  var ready = function() {
    if (Module.skReady) Module.skReady();
  };
  try {
    FS.mkdir(dir);
    FS.mount(IDBFS, {}, dir);
  } catch (e) {
    console.warn("skerryrun: settings are not kept in this browser: " + e);
    return ready();
  }
  FS.syncfs(true, function(err) {
    if (err) console.warn("skerryrun: settings are not kept in this browser: " + err);
    ready();
  });
});

// Holds or lets go of every sound context, while the page is hidden.
EM_JS(void, sk_web_suspend_audio, (int suspend), {
  if (typeof AL == "undefined" || !AL.contexts) return;
  for (var id in AL.contexts) {
    var c = AL.contexts[id];
    if (c && c.audioCtx) suspend ? c.audioCtx.suspend() : c.audioCtx.resume();
  }
});

// Tells the page about the first frame drawn (for its load timing).
EM_JS(void, sk_web_first_frame, (), {
  if (Module.skFirstFrame) Module.skFirstFrame();
});

struct Game {
  explicit Game(const platform::AppConfig& config) : app(config, registerGameClasses) {}
  platform::App app;
  std::unique_ptr<web::Page> page;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<AudioOut> audio;
  std::unique_ptr<AudioSync> audioSync;
  platform::DesktopAds* ads = nullptr;
  std::unique_ptr<Consent> consent;
  double last = 0;
  long frames = 0;
  double busySeconds = 0;  // input, the engine's frame and drawing: what the page spends of a frame
  std::vector<std::shared_ptr<platform::WebRequest>> consoleRequests;  // skerryrun_fetch's
};

Game* theGame = nullptr;  // the browser's frame callback and the page's hooks reach the one game here

void frame(void* data) {
  Game& g = *static_cast<Game*>(data);
  const double begun = g.page->time();
  const RawInput raw = g.page->poll();
  const MappedInput in = mapInput(raw, storedInputMap(g.app.store()));
  const glm::ivec2 fb = g.page->framebufferSize();
  const bool adUp = g.ads->showing();
  handleAdInput(*g.ads, in, fb);
  const bool asking = g.consent->asking();
  g.consent->handle(in, fb);
  g.app.input().setMobile(g.page->touchDevice());
  feedKeys(g.app, raw);
  feedInput(g.app, in, adUp || asking);

  const double now = g.page->time();
  g.app.frame(now - g.last);
  g.last = now;
  g.audioSync->update(g.app);

  Overlay overlay;
  overlay.consentPrompt = g.consent->asking();
  overlay.adShowing = g.ads->showing();
  overlay.adRemaining = g.ads->remaining();
  overlay.adRewarded = g.ads->showingFormat() == platform::AdFormat::Rewarded;
  for (const DrawList& list : buildDrawLists(g.app, fb, overlay)) g.renderer->render(list, fb);
  g.busySeconds += g.page->time() - begun;
  if (++g.frames == 1) sk_web_first_frame();
  if (g.app.quitRequested()) {
    g.app.store().sync();
    emscripten_cancel_main_loop();
  }
}

void onHidden(bool hidden) {
  if (!theGame) return;
  // Nothing runs while hidden and a closed tab gives no later chance: save now.
  if (hidden) theGame->app.store().sync();
  sk_web_suspend_audio(hidden ? 1 : 0);
}

}  // namespace

extern "C" {

// The Play button: 0 once the game runs, else 1 with the reason on the console.
EMSCRIPTEN_KEEPALIVE int skerryrun_play() {
  if (theGame) return 0;
  platform::AppConfig config;
  config.storePath = std::string(kStoreFolder) + "/settings.db";
  config.seed = static_cast<std::uint64_t>(emscripten_get_now() * 1000.0);
  config.logEcho = stderr;
  auto game = std::make_unique<Game>(config);
  platform::App& app = game->app;
  const LogFn log = [&app](std::string_view line) { app.log().write(std::string(line)); };
  game->page = web::Page::open({.log = log, .visibility = onHidden});
  if (!game->page) return 1;
  game->renderer = Renderer::create({.dialect = ShaderDialect::Es300, .log = log});
  if (!game->renderer) {
    std::fprintf(stderr, "skerryrun: cannot build the renderer's shaders\n");
    return 1;
  }
  // Opened inside the click, so the browser lets the sound start.
  game->audio = AudioOut::open({.log = log});
  game->audioSync = std::make_unique<AudioSync>(*game->audio);
  auto ads = std::make_unique<platform::DesktopAds>(platform::DesktopAdsDef{});
  game->ads = ads.get();
  app.setAds(std::move(ads));
  app.setAnalytics(std::make_unique<platform::DesktopAnalytics>(platform::DesktopAnalyticsDef{kStoreFolder}, app.log()));
  app.setShare(std::make_unique<web::WebShare>(app.log()));
  game->consent = std::make_unique<Consent>(app, false);
  const std::string start = app.startScene();
  if (start.empty() || !app.loadScene(start)) {
    std::fprintf(stderr, "skerryrun: unknown scene \"%s\"\n", start.c_str());
    return 1;
  }
  game->last = game->page->time();
  theGame = game.release();
  emscripten_set_main_loop_arg(frame, theGame, 0, false);
  return 0;
}

// For the page's tests and its console: the game's dump (docs/automation.md), a stored value as
// text (empty when missing), the frames run, the mean time the page spends on one, whether the
// analytics question is up.
EMSCRIPTEN_KEEPALIVE const char* skerryrun_dump() {
  static std::string text;
  text = theGame ? platform::dumpApp(theGame->app).dump() : "{}";
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE double skerryrun_frames() { return theGame ? static_cast<double>(theGame->frames) : 0; }

EMSCRIPTEN_KEEPALIVE double skerryrun_frame_ms() {
  return theGame && theGame->frames > 0 ? 1000.0 * theGame->busySeconds / static_cast<double>(theGame->frames) : 0;
}

EMSCRIPTEN_KEEPALIVE int skerryrun_asking() { return theGame && theGame->consent->asking() ? 1 : 0; }

// Where a control is on the canvas, for tests that tap it: [x, y, width, height] in pixels from the
// bottom-left, then the canvas size; empty when there is no such control. `path` is an object path
// with a Rect, or "consent:yes" / "consent:no" for the analytics question's answers.
EMSCRIPTEN_KEEPALIVE const char* skerryrun_rect(const char* path) {
  static std::string text;
  text.clear();
  if (!theGame) return text.c_str();
  const glm::ivec2 fb = theGame->page->framebufferSize();
  PixelRect r;
  const std::string name = path;
  if (name == "consent:yes" || name == "consent:no") {
    r = name == "consent:yes" ? consentYesButton(fb) : consentNoButton(fb);
  } else {
    const platform::Object* o = theGame->app.findObject(name);
    const auto* rect = o ? o->getComponent<platform::Rect>() : nullptr;
    if (!rect) return text.c_str();
    const platform::UiRect u = rect->screenRect();
    r = {{u.x, u.y}, {u.w, u.h}};
  }
  text = nlohmann::json{r.min.x, r.min.y, r.size.x, r.size.y, fb.x, fb.y}.dump();
  return text.c_str();
}

// A GET through the engine's web client, as the game's own requests go: its number, then its outcome
// from skerryrun_fetched (empty while it runs). A time-out or size of 0 takes the client's default.
EMSCRIPTEN_KEEPALIVE int skerryrun_fetch(const char* url, int timeoutMs, int maxBytes) {
  if (!theGame) return -1;
  platform::WebOptions opts;
  if (timeoutMs > 0) opts.totalTimeout = std::chrono::milliseconds(timeoutMs);
  if (maxBytes > 0) opts.maxBytes = static_cast<std::size_t>(maxBytes);
  theGame->consoleRequests.push_back(theGame->app.web().get(url, opts));
  return static_cast<int>(theGame->consoleRequests.size()) - 1;
}

EMSCRIPTEN_KEEPALIVE const char* skerryrun_fetched(int id) {
  static std::string text;
  text.clear();
  if (!theGame || id < 0 || static_cast<std::size_t>(id) >= theGame->consoleRequests.size()) return text.c_str();
  const platform::WebRequest& r = *theGame->consoleRequests[static_cast<std::size_t>(id)];
  if (r.done())
    text = nlohmann::json{{"ok", r.ok()}, {"status", r.status()}, {"error", r.error()}, {"text", r.text()}}
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* skerryrun_stored(const char* key) {
  static std::string text;
  text.clear();
  if (!theGame) return text.c_str();
  for (const platform::StoreEntry& e : theGame->app.store().entries()) {
    if (e.key != key) continue;
    if (const int* i = std::get_if<int>(&e.value)) text = std::to_string(*i);
    else if (const float* f = std::get_if<float>(&e.value)) text = std::to_string(*f);
    else text = std::get<std::string>(e.value);
  }
  return text.c_str();
}

}  // extern "C"

int main() {
  sk_web_mount(kStoreFolder);
  return 0;
}
