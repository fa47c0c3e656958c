// skerryrun-play: the game in a window, with picture and sound. It drives the engine with real frame
// times, feeds it the window's input and draws what the engine shows; no game rule lives here.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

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
#include "platform/automation/replay.h"
#include "platform/automation/run_ledger.h"
#include "platform/automation/script.h"
#include "platform/core/app.h"
#include "platform/sdk/sdk.h"
#include "platform/store/store.h"
#include "rewards/world_clock.h"
#include "run/keys.h"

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

// The machine's clock now, in whole seconds: the moment a replay can name exactly.
platform::ClockReading machineClock() {
  platform::ClockReading r;
  static_cast<void>(platform::parseIsoClock(platform::formatIsoClock(platform::SystemClock().now()), r));
  return r;
}

platform::AppConfig appConfig(const PlayOptions& opt) {
  platform::AppConfig config;
  // The device clock moves with app time from the machine's, so that a replay reads the same clock;
  // it is set back to the machine's when the two part (see keepClock).
  config.clockStart = machineClock();
  // Watching a replay plays it in an app of its own on a store in memory; the window's app then
  // needs none of the player's, and must not hold it (another Skerryrun may be open on it).
  const bool watchOnly = !opt.replay.empty() && opt.store.empty();
  config.storePath = watchOnly ? ":memory:" : opt.store.empty() ? platform::defaultStorePath() : opt.store;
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

// The device clock goes with app time; a suspended machine or a frame longer than the app counts
// parts it from the machine's clock, which it then follows again.
void keepClock(platform::App& app, platform::ReplayRecorder& recorder) {
  const auto apart = app.clock().now().utc - platform::SystemClock().now().utc;
  if (std::chrono::abs(apart) > std::chrono::seconds(2)) recorder.setClock(machineClock());
}

// The game asks for a frame rate; without vsync, wait out the rest of the frame.
void paceFrame(const platform::App& app, const Window& window, double frameStart) {
  const int fps = app.targetFrameRate();
  if (fps <= 0 || window.vsync()) return;
  const double spent = window.time() - frameStart;
  if (spent < 1.0 / fps) std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / fps - spent));
}

// The settings screen writes fullscreen and vsync; the window follows (F11 writes the store too,
// through the tape: the settings screen shows it).
void followDisplaySettings(platform::App& app, platform::ReplayRecorder& recorder, Window& window,
                           const PlayOptions& opt, bool toggleFullscreen) {
  namespace keys = run::keys;
  if (toggleFullscreen) recorder.setInt(std::string(keys::SettingsFullscreen.name), window.fullscreen() ? 0 : 1);
  const bool wantFullscreen = keys::get(app.store(), keys::SettingsFullscreen) == 1;
  if (wantFullscreen != window.fullscreen()) window.setFullscreen(wantFullscreen);
  const bool wantVsync = opt.vsync && keys::get(app.store(), keys::SettingsVsync) != 0;
  if (wantVsync != window.vsync()) window.setVsync(wantVsync);
}

// A screenshot run is driven by its script alone, as `sim` is, so both give the same run.
void applyScript(platform::App& app, platform::ReplayRecorder& recorder, platform::Script& script,
                 const MappedInput& in, long frame, double step) {
  recorder.tapeLog();
  recorder.screen(in.screenSize.x, in.screenSize.y);
  script.applyDue(app, static_cast<double>(frame) * step, [&app](const std::string& path) {
    std::ofstream out(path);
    out << platform::dumpApp(app).dump(1) << "\n";
    if (!out) app.log().write("cannot write the dump to " + path);
  });
  recorder.logSeen();
}

// The session's tape, and the replays kept of its runs: the last and the best, beside the store.
class Replays {
 public:
  Replays(platform::App& app, platform::RecorderDef def) : app_(app), recorder_(app, std::move(def)) {
    const std::string& store = app.config().storePath;
    if (store != ":memory:") files_.folder = std::filesystem::path(store).parent_path().string();
    platform::Replay best;
    std::string error;
    if (!files_.folder.empty() && std::filesystem::exists(files_.best()) &&
        platform::Replay::load(files_.best(), best, error) && best.run)
      bestScore_ = best.run->score;
  }
  platform::ReplayRecorder& recorder() { return recorder_; }
  // After a frame: a run that ended there is kept.
  void afterFrame() {
    const platform::RunLedger& ledger = app_.shared<platform::RunLedger>();
    if (ledger.ended() == seen_) return;
    seen_ = ledger.ended();
    const platform::RunFigures& run = ledger.runs()[seen_ - 1];
    last_ = recorder_.replay(platform::dumpApp(app_), &run);
    if (files_.folder.empty()) return;
    save(files_.last());
    if (run.score > bestScore_) {
      bestScore_ = run.score;
      save(files_.best());
    }
  }
  const std::optional<platform::Replay>& last() const { return last_; }

 private:
  void save(const std::string& path) {
    std::string error;
    if (!last_->save(path, error)) std::fprintf(stderr, "skerryrun play: %s\n", error.c_str());
  }
  platform::App& app_;
  platform::ReplayRecorder recorder_;
  platform::ReplayFiles files_;
  std::size_t seen_ = 0;
  int bestScore_ = -1;
  std::optional<platform::Replay> last_;
};

struct Frontend {
  platform::App& app;
  Window& window;
  Renderer& renderer;
  AudioOut& audio;
  AudioSync& audioSync;
  platform::DesktopAds& ads;
  Consent& consent;
  Replays& replays;
};

void draw(platform::App& app, Frontend& f, glm::ivec2 fb, const Overlay& overlay) {
  for (const DrawList& list : buildDrawLists(app, fb, overlay)) f.renderer.render(list, fb);
}

Overlay adOverlay(platform::App& app) {
  Overlay overlay;
  if (auto* ads = dynamic_cast<platform::DesktopAds*>(&app.ads())) {
    overlay.adShowing = ads->showing();
    overlay.adRemaining = ads->remaining();
    overlay.adRewarded = ads->showingFormat() == platform::AdFormat::Rewarded;
  }
  return overlay;
}

// How a replay is shown: at its recorded pace, or (for a screenshot) as fast as it draws, for at
// most `seconds` of shown frames.
struct Watching {
  bool paced = true;
  double seconds = 0;      // 0: to its end
  std::string screenshot;  // the last frame shown goes to this PNG
  bool* saved = nullptr;   // whether it could be written
};

// Shows a replay in the window in an app of its own: the frames before its run go at once and
// unseen, then each frame with its recorded time. Cancel (Esc, Backspace, gamepad B) stops it.
// Returns false when the window was closed.
bool watchReplay(Frontend& f, const platform::Replay& replay, const Watching& how = {}) {
  platform::ReplayPlayer player(replay);
  platform::App app(player.config(), registerGameClasses);
  if (replay.worldClock) rewards::setWorldClockAddress(app, *replay.worldClock);
  std::string error;
  if (!player.begin(app, error)) {
    f.app.log().write("replay: " + error);
    return true;
  }
  // A second before the run starts: the start panel's last moment.
  const std::uint64_t lead = static_cast<std::uint64_t>(std::lround(1.0 / replay.nominalFrameTime));
  const std::uint64_t from = replay.run && replay.run->startFrame > lead ? replay.run->startFrame - lead : 0;
  while (!player.finished() && player.frame() < from) player.step(app);
  AudioSync audio(f.audio);
  const double start = f.window.time();
  double played = 0;
  bool open = true;
  while (!player.finished()) {
    const MappedInput in = mapInput(f.window.poll());
    if (in.quit || f.window.shouldClose()) {
      open = false;
      break;
    }
    if (in.cancel.wentDown) break;
    played += player.nextFrameTime();
    player.step(app);
    audio.update(app);
    const glm::ivec2 fb = f.window.framebufferSize();
    Overlay overlay = adOverlay(app);
    overlay.banner = "REPLAY  (Esc: stop)";
    draw(app, f, fb, overlay);
    const bool last = player.finished() || (how.seconds > 0 && played >= how.seconds);
    if (last && !how.screenshot.empty())
      *how.saved = saveScreenshot(how.screenshot, fb, [&f](std::string_view line) { f.app.log().write(std::string(line)); });
    f.window.swapBuffers();
    if (last) break;
    const double ahead = start + played - f.window.time();
    if (how.paced && ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
  }
  audio.stopAll();
  return open;
}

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
    const MappedInput in = mapInput(raw, storedInputMap(f.app.store()));
    if (in.quit) break;
    platform::ReplayRecorder& recorder = f.replays.recorder();
    // A screenshot run keeps its window.
    if (!shooting) followDisplaySettings(f.app, recorder, f.window, opt, in.toggleFullscreen);
    const bool adUp = f.ads.showing();
    const glm::ivec2 fb = f.window.framebufferSize();
    handleAdInput(f.ads, in, fb, &recorder);
    const bool asking = f.consent.asking();
    f.consent.handle(in, fb);
    if (shooting) {
      applyScript(f.app, recorder, script, in, frame, fixedStep);
    } else {
      feedKeys(recorder, raw);
      feedInput(recorder, in, adUp || asking);
      keepClock(f.app, recorder);
    }

    const double now = f.window.time();
    recorder.frame(now - last);  // a screenshot run's recorder has fixed frames
    last = now;
    f.audioSync.update(f.app);
    f.replays.afterFrame();
    if (std::exchange(f.app.shared<platform::ReplayRequest>().watch, false) && f.replays.last()) {
      f.audioSync.stopAll();
      if (!watchReplay(f, *f.replays.last())) break;
      last = f.window.time();  // the time spent watching is no frame of the game's
      continue;
    }

    const double drawStart = f.window.time();
    Overlay overlay;
    overlay.consentPrompt = f.consent.asking();
    overlay.adShowing = f.ads.showing();
    overlay.adRemaining = f.ads.remaining();
    overlay.adRewarded = f.ads.showingFormat() == platform::AdFormat::Rewarded;
    draw(f.app, f, fb, overlay);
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
  platform::Replay shown;
  if (!opt.replay.empty() && !platform::Replay::load(opt.replay, shown, error)) return fail(error);

  platform::App app(appConfig(opt), registerGameClasses);
  if (app.store().refused())
    return fail("the settings store " + app.config().storePath + " is in use by another Skerryrun; close that one first");
  if (opt.worldClock) rewards::setWorldClockAddress(app, *opt.worldClock);

  WindowDef wd;
  wd.width = opt.width;
  wd.height = opt.height;
  // The settings screen's choices, unless the command line asks for fullscreen or no vsync.
  wd.fullscreen = opt.fullscreen || (!shooting && run::keys::get(app.store(), run::keys::SettingsFullscreen) == 1);
  wd.vsync = opt.vsync && !shooting && run::keys::get(app.store(), run::keys::SettingsVsync) != 0;
  wd.log = [&app](std::string_view line) { app.log().write(std::string(line)); };
  auto window = Window::open(wd);
  if (!window) {
    for (auto& line : app.log().lines()) std::fprintf(stderr, "%s\n", line.c_str());
    return fail("cannot open a window with OpenGL 3.3");
  }
  auto renderer = Renderer::create({.log = wd.log});
  if (!renderer) return fail("cannot build the renderer's shaders");
  auto audio = AudioOut::open({.silent = opt.mute || shooting, .log = wd.log});
  platform::DesktopAds& ads = installDesktopSdks(app, *window);
  const std::string start = opt.scene.empty() ? app.startScene() : opt.scene;
  // The session is taped from here, before its first frame.
  platform::RecorderDef tape{.scene = start,
                             .worldClock = rewards::worldClockAddress(app),
                             .ads = "desktop",
                             .interstitials = ads.showsInterstitials()};
  if (shooting) {
    tape.fps = 30;
    if (!opt.script.empty()) {
      std::ifstream in(opt.script);
      std::stringstream text;
      text << in.rdbuf();
      tape.script = platform::parseJson(text.str()).value;
    }
  }
  Replays replays(app, std::move(tape));
  AudioSync audioSync(*audio, [&replays](platform::AudioSource& s) { replays.recorder().soundEnded(s); });
  Consent consent(app, shooting || !opt.replay.empty(), &replays.recorder());
  if (start.empty() || !app.loadScene(start)) return fail("unknown scene \"" + start + "\"");

  Frontend frontend{app, *window, *renderer, *audio, audioSync, ads, consent, replays};
  if (!opt.replay.empty()) {
    bool saved = false;
    watchReplay(frontend, shown, {.paced = !shooting, .seconds = opt.seconds, .screenshot = opt.screenshot, .saved = &saved});
    if (shooting && !saved) return fail("cannot write " + opt.screenshot);
    return 0;
  }
  if (const std::optional<int> shotStatus = runFrames(frontend, opt, script)) return *shotStatus;
  if (const std::string unsaved = app.store().syncForExit(); !unsaved.empty()) {
    std::fprintf(stderr, "skerryrun play: %s\n", unsaved.c_str());
    return 1;
  }
  return 0;
}
