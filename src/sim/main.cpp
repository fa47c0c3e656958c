// skerryrun-sim: runs the game headless for a number of seconds and writes what happened as JSON.
// Its arguments, script format and dump are documented in docs/automation.md.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "platform/automation/autopilot.h"
#include "platform/automation/dump.h"
#include "platform/automation/replay.h"
#include "platform/automation/run_ledger.h"
#include "platform/automation/script.h"
#include "platform/automation/sim_options.h"
#include "platform/core/app.h"
#include "platform/store/store.h"
#include "rewards/world_clock.h"
#include "run/keys.h"

using namespace sk::platform;

namespace {

// Returns the exit status 2 so that a caller can report and leave in one statement. Messages go to
// stderr, which keeps stdout free for a dump written to "-".
int bad(const std::string& line) {
  std::fprintf(stderr, "skerryrun sim: %s\n", line.c_str());
  return 2;
}

// The path "-" selects standard output; any other path is a file that is created or overwritten.
bool writeJson(const std::string& path, const nlohmann::json& j) {
  if (path == "-") {
    std::cout << j.dump(1) << "\n";
    return true;
  }
  std::ofstream out(path);
  if (!out) return false;
  out << j.dump(1) << "\n";
  return static_cast<bool>(out);
}

// Resident memory of this process in KiB (0 where /proc cannot tell).
long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  // statm counts in pages, and its second number is the resident set. With pages of 4096 bytes the
  // factor is 4, so 2500 pages give 10000 KiB.
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One line of what a long run must keep flat, for soak runs.
void reportVitals(App& app, double time, int runs) {
  const nlohmann::json line = {{"time", time},
                               {"rssKiB", residentKiB()},
                               {"objects", app.liveObjectCount()},
                               {"timedActions", app.pendingTimedActions()},
                               {"routines", app.runningRoutines()},
                               {"logLines", app.log().lines().size()},
                               {"logDropped", app.log().dropped()},
                               {"runs", runs}};
  std::fprintf(stderr, "%s\n", line.dump().c_str());
}

// The runs that ended, one JSON line each.
bool writeRuns(const std::string& path, App& app) {
  // An earlier file is replaced, and when no run has ended the result is an empty file. A run
  // still going at the end is left out.
  std::ofstream out(path, std::ios::trunc);
  for (const RunFigures& r : app.shared<RunLedger>().runs())
    if (r.ended) out << runToJson(r).dump() << "\n";
  return static_cast<bool>(out);
}

// What every run writes at its end: the dump, the log, the runs. 0, or the exit status of a failure.
int finishRun(App& app, const SimOptions& opt, std::ofstream& logOut) {
  // Each output is skipped when its path was not given. The first failure returns at once, before
  // the later outputs are written.
  if (!opt.dumpPath.empty() && !writeJson(opt.dumpPath, dumpApp(app))) return bad("cannot write " + opt.dumpPath);
  if (!opt.runsPath.empty() && !writeRuns(opt.runsPath, app)) return bad("cannot write " + opt.runsPath);
  if (logOut.is_open()) {
    for (auto& line : app.log().lines()) logOut << line << "\n";
  }
  return 0;
}

// Plays a replay headless: the app it recorded, the same frames and input.
int replay(const SimOptions& opt, std::ofstream& logOut) {
  Replay r;
  std::string error;
  if (!Replay::load(opt.replayPath, r, error)) return bad(error);
  ReplayPlayer player(r);
  // The recording supplies the app's configuration; the command line adds just the asset
  // directory.
  App app(player.config(opt.assets), sk::registerGameClasses);
  // Set before begin, so that the recorded address is in place when playback starts.
  if (r.worldClock) sk::rewards::setWorldClockAddress(app, *r.worldClock);
  if (!player.begin(app, error)) return bad(error);
  while (!player.finished() && !app.quitRequested()) player.step(app);
  player.finish(app);
  return finishRun(app, opt, logOut);
}

}  // namespace

// The exit status is 0 for success or help, 2 for whatever bad reports, and 1 when the outputs
// were written but the settings store could not be saved.
int main(int argc, char** argv) {
  std::string error;
  const auto parsed = parseSimOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!parsed) return bad(error);
  const SimOptions& opt = *parsed;
  if (opt.help) {
    std::fputs(kSimUsage, stdout);
    return 0;
  }

  // A log that cannot be written is found out now, not after the run.
  std::ofstream logOut;
  if (!opt.logPath.empty()) {
    logOut.open(opt.logPath, std::ios::trunc);
    if (!logOut) return bad("cannot write the log to " + opt.logPath);
  }
  // A replay takes over from here: the store path, seed, clock, scene and script options below are
  // not read for it.
  if (!opt.replayPath.empty()) return replay(opt, logOut);

  AppConfig config;
  config.assetDir = opt.assets;
  config.storePath = opt.storePath;
  config.seed = opt.seed;
  // At 50 frames a second this is 0.02 seconds, the same step the loop below passes to app.frame.
  config.nominalFrameTime = 1.0 / opt.fps;
  config.clockStart = opt.clock;
  Script script;
  if (!opt.scriptPath.empty() && !Script::load(opt.scriptPath, script, error)) return bad(error);

  App app(config, sk::registerGameClasses);
  if (app.store().refused()) {
    return bad("the settings store " + opt.storePath + " is in use by another Skerryrun; close that one first");
  }
  if (opt.worldClock) sk::rewards::setWorldClockAddress(app, *opt.worldClock);
  // A build index wins over a scene name; without either, the app's start scene is used.
  if (opt.buildIndex >= 0) {
    if (!app.loadScene(opt.buildIndex)) return bad("no scene at build index " + std::to_string(opt.buildIndex));
  } else {
    const std::string name = opt.scene.empty() ? app.startScene() : opt.scene;
    if (name.empty()) return bad("no scene given and the build list names no start scene");
    if (!app.loadScene(name)) return bad("unknown scene \"" + name + "\"");
  }
  // A negative number leaves the stored vehicle as it is.
  if (opt.vehicle >= 0) sk::run::keys::set(app.store(), sk::run::keys::MOLTA_CURRENT_CHARACTER, opt.vehicle);

  // The recording starts before the first frame; it keeps the script as written.
  std::optional<ReplayRecorder> recorder;
  if (!opt.recordPath.empty()) {
    RecorderDef def;
    // Repeats the choice made above, index first, so that the recording names the scene that was
    // really loaded. loadScene has already accepted the index here.
    def.scene = opt.buildIndex >= 0 ? app.buildList()[static_cast<std::size_t>(opt.buildIndex)]
                                    : (opt.scene.empty() ? app.startScene() : opt.scene);
    def.fps = opt.fps;
    def.autopilot = opt.autopilot;
    def.worldClock = sk::rewards::worldClockAddress(app);
    if (!opt.scriptPath.empty()) {
      std::ifstream in(opt.scriptPath);
      std::stringstream text;
      text << in.rdbuf();
      def.script = parseJson(text.str()).value;
    }
    recorder.emplace(app, std::move(def));
  }

  auto dumpTo = [&](const std::string& path) {
    // A failed dump in mid-run is logged and the run goes on; a failed final dump ends with status
    // 2 in finishRun.
    if (!writeJson(path, dumpApp(app))) app.log().write("cannot write the dump to " + path);
  };
  Autopilot autopilot;
  const double fps = opt.fps;
  // Rounded, not cut off: 0.29 seconds at 100 frames a second comes out just below 29 in doubles,
  // and truncation would lose a frame.
  const long frames = std::lround(opt.seconds * fps);
  // At least one frame, since an interval shorter than half a frame would round to 0, and 0 means
  // no reports.
  const long reportFrames = opt.reportEvery > 0 ? std::max(1L, std::lround(opt.reportEvery * fps)) : 0;
  long tail = frames;  // the moment of the steps due at the end: earlier when the runs asked for ended first
  for (long f = 0; f < frames && !app.quitRequested(); ++f) {
    // Frame f stands for the time f / fps. Steps due by then are applied before the autopilot acts
    // and before the frame runs.
    script.applyDue(app, static_cast<double>(f) / fps, dumpTo);
    if (opt.autopilot) autopilot.drive(app);
    // The recorder's frame call takes the place of app.frame, so exactly one of the two branches
    // may advance the app.
    if (recorder) {
      recorder->logSeen();
      recorder->frame();
    } else {
      app.frame(1.0 / fps);
    }
    // An accepted loadScene is not proof enough: a scene name still empty after the first frame
    // means the load came to nothing, so the app's log is printed to show why.
    if (f == 0 && app.sceneName().empty()) {
      for (auto& line : app.log().lines()) std::fprintf(stderr, "%s\n", line.c_str());
      return bad("the scene could not be loaded");
    }
    // The first frame gives a baseline. At 60 frames a second and a report every 10 seconds, the
    // lines follow f = 0, 599 and 1199, the latter two with times 10 and 20.
    if (reportFrames > 0 && (f == 0 || (f + 1) % reportFrames == 0))
      reportVitals(app, static_cast<double>(f + 1) / fps, autopilot.runsSeen());
    if (opt.untilRuns > 0 && app.shared<RunLedger>().ended() >= static_cast<std::size_t>(opt.untilRuns)) {
      tail = f + 1;
      break;
    }
  }
  // The loop's last call is for the start of the last frame, so a step due at second 10 of a
  // 10-second run needs this one. After a quit request tail is still the full length, and steps up
  // to it are applied.
  script.applyDue(app, static_cast<double>(tail) / fps, dumpTo);
  if (recorder) {
    const RunLedger& ledger = app.shared<RunLedger>();
    // Ends as the last ended run in the ledger's order, or null when none ended.
    const RunFigures* last = nullptr;
    for (const RunFigures& r : ledger.runs())
      if (r.ended) last = &r;
    if (!recorder->replay(dumpApp(app), last, true).save(opt.recordPath, error)) return bad(error);
  }
  if (const int status = finishRun(app, opt, logOut)) return status;
  // Comes after the outputs, so that they exist even when the store cannot be saved.
  if (const std::string unsaved = app.store().syncForExit(); !unsaved.empty()) {
    std::fprintf(stderr, "skerryrun sim: %s\n", unsaved.c_str());
    return 1;
  }
  return 0;
}
