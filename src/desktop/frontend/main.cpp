// skerryrun-play: the game in a window, with picture and sound. It drives the engine with real frame
// times, feeds it the window's input and draws what the engine shows; no game rule lives here.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "desktop/audio/audio_out.h"
#include "desktop/frontend/audio_sync.h"
#include "desktop/frontend/bridge.h"
#include "desktop/frontend/feed.h"
#include "desktop/frontend/options.h"
#include "desktop/render/renderer.h"
#include "desktop/window/screenshot.h"
#include "desktop/window/window.h"
#include "game.h"
#include "platform/automation/dump.h"
#include "platform/automation/script.h"
#include "platform/core/app.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "run/keys.h"

using namespace sk;
using namespace sk::desktop;

namespace {

int fail(const std::string& line) {
  std::fprintf(stderr, "skerryrun play: %s\n", line.c_str());
  return 2;
}

bool inside(const PixelRect& r, glm::vec2 p) {
  return p.x >= r.min.x && p.y >= r.min.y && p.x <= r.min.x + r.size.x && p.y <= r.min.y + r.size.y;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto parsed = parsePlayOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!parsed) return fail(error);
  const PlayOptions& opt = *parsed;
  if (opt.help) {
    std::fputs(kPlayUsage, stdout);
    return 0;
  }
  if (opt.version) {
    std::printf("skerryrun %s\n", SK_VERSION);
    return 0;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland))
    return fail("no display to open a window on (DISPLAY is not set); use ./skerryrun sim to run headless");

  platform::Script script;
  if (!opt.script.empty() && !platform::Script::load(opt.script, script, error)) return fail(error);
  const bool shooting = !opt.screenshot.empty();

  platform::AppConfig config;
  config.storePath = opt.store.empty() ? platform::defaultStorePath() : opt.store;
  config.devMode = opt.dev;
  config.seed = opt.seed ? opt.seed
                         : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  platform::App app(config, registerGameClasses);
  if (app.store().refused())
    return fail("the settings store " + config.storePath + " is in use by another Skerryrun; close that one first");

  WindowDef wd;
  wd.width = opt.width;
  wd.height = opt.height;
  wd.fullscreen = opt.fullscreen;
  wd.vsync = opt.vsync && !shooting;
  wd.log = [&app](std::string_view line) { app.log().write(std::string(line)); };
  auto window = Window::open(wd);
  if (!window) {
    for (auto& line : app.log().lines()) std::fprintf(stderr, "%s\n", line.c_str());
    return fail("cannot open a window with OpenGL 3.3");
  }
  auto renderer = Renderer::create({.log = wd.log});
  if (!renderer) return fail("cannot build the renderer's shaders");
  auto audio = AudioOut::open({.silent = opt.mute || shooting, .log = wd.log});
  AudioSync audioSync(*audio);

  // The desktop stand-ins of the SDKs.
  // Interstitials are a build setting (SK_DESKTOP_INTERSTITIALS), off on the desktop by default.
  auto ads = std::make_unique<platform::DesktopAds>(platform::DesktopAdsDef{.interstitials = SK_DESKTOP_INTERSTITIALS != 0});
  platform::DesktopAds* desktopAds = ads.get();
  app.setAds(std::move(ads));
  const std::filesystem::path dataFolder = config.storePath == ":memory:"
                                               ? std::filesystem::temp_directory_path()
                                               : std::filesystem::path(config.storePath).parent_path();
  app.setAnalytics(std::make_unique<platform::DesktopAnalytics>(platform::DesktopAnalyticsDef{dataFolder}, app.log()));
  app.setShare(std::make_unique<platform::DesktopShare>(
      app.log(), platform::DesktopShareDef{[&window](const std::string& t) { window->setClipboardText(t); }}));

  // Analytics stay off until the player says yes; the question comes once, on the first run.
  bool askConsent = false;
  if (app.store().hasKey(run::keys::AnalyticsConsent.name))
    app.analytics().setConsent(run::keys::get(app.store(), run::keys::AnalyticsConsent) == 1);
  else
    askConsent = !shooting;
  auto answerConsent = [&](bool yes) {
    run::keys::set(app.store(), run::keys::AnalyticsConsent, yes ? 1 : 0);
    app.store().commit();
    app.analytics().setConsent(yes);
    askConsent = false;
  };

  const std::string start = opt.scene.empty() ? app.startScene() : opt.scene;
  if (start.empty() || !app.loadScene(start)) return fail("unknown scene \"" + start + "\"");

  const double fixedStep = 1.0 / 30;
  const long shotFrames = shooting ? std::lround(opt.seconds / fixedStep) : 0;
  double last = window->time();
  double drawSeconds = 0;  // building the draw lists, drawing and swapping: what a frame costs the front end
  for (long frame = 0; !window->shouldClose(); ++frame) {
    const RawInput raw = window->poll();
    const MappedInput in = mapInput(raw);
    if (in.quit) break;
    if (in.toggleFullscreen) window->toggleFullscreen();
    const bool adUp = desktopAds->showing();
    const glm::ivec2 fb = window->framebufferSize();
    if (adUp && in.pointer.wentUp && inside(adCloseButton(fb), in.pointerPosition)) desktopAds->close();
    if (adUp && in.cancel.wentDown) desktopAds->close();
    const bool asking = askConsent;
    if (asking) {
      if ((in.pointer.wentUp && inside(consentYesButton(fb), in.pointerPosition)) || in.submit.wentDown)
        answerConsent(true);
      else if ((in.pointer.wentUp && inside(consentNoButton(fb), in.pointerPosition)) || in.cancel.wentDown)
        answerConsent(false);
    }
    if (shooting) {
      // A screenshot run is driven by its script alone, as `sim` is, so both give the same run.
      app.input().setScreen(in.screenSize.x, in.screenSize.y);
      script.applyDue(app, static_cast<double>(frame) * fixedStep, [&app](const std::string& path) {
        std::ofstream out(path);
        out << platform::dumpApp(app).dump(1) << "\n";
        if (!out) app.log().write("cannot write the dump to " + path);
      });
    } else {
      feedInput(app, in, adUp || asking);
    }

    const double now = window->time();
    app.frame(shooting ? fixedStep : now - last);
    last = now;
    audioSync.update(app);

    const double drawStart = window->time();
    Overlay overlay;
    overlay.consentPrompt = askConsent;
    overlay.adShowing = desktopAds->showing();
    overlay.adRemaining = desktopAds->remaining();
    overlay.adRewarded = desktopAds->showingFormat() == platform::AdFormat::Rewarded;
    for (const DrawList& list : buildDrawLists(app, fb, overlay)) renderer->render(list, fb);
    if (shooting && frame + 1 >= shotFrames) {
      const bool ok = saveScreenshot(opt.screenshot, fb, wd.log);
      window->swapBuffers();
      if (!ok) return fail("cannot write " + opt.screenshot);
      std::printf("draw calls: %d, mean draw time: %.2f ms over %ld frames\n", renderer->lastFrame().drawCalls,
                  1000.0 * drawSeconds / static_cast<double>(frame + 1), frame + 1);
      return 0;
    }
    window->swapBuffers();
    drawSeconds += window->time() - drawStart;
    if (app.quitRequested()) break;
    // The game asks for a frame rate; without vsync, wait out the rest of the frame.
    const int fps = app.targetFrameRate();
    if (!shooting && fps > 0 && !window->vsync()) {
      const double spent = window->time() - now;
      if (spent < 1.0 / fps) std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / fps - spent));
    }
  }
  if (const std::string unsaved = app.store().syncForExit(); !unsaved.empty()) {
    std::fprintf(stderr, "skerryrun play: %s\n", unsaved.c_str());
    return 1;
  }
  return 0;
}
