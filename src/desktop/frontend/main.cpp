// skerryrun-play: the game in a window, with picture and sound. It drives the engine with real frame
// times, feeds it the window's input and draws what the engine shows; no game rule lives here.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "desktop/audio/audio_out.h"
#include "desktop/frontend/audio_sync.h"
#include "desktop/frontend/bridge.h"
#include "desktop/frontend/feed.h"
#include "desktop/frontend/options.h"
#include "desktop/frontend/prompts.h"
#include "desktop/render/renderer.h"
#include "desktop/window/screenshot.h"
#include "desktop/window/window.h"
#include "game.h"
#include "platform/automation/dump.h"
#include "platform/automation/script.h"
#include "platform/core/app.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"

using namespace sk;
using namespace sk::desktop;

namespace {

int fail(const std::string& line) {
  std::fprintf(stderr, "skerryrun play: %s\n", line.c_str());
  return 2;
}

bool haveDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

platform::AppConfig appConfig(const PlayOptions& opt) {
  platform::AppConfig config;
  config.storePath = opt.store.empty() ? platform::defaultStorePath() : opt.store;
  config.devMode = opt.dev;
  config.seed = opt.seed ? opt.seed
                         : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return config;
}

// The desktop stand-ins of the SDKs; returns the advertisements, whose overlay the loop draws.
platform::DesktopAds& installDesktopSdks(platform::App& app, Window& window) {
  // Interstitials are a build setting (SK_DESKTOP_INTERSTITIALS), off on the desktop by default.
  auto ads = std::make_unique<platform::DesktopAds>(platform::DesktopAdsDef{.interstitials = SK_DESKTOP_INTERSTITIALS != 0});
  platform::DesktopAds& desktopAds = *ads;
  app.setAds(std::move(ads));
  const std::string& storePath = app.config().storePath;
  const std::filesystem::path dataFolder = storePath == ":memory:" ? std::filesystem::temp_directory_path()
                                                                   : std::filesystem::path(storePath).parent_path();
  app.setAnalytics(std::make_unique<platform::DesktopAnalytics>(platform::DesktopAnalyticsDef{dataFolder}, app.log()));
  app.setShare(std::make_unique<platform::DesktopShare>(
      app.log(), platform::DesktopShareDef{[&window](const std::string& t) { window.setClipboardText(t); }}));
  return desktopAds;
}

// The game asks for a frame rate; without vsync, wait out the rest of the frame.
void paceFrame(const platform::App& app, const Window& window, double frameStart) {
  const int fps = app.targetFrameRate();
  if (fps <= 0 || window.vsync()) return;
  const double spent = window.time() - frameStart;
  if (spent < 1.0 / fps) std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / fps - spent));
}

// A screenshot run is driven by its script alone, as `sim` is, so both give the same run.
void applyScript(platform::App& app, platform::Script& script, const MappedInput& in, long frame, double step) {
  app.input().setScreen(in.screenSize.x, in.screenSize.y);
  script.applyDue(app, static_cast<double>(frame) * step, [&app](const std::string& path) {
    std::ofstream out(path);
    out << platform::dumpApp(app).dump(1) << "\n";
    if (!out) app.log().write("cannot write the dump to " + path);
  });
}

struct Frontend {
  platform::App& app;
  Window& window;
  Renderer& renderer;
  AudioSync& audioSync;
  platform::DesktopAds& ads;
  Consent& consent;
};

// The window's frames until it closes or the game quits (nothing returned then), or until a
// screenshot run ends (its exit status, at once).
std::optional<int> runFrames(Frontend& f, const PlayOptions& opt, platform::Script& script) {
  const bool shooting = !opt.screenshot.empty();
  const double fixedStep = 1.0 / 30;
  const long shotFrames = shooting ? std::lround(opt.seconds / fixedStep) : 0;
  double last = f.window.time();
  double drawSeconds = 0;  // building the draw lists, drawing and swapping: what a frame costs the front end
  for (long frame = 0; !f.window.shouldClose(); ++frame) {
    const RawInput raw = f.window.poll();
    const MappedInput in = mapInput(raw);
    if (in.quit) break;
    if (in.toggleFullscreen) f.window.toggleFullscreen();
    const bool adUp = f.ads.showing();
    const glm::ivec2 fb = f.window.framebufferSize();
    handleAdInput(f.ads, in, fb);
    const bool asking = f.consent.asking();
    f.consent.handle(in, fb);
    if (shooting)
      applyScript(f.app, script, in, frame, fixedStep);
    else
      feedInput(f.app, in, adUp || asking);

    const double now = f.window.time();
    f.app.frame(shooting ? fixedStep : now - last);
    last = now;
    f.audioSync.update(f.app);

    const double drawStart = f.window.time();
    Overlay overlay;
    overlay.consentPrompt = f.consent.asking();
    overlay.adShowing = f.ads.showing();
    overlay.adRemaining = f.ads.remaining();
    overlay.adRewarded = f.ads.showingFormat() == platform::AdFormat::Rewarded;
    for (const DrawList& list : buildDrawLists(f.app, fb, overlay)) f.renderer.render(list, fb);
    if (shooting && frame + 1 >= shotFrames) {
      const bool ok = saveScreenshot(opt.screenshot, fb, [&f](std::string_view line) { f.app.log().write(std::string(line)); });
      f.window.swapBuffers();
      if (!ok) return fail("cannot write " + opt.screenshot);
      std::printf("draw calls: %d, mean draw time: %.2f ms over %ld frames\n", f.renderer.lastFrame().drawCalls,
                  1000.0 * drawSeconds / static_cast<double>(frame + 1), frame + 1);
      return 0;
    }
    f.window.swapBuffers();
    drawSeconds += f.window.time() - drawStart;
    if (f.app.quitRequested()) break;
    if (!shooting) paceFrame(f.app, f.window, now);
  }
  return std::nullopt;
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
  if (!haveDisplay())
    return fail("no display to open a window on (DISPLAY is not set); use ./skerryrun sim to run headless");

  platform::Script script;
  if (!opt.script.empty() && !platform::Script::load(opt.script, script, error)) return fail(error);
  const bool shooting = !opt.screenshot.empty();

  platform::App app(appConfig(opt), registerGameClasses);
  if (app.store().refused())
    return fail("the settings store " + app.config().storePath + " is in use by another Skerryrun; close that one first");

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
  platform::DesktopAds& ads = installDesktopSdks(app, *window);
  Consent consent(app, shooting);

  const std::string start = opt.scene.empty() ? app.startScene() : opt.scene;
  if (start.empty() || !app.loadScene(start)) return fail("unknown scene \"" + start + "\"");

  Frontend frontend{app, *window, *renderer, audioSync, ads, consent};
  if (const std::optional<int> shotStatus = runFrames(frontend, opt, script)) return *shotStatus;
  if (const std::string unsaved = app.store().syncForExit(); !unsaved.empty()) {
    std::fprintf(stderr, "skerryrun play: %s\n", unsaved.c_str());
    return 1;
  }
  return 0;
}
