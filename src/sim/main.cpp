// skerryrun-sim: runs the game headless for a number of seconds and writes what happened as JSON.
// Its arguments, script format and dump are documented in docs/automation.md.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "game.h"
#include "platform/automation/dump.h"
#include "platform/automation/script.h"
#include "platform/core/app.h"
#include "platform/store/store.h"

using namespace sk::platform;

namespace {

constexpr const char* kUsage =
    "usage: skerryrun sim [--scene NAME|FILE | --build-index N] [--seconds S] [--fps F] [--seed N]\n"
    "                     [--store PATH|:memory:] [--script FILE] [--dump FILE] [--log FILE]\n"
    "                     [--clock ISO-8601-with-offset] [--assets DIR]\n";

int bad(const std::string& line) {
  std::fprintf(stderr, "skerryrun sim: %s\n", line.c_str());
  return 2;
}

bool parseNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(out);
}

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

}  // namespace

int main(int argc, char** argv) {
  std::string scene, storePath = ":memory:", scriptPath, dumpPath, logPath, clockText, assets;
  int buildIndex = -1;
  double seconds = 10, fps = 30, seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) return bad("missing value after " + a);
    const std::string v = argv[++i];
    double n = 0;
    if (a == "--scene") scene = v;
    else if (a == "--build-index") {
      if (!parseNumber(v, n) || n < 0 || n != std::floor(n)) return bad("--build-index takes a whole number ≥ 0");
      buildIndex = static_cast<int>(n);
    } else if (a == "--seconds") {
      if (!parseNumber(v, n) || n < 0 || n > 1e6) return bad("--seconds takes a number of seconds ≥ 0");
      seconds = n;
    } else if (a == "--fps") {
      if (!parseNumber(v, n) || n < 1 || n > 1000) return bad("--fps takes a number from 1 to 1000");
      fps = n;
    } else if (a == "--seed") {
      if (!parseNumber(v, n) || n < 0 || n != std::floor(n)) return bad("--seed takes a whole number ≥ 0");
      seed = n;
    } else if (a == "--store") storePath = v;
    else if (a == "--script") scriptPath = v;
    else if (a == "--dump") dumpPath = v;
    else if (a == "--log") logPath = v;
    else if (a == "--clock") clockText = v;
    else if (a == "--assets") assets = v;
    else return bad("unknown argument " + a + " (try --help)");
  }
  if (!scene.empty() && buildIndex >= 0) return bad("give --scene or --build-index, not both");

  AppConfig config;
  config.assetDir = assets;
  config.storePath = storePath;
  config.seed = static_cast<std::uint64_t>(seed);
  config.nominalFrameTime = 1.0 / fps;
  if (!clockText.empty()) {
    ClockReading r;
    if (!parseIsoClock(clockText, r)) return bad("--clock takes a time like 2026-12-23T10:00:00+01:00");
    config.clockStart = r;
  }
  Script script;
  std::string err;
  if (!scriptPath.empty() && !Script::load(scriptPath, script, err)) return bad(err);

  App app(config, sk::registerGameClasses);
  if (app.store().refused()) {
    return bad("the settings store " + storePath + " is in use by another Skerryrun; close that one first");
  }
  if (buildIndex >= 0) {
    if (!app.loadScene(buildIndex)) return bad("no scene at build index " + std::to_string(buildIndex));
  } else {
    const std::string name = scene.empty() ? app.startScene() : scene;
    if (name.empty()) return bad("no scene given and the build list names no start scene");
    if (!app.loadScene(name)) return bad("unknown scene \"" + name + "\"");
  }

  auto dumpTo = [&](const std::string& path) {
    if (!writeJson(path, dumpApp(app))) app.log().write("cannot write the dump to " + path);
  };
  const long frames = std::lround(seconds * fps);
  for (long f = 0; f < frames && !app.quitRequested(); ++f) {
    script.applyDue(app, static_cast<double>(f) / fps, dumpTo);
    app.frame(1.0 / fps);
    if (f == 0 && app.sceneName().empty()) {
      for (auto& line : app.log().lines()) std::fprintf(stderr, "%s\n", line.c_str());
      return bad("the scene could not be loaded");
    }
  }
  script.applyDue(app, static_cast<double>(frames) / fps, dumpTo);
  if (!dumpPath.empty() && !writeJson(dumpPath, dumpApp(app))) return bad("cannot write " + dumpPath);
  if (!logPath.empty()) {
    std::ofstream out(logPath);
    for (auto& line : app.log().lines()) out << line << "\n";
  }
  if (const std::string unsaved = app.store().syncForExit(); !unsaved.empty()) {
    std::fprintf(stderr, "skerryrun sim: %s\n", unsaved.c_str());
    return 1;
  }
  return 0;
}
